#pragma once
// The output pipeline's program-wide record: the colours in force on both sides, the window
// that local writes go to, the line count of the page prompts and the one-shot requests of the
// next print.
#include <cstdint>
#include <string>

constexpr int unknownColour = -1;

struct OutputState {
  int currentForeground = 7;   // colour number 0-15 last applied by a print
  int currentBackground = 0;   // 0-7
  int16_t currentWindow = 1;   // CallerWindow or StatusWindow
  int lineCount = 0;           // lines ended since the last page prompt or clear screen
  int pagingMode = 0;          // 1 More prompt, 2 Press-any-key prompt, other: restart the count
  int tabColumn = 0;           // 1-based start column of the next PrintText; 0 = none
  std::string timeCheckSkip;   // "N": the next PrintText skips the time check once
  int suppressInputNewline = 0;
  int clearStyle = 0;          // 0 form feed, 1 ANSI home and erase
  std::string utilityCommand;
  std::string utilityArgument;
  std::string utilityResult;
  // The caller's terminal may hold blink or reverse from an earlier sequence, which a bright
  // colour sequence (ESC [ 1 ; ...) does not clear.
  bool callerBlinkOrReverse = false;
  // The colours the caller's terminal has, as far as the door knows: a colour it already has
  // is not sent again. unknownColour after anything else that may have changed them.
  int callerForeground = unknownColour;
  int callerBackground = unknownColour;
};

extern OutputState outputState;

// The colour value that leaves the colours as they are.
constexpr int keepColours = -5;
// Foregrounds 16-31 are 0-15 blinking.
constexpr int blinkingColours = 16;
