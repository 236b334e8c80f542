#pragma once
// A freshly booted machine with the two windows start-up defines, a local caller with room on
// the clock, and readers of what the sysop's screen shows.
#include <gtest/gtest.h>

#include <string>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "platform/pc/board.h"
#include "platform/pc/far_side.h"
#include "platform/pc/video_memory.h"
#include "remote/time_limit.h"
#include "screen/text_window.h"

namespace quillon {

inline int bellsHeard = 0;

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    InstallDos("", {{'C', "/"}});  // tests name host files as DOS paths on C:
    SetClockOffset(0);
    farSide = FarSide{};
    farSide.soundBell = [] { ++bellsHeard; };
    bellsHeard = 0;
    ResetScreenWindows();
    int16_t status;
    DefineWindow(CallerWindow, 0, 1, 1, 23, 80, status);
    DefineWindow(StatusWindow, 0, 24, 1, 25, 80, status);
    SetAnsiOutput(CallerWindow, status);
    SetAnsiOutput(StatusWindow, status);
    outputState = OutputState{};
    callerSession = CallerSession{};
    doorConfig = DoorConfig{};
    doorConfig.bbsType = BbsType::LOCAL;
    // As start-up sets them.
    doorConfig.morePromptLength = -1;
    doorConfig.fileNotFoundText = "File not found - Please report to sysop!";
    callerSession.baudRate = 1;
    callerSession.graphicsMode = 1;
    StartSessionClock();
    callerSession.endMinute = SessionMinute() + 100;
    lastTimeWarning = 0;
  }
  void TearDown() override {
    farSide = FarSide{};
    SetClockOffset(0);
  }
  // Cases run in a loop start each from scratch, as a test of their own would.
  void Restart() {
    TearDown();
    SetUp();
  }

 public:
  // Rows and columns 1-based, as the windows count them.
  static VideoCell Cell(int row, int column) { return ReadVideoCell(0, row - 1, column - 1); }
  static std::string RowText(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += char(Cell(row, column).character);
    return text;
  }
  // The caller window's rows, each without its trailing blanks, one per line.
  static std::string CallerScreen() {
    std::string screen;
    for (int row = 1; row <= 23; ++row) {
      std::string text = RowText(row);
      text.erase(text.find_last_not_of(' ') + 1);
      screen += text + "\n";
    }
    return screen;
  }
  static void CallerCursor(int& row, int& column) {
    int16_t r, c, status;
    GetWindowCursor(CallerWindow, r, c, status);
    row = r;
    column = c;
  }
  // Moves the DOS clock to the given seconds after midnight.
  static void SetTimeOfDay(double seconds) {
    SetClockOffset(0);
    SetClockOffset(seconds - TimeOfDaySeconds());
  }
};

inline int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace quillon
