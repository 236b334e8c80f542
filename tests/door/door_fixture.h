#pragma once
// A booted machine whose drive C is a fresh temporary directory, with the program-wide records
// at their start values and the DOS clock where a test puts it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "platform/pc/board.h"
#include "screen/text_window.h"
#include "tests/temp_folder.h"

namespace quillon {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    drive.emplace("quillon-door");
    root = drive->Path().string();
    SetClockOffset(0);
    ResetScreenWindows();
    int16_t status;
    DefineWindow(CallerWindow, 0, 1, 1, 23, 80, status);
    DefineWindow(StatusWindow, 0, 24, 1, 25, 80, status);
    outputState = OutputState{};
    callerSession = CallerSession{};
    doorConfig = DoorConfig{};
  }
  void TearDown() override {
    SetClockOffset(0);
    drive.reset();
  }

  void Make(const std::string& relative, const std::string& content) {
    drive->Write(relative, content);
  }
  std::string Content(const std::string& relative) { return drive->Read(relative); }
  // Moves the DOS clock to the given time of day, today.
  void SetTimeOfDay(int hour, int minute, int second) {
    SetClockOffset(0);
    clockOffsetSeconds = hour * 3600 + minute * 60 + second - TimeOfDaySeconds();
    SetClockOffset(clockOffsetSeconds);
  }
  // Moves the DOS clock on by the given seconds (across midnight too).
  void AdvanceClock(double seconds) {
    clockOffsetSeconds += seconds;
    SetClockOffset(clockOffsetSeconds);
  }

  std::optional<TempDosDrive> drive;
  std::string root;  // the drive's host folder
  double clockOffsetSeconds = 0;
};

}  // namespace quillon
