#pragma once
// A booted machine whose drive C is a fresh temporary directory, with the program-wide records
// at their start values and the DOS clock where a test puts it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "platform/pc/board.h"
#include "screen/text_window.h"

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quillon-door-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    ResetMachine();
    InstallDos("", {{'C', root}});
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
    std::filesystem::remove_all(root);
  }

  void Make(const std::string& relative, const std::string& content) {
    std::ofstream(root + "/" + relative, std::ios::binary) << content;
  }
  std::string Content(const std::string& relative) {
    std::ifstream in(root + "/" + relative, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Moves the DOS clock to the given time of day, today.
  void SetTimeOfDay(int hour, int minute, int second) {
    SetClockOffset(0);
    clockOffset = hour * 3600 + minute * 60 + second - TimeOfDaySeconds();
    SetClockOffset(clockOffset);
  }
  // Moves the DOS clock on by the given seconds (across midnight too).
  void AdvanceClock(double seconds) {
    clockOffset += seconds;
    SetClockOffset(clockOffset);
  }

  std::string root;
  double clockOffset = 0;
};
