/*
 * Waits in short polls for one connection on a listening socket while a countdown stands on the
 * top text row. Each turn checks the deadline, the keyboard and the hang-up flag before polling
 * again. The row is blanked on the way out, caller or not.
 */
#include "platform/host/wire/listen_wait.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/host/wire/stream.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/video_memory.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t escape = 0x1B;
constexpr uint8_t messageAttribute = 0x0E;  // yellow on black
constexpr uint8_t blankAttribute = 0x07;    // the power-on blank
constexpr int messageRow = 0;
constexpr auto pollStep = std::chrono::milliseconds(50);

void ShowRow(const std::string& text, uint8_t attribute) {
  MachineGuard guard;
  // Runs the full width, so "9 s" after "10 s" leaves nothing of the longer text behind.
  for (int column = 0; column < textColumns; ++column) {
    const char c = column < int(text.size()) ? text[size_t(column)] : ' ';
    WriteVideoCell(0, messageRow, column, {uint8_t(c), attribute});
  }
}

// True when Esc was among the keys typed since the last look.
bool EscapeTyped() {
  bool escaped = false;
  uint16_t key = 0;
  while (TakeKey(key)) escaped = escaped || Low(key) == escape;
  return escaped;
}

}  // namespace

int WaitForCaller(int listener, uint16_t port, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  long shownSeconds = -1;
  int caller = -1;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0 || EscapeTyped() || StreamWire::HungUp()) break;
    // Rounds up: 59001 ms left shows 60, and the last millisecond still shows 1.
    const long seconds = long((left.count() + 999) / 1000);
    if (seconds != shownSeconds) {
      shownSeconds = seconds;
      ShowRow("Waiting for a caller on 127.0.0.1:" + std::to_string(port) + " for " +
                  std::to_string(seconds) + " s (Esc gives up)",
              messageAttribute);
      RefreshDisplay(true);
    }
    pollfd ready{listener, POLLIN, 0};
    // A key press does not wake the poll, so Esc is noticed only between these steps.
    const auto step = std::min(left, std::chrono::milliseconds(pollStep));
    if (poll(&ready, 1, int(step.count())) > 0) {
      caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // An interrupted accept or a connection already gone keeps the wait running; another error
      // ends it with -1.
      if (caller >= 0 || (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)) break;
    }
  }
  ShowRow("", blankAttribute);
  RefreshDisplay(true);
  return caller;
}

}  // namespace quillon
