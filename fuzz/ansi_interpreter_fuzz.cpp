// The window library's ANSI interpreter: the first four bytes place a window on the screen,
// the rest is written into it. The cursor never leaves the screen (a restore of the saved
// cursor may take it out of the window: the screen's corner when nothing was saved).
#include <cstdlib>
#include <string>

#include "platform/pc/board.h"
#include "screen/text_window.h"

namespace quillon {

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ResetMachine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int16_t top = int16_t(1 + data[0] % 25);
  const int16_t left = int16_t(1 + data[1] % 80);
  const int16_t bottom = int16_t(top + data[2] % (26 - top));
  const int16_t right = int16_t(left + data[3] % (81 - left));
  ResetScreenWindows();
  int16_t status;
  DefineWindow(1, 0, top, left, bottom, right, status);
  SetAnsiOutput(1, status);
  WriteWindowText(1, std::string(reinterpret_cast<const char*>(data + 4), size - 4), status);
  int16_t row = 0, column = 0;
  GetWindowCursor(1, row, column, status);
  if (row < 1 || row > 25 || column < 1 || column > 80) std::abort();
  return 0;
}

}  // namespace quillon
