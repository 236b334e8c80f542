// F5 at a prompt: the screen image on disk while the sysop's command interpreter runs, then
// the screen, the port and the prompt as before, whatever the interpreter did.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "output/page_prompts.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "remote/caller_input.h"
#include "remote/sysop_keys.h"
#include "tests/remote/input_fixture.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

class SysopShellTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    drive.emplace("quillon-shell");
    dir = drive->Path();
    SetClockOffset(clockOffsetSeconds);  // a new DOS starts its clock anew
    drive->Enter();
    const char* shell = getenv("SHELL");
    oldShell = shell ? shell : "";
  }
  void TearDown() override {
    drive.reset();
    setenv("SHELL", oldShell.c_str(), 1);
    InputTest::TearDown();
  }

  // The sysop's "shell": a script run in the door's current folder.
  void ShellDoes(const std::string& commands) {
    const std::filesystem::path script = dir / "shell.sh";
    std::ofstream(script) << "#!/bin/sh\n" << commands << "\n";
    chmod(script.c_str(), 0755);
    setenv("SHELL", script.c_str(), 1);
  }

  std::string Read(const std::string& name) { return drive->Read(name); }

  std::optional<TempDosDrive> drive;
  std::filesystem::path dir;  // the drive's host folder, the working directory
  std::string oldShell;
};

const std::string prompt = "Go on? ";
const std::string leaving = "Sysop has exited to DOS, please wait...";
const std::string back = "Thank you for waiting!";

std::string ScreenText() {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += OutputTest::RowText(row) + "\n";
  return text;
}

TEST_F(SysopShellTest, TheInterpreterRunsWhileTheScreenImageIsOnDisk) {
  StartRemoteSession();
  PrintText("The table so far", 0, 1, 14);
  // A stale image of an earlier run is overwritten.
  std::ofstream(dir / "TSRA.BSV") << "stale";
  ShellDoes("cp TSRA.BSV seen.bsv");
  std::string screenAtShell;
  Script({[&] { MoveClock(200); },
          [&] {
            screenAtShell = ScreenText();
            PushKey(0, scanF5);
          },
          After(200), Idle(), [&] { CallerTypes("k"); }});
  InputAnswer(prompt, 0, singleKey, 14);

  EXPECT_EQ(answerText, "k") << "the deadline was renewed and the port serves the caller";
  EXPECT_FALSE(std::filesystem::exists(dir / "TSRA.BSV"));
  const std::string image = Read("seen.bsv");
  ASSERT_EQ(image.size(), 4007u);
  EXPECT_EQ(image.substr(0, 7), std::string("\xFD\x00\xB8\x00\x00\xA0\x0F", 7));
  EXPECT_EQ(image.substr(7, 32), std::string("T\x0Eh\x0E"
                                             "e\x0E \x0Et\x0E"
                                             "a\x0E"
                                             "b\x0E"
                                             "l\x0E"
                                             "e\x0E \x0Es\x0Eo\x0E \x0E"
                                             "f\x0E"
                                             "a\x0Er\x0E",
                                             32));
  // Above the two messages the screen is as the shell found it.
  const std::string received = CallerReceived();
  EXPECT_NE(received.find(leaving), std::string::npos);
  EXPECT_NE(received.find(back), std::string::npos);
  EXPECT_EQ(ScreenText().substr(0, 81), screenAtShell.substr(0, 81));
  EXPECT_NE(ScreenText().find(leaving), std::string::npos);
  // The wait goes on below the message with an empty prompt: the key is the next row's first.
  const size_t thanks = received.find(back);
  EXPECT_EQ(received.find(prompt, thanks), std::string::npos) << received;
  const std::string screen = ScreenText();
  const size_t nextRow = screen.find('\n', screen.find(back)) + 1;
  EXPECT_EQ(screen.substr(nextRow, 2), "k ") << screen;
}

// At a page prompt the shell's messages are all the caller gets; the key that then comes ends
// the wait and is wiped, the prompt's text above kept where it stood.
TEST_F(SysopShellTest, APagePromptIsNotShownAgainAfterTheShell) {
  StartRemoteSession();
  ShellDoes("true");
  Script({PressExtended(scanF5), Idle(), [&] { CallerTypes("k"); }});
  PressAnyKeyPrompt();
  EXPECT_EQ(answerText, "k");
  const std::string received = CallerReceived();
  const size_t thanks = received.find(back);
  ASSERT_NE(thanks, std::string::npos) << received;
  EXPECT_EQ(received.find("ANY KEY", thanks), std::string::npos) << received;
  EXPECT_NE(received.find(back + "\r\nk\b \b"), std::string::npos)
      << "the key echoed at the new row's start and wiped: " << received;
  const std::string screen = ScreenText();
  EXPECT_EQ(Occurrences(screen, "Press [ANY KEY] to continue:"), 1) << screen;
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(RowText(row - 1).rfind(back, 0), 0u) << screen;
}

// In a chat the shell's messages end the chat line: the chat goes on on a line of its own, and
// after the chat the prompt comes again, as after any chat.
TEST_F(SysopShellTest, AShellInAChatStartsANewChatLine) {
  ShellDoes("true");
  Script({PressExtended(scanF10), Press('a'), PressExtended(scanF5), Press('b'), Press('\x1b'),
          Press('y')});
  InputAnswer(prompt, 0, singleKey, 14);
  EXPECT_EQ(answerText, "y");
  const std::string screen = ScreenText();
  const size_t nextRow = screen.find('\n', screen.find(back)) + 1;
  EXPECT_EQ(screen.substr(nextRow, 2), "b ") << screen;
  EXPECT_NE(screen.find("Sysop ended chat at"), std::string::npos) << screen;
}

TEST_F(SysopShellTest, AnImageChangedMeanwhileIsPutBackOnlyWhenItIsTheDoorsOwn) {
  // The first cell's character is byte 7 of the file.
  struct Case {
    const char* name;
    std::string commands;
    char firstCell;
    std::string message;
  };
  const Case cases[] = {
      {"read back as it now stands", "printf Z | dd of=TSRA.BSV bs=1 seek=7 conv=notrunc", 'Z', ""},
      {"a header naming other memory", "printf '\\000' | dd of=TSRA.BSV bs=1 seek=2 conv=notrunc",
       'T', "Screen image ( TSRA.BSV ) could not be read back!"},
      {"deleted in the shell", "rm TSRA.BSV", 'T',
       "Screen image ( TSRA.BSV ) could not be read back!"},
      {"cut short", "printf x > TSRA.BSV", 'T',
       "Screen image ( TSRA.BSV ) could not be read back!"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    PrintText("The table so far", 0, 1, 14);
    ShellDoes(std::string(c.commands) + " 2>/dev/null");
    Script({PressExtended(scanF5), Press('y')});
    InputAnswer(prompt, 0, singleKey, 14);
    EXPECT_EQ(answerText, "y");
    EXPECT_EQ(Cell(1, 1).character, uint8_t(c.firstCell));
    EXPECT_EQ(Cell(1, 2).character, 'h');
    EXPECT_EQ(ScreenText().find(c.message) != std::string::npos, true) << ScreenText();
    EXPECT_FALSE(std::filesystem::exists(dir / "TSRA.BSV"));
  }
}

TEST_F(SysopShellTest, AnInterpreterThatCannotBeStartedLeavesScreenAndPortAsBefore) {
  if (std::getenv("QUILLON_EMULATOR")) {
    GTEST_SKIP() << "qemu-user runs posix_spawn's vfork as a fork: a failed exec is exit code 127";
  }
  StartRemoteSession();
  PrintText("The table so far", 0, 1, 14);
  const std::filesystem::path notAProgram = dir / "not-a-program";
  std::ofstream(notAProgram) << "\x7f"
                                "ELF garbage";
  chmod(notAProgram.c_str(), 0755);
  setenv("SHELL", notAProgram.c_str(), 1);
  Script({PressExtended(scanF5), [&] { CallerTypes("k"); }});
  InputAnswer(prompt, 0, singleKey, 14);
  EXPECT_EQ(answerText, "k");
  const std::string message =
      "Command interpreter ( " + notAProgram.string() + " ) could not be started!";
  std::string screen;
  for (int row = 1; row <= 23; ++row) screen += RowText(row);
  EXPECT_NE(screen.find(message), std::string::npos) << ScreenText();
  EXPECT_EQ(CallerReceived().find("could not"), std::string::npos) << "the sysop's screen alone";
  EXPECT_EQ(Cell(1, 1).character, 'T');
  EXPECT_FALSE(std::filesystem::exists(dir / "TSRA.BSV"));
}

}  // namespace

}  // namespace quillon
