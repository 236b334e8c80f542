#include "output/file_display.h"

#include "door/door_config.h"
#include "door/file_exists.h"
#include "dropfiles/caller_session.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/page_prompts.h"
#include "output/print_text.h"
#include "platform/dos/text_file.h"
#include "quillon/print.h"
#include "remote/remote_channel.h"

namespace quillon {

namespace {

constexpr float ansiGraphics = 1;
const std::string graphicsSuffix = "G.";

constexpr int pageLines = 24;
// The page counter's special values.
constexpr int continuous = 25;
constexpr int stopped = -1;

constexpr char ctrlK = 11;
constexpr char ctrlX = 24;

bool IsAbortKey(const std::string& key) {
  return key.size() == 1 && (key[0] == ' ' || key[0] == ctrlK || key[0] == ctrlX);
}

// Whether a key from either keyboard asks to stop; other keys are read and dropped.
bool AbortKeyPressed() {
  const int waiting = RemoteKeysWaiting();
  std::string key;
  const bool pressed = KeyPressed(key);
  if (!pressed && waiting == 0) return false;
  std::string callerKey;
  ReadCallerKey(callerKey);
  return IsAbortKey(callerKey) || IsAbortKey(key);
}

// The page counter after a line: a full page asks the More prompt unless pausing is off.
int CountLine(int lines, int pause) {
  ++lines;
  if (lines != pageLines) return lines;
  if (pause == 0) return continuous;
  const std::string answer = MorePrompt();
  if (answer == "N") return stopped;
  if (answer == "C") return continuous;
  return 0;
}

void ShowLines(TextFile& file, int pause) {
  int lines = 0;
  bool stop = false;
  std::string line;
  while (!stop && ReadTextLine(file, line)) {
    EmitCodedText(line);
    // A file's own lines do not count towards automatic paging.
    outputState.lineCount -= 1;
    NewLines(1);
    stop = AbortKeyPressed();
    lines = CountLine(lines, pause);
    if (lines == stopped) stop = true;
  }
}

}  // namespace

void DisplayFile(const std::string& name, int graphicsVariant, int pause, int pressAtEnd) {
  std::string shown = name;
  if (graphicsVariant == 1 && callerSession.graphicsMode == ansiGraphics &&
      FileExists(name + graphicsSuffix)) {
    shown = name + graphicsSuffix;
  }
  TextFile file;
  // Shared, the BBS may be writing the file meanwhile.
  const uint8_t sharing = doorConfig.fileSharing ? shareDenyNone : shareCompatibility;
  if (OpenText(file, shown, TextMode::input, sharing) != dosOk) {
    PrintText(doorConfig.fileNotFoundText, 1, 1, lightRed);
  } else {
    ShowLocalCursor();
    ShowLines(file, pause);
    CloseText(file);
  }
  if (pressAtEnd == 1) PressAnyKeyPrompt();
}

}  // namespace quillon
