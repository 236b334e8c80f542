// Showing a text file: its graphics variant, a More prompt every 24 lines, the abort keys of
// either side and the prompt at the end.
#include "output/file_display.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "tests/remote/input_fixture.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

const std::string moreText = "ontinous?";
const std::string pressAnyKeyText = "Press [ANY KEY] to continue:";

class FileDisplayTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    drive.emplace("quillon-display");
    dir = drive->Path();
    SetClockOffset(clockOffsetSeconds);  // a new DOS starts its clock anew
  }
  void TearDown() override {
    drive.reset();
    InputTest::TearDown();
  }

  void WriteFile(const std::string& name, const std::string& text) { drive->Write(name, text); }
  // "line 1" to "line n", CR LF after each.
  void WriteLines(const std::string& name, int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) text += "line " + std::to_string(k) + "\r\n";
    WriteFile(name, text);
  }

  std::optional<TempDosDrive> drive;
  std::filesystem::path dir;  // the drive's host folder
};

// Which of "line 1" ... "line 60" the caller received, as the last one, and how many prompts.
struct Shown {
  int lastLine = 0;
  int prompts = 0;
};

Shown WhatWasShown(const std::string& received) {
  Shown shown;
  for (int k = 1; k <= 60; ++k) {
    if (received.find("line " + std::to_string(k) + "\r\n") != std::string::npos) {
      shown.lastLine = k;
    }
  }
  shown.prompts = Occurrences(received, moreText);
  return shown;
}

TEST_F(FileDisplayTest, PagesOfTwentyFourLinesAndTheMoreAnswers) {
  struct Case {
    const char* name;
    int pause;
    std::vector<ConsoleStep> keys;
    int lastLine, prompts;
  };
  const Case cases[] = {
      {"Y at each prompt", 1, {Press('y'), Press('y')}, 60, 2},
      {"C: no further prompt", 1, {Press('c')}, 60, 1},
      {"N: nothing more", 1, {Press('n')}, 24, 1},
      {"pause 0: never a prompt", 0, {}, 60, 0},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    StartRemoteSession();
    WriteLines("NEWS", 60);
    // Each line's check of the keyboard is a pass; the prompt's key waits for the prompt.
    for (int k = 1; k <= 24; ++k) consoleScript.push_back(Idle());
    consoleScript.push_back(c.keys.empty() ? Idle() : c.keys[0]);
    for (int k = 25; k <= 48; ++k) consoleScript.push_back(Idle());
    if (c.keys.size() > 1) consoleScript.push_back(c.keys[1]);
    DisplayFile("C:\\NEWS", 0, c.pause, 0);
    const Shown shown = WhatWasShown(CallerReceived());
    EXPECT_EQ(shown.lastLine, c.lastLine);
    EXPECT_EQ(shown.prompts, c.prompts);
  }
}

TEST_F(FileDisplayTest, AbortKeysFromEitherSideStopAfterTheCurrentLine) {
  struct Case {
    const char* name;
    bool fromCaller;
    char key;
    int lastLine;
  };
  const Case cases[] = {
      {"a blank on the console", false, ' ', 3},
      {"Ctrl-K on the console", false, '\x0B', 3},
      {"Ctrl-X from the caller", true, '\x18', 3},
      {"a blank from the caller", true, ' ', 3},
      {"another key is read and ignored", true, 'x', 10},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    StartRemoteSession();
    WriteLines("NEWS", 10);
    const char key = c.key;
    ConsoleStep press =
        c.fromCaller ? ConsoleStep([this, key] { CallerTypes({key}); }) : Press(key);
    // A line's check counts the caller's keys before it reads the console, so a key the
    // caller types during the second line's check is seen at the third.
    if (c.fromCaller) Script({Idle(), press});
    else Script({Idle(), Idle(), press});
    DisplayFile("C:\\NEWS", 0, 1, 0);
    EXPECT_EQ(WhatWasShown(CallerReceived()).lastLine, c.lastLine);
    EXPECT_EQ(RemoteKeysWaiting(), 0) << "the key was taken";
  }
}

TEST_F(FileDisplayTest, TheGraphicsVariantIsForAnsiCallersOnly) {
  struct Case {
    const char* name;
    float graphicsMode;
    int variant;
    bool variantExists;
    std::string shown;
  };
  const Case cases[] = {
      {"ANSI caller", 1, 1, true, "graphics news"},
      {"ANSI caller, no variant on disk", 1, 1, false, "plain news"},
      {"no variant asked for", 1, 0, true, "plain news"},
      {"caller without graphics", 0, 1, true, "plain news"},
      {"AVATAR caller", 2, 1, true, "plain news"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    callerSession.graphicsMode = c.graphicsMode;
    WriteFile("NEWS", "plain news\r\n");
    // On disk as Linux keeps it: "NEWSG." is NEWSG with an empty extension.
    if (c.variantExists) WriteFile("newsg", "graphics news\r\n");
    DisplayFile("C:\\NEWS", c.variant, 1, 0);
    EXPECT_EQ(CallerScreen(), c.shown + "\n" + std::string(22, '\n'));
  }
}

TEST_F(FileDisplayTest, CodesAndMacrosInTheFileTakeEffect) {
  callerSession.userName = "ADA";
  WriteFile("HELLO", "@X0CHi @USER@\r\nbye");
  DisplayFile("C:\\HELLO", 0, 1, 0);
  EXPECT_EQ(CallerScreen().substr(0, 11), "Hi ADA\nbye\n");
  EXPECT_EQ(Cell(1, 1).attribute, 0x0C);
  EXPECT_EQ(outputState.lineCount, 0) << "the file's lines are not counted for paging";
}

TEST_F(FileDisplayTest, AMissingFileIsReportedThenThePromptAtTheEnd) {
  callerSession.pageBell = -1;
  bool promptShown = false;
  Script({[&] {
    promptShown = RowText(2).find(pressAnyKeyText) != std::string::npos;
    PushKey('k', 0);
  }});
  DisplayFile("C:\\NOSUCH", 1, 1, 1);
  EXPECT_EQ(RowText(1).substr(0, 41), "File not found - Please report to sysop! ");
  EXPECT_EQ(Cell(1, 1).attribute, 0x0C);
  EXPECT_EQ(bellsHeard, 1);
  EXPECT_TRUE(promptShown);
  EXPECT_TRUE(consoleScript.empty());
}

}  // namespace

}  // namespace quillon
