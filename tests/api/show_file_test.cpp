// A sysop's file shown through the modern layer: each option reaches the display.
#include "quillon/api/show_file.h"

#include <optional>
#include <string>

#include "dropfiles/caller_session.h"
#include "platform/dos/dos.h"
#include "tests/remote/input_fixture.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

// Shows a 30-line file from a temporary DOS drive to a remote caller, once for each set of
// options, and counts what the caller received. Two files with different words tell which variant
// was picked. The console script has to match the display's passes step by step, so its steps are
// built from the same options the case expects to see at work.
constexpr float ansiGraphics = 1;
const std::string moreText = "ontinous?";
const std::string pressAnyKeyText = "Press [ANY KEY] to continue:";

class ShowFileTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    drive.emplace("quillon-show-file");
    SetClockOffset(clockOffsetSeconds);  // a new DOS starts its clock anew
  }
  void TearDown() override {
    drive.reset();
    InputTest::TearDown();
  }

  // Optional, so that the drive can be made after the base class's SetUp and removed before its
  // TearDown.
  std::optional<TempDosDrive> drive;
};

TEST_F(ShowFileTest, TheOptionsReachTheDisplay) {
  struct Case {
    const char* name;
    quillon::ShowFileOptions options;
    const char* shown;  // which of the two files
    int morePrompts;
    bool pressAnyKey;
  };
  const Case cases[] = {
      {"the defaults", {}, "graphics", 1, false},
      {"the plain file", {.graphicsVariant = false}, "plain", 1, false},
      {"no pauses", {.pauseEachPage = false}, "graphics", 0, false},
      {"a key to press after", {.pressAnyKeyAfter = true}, "graphics", 1, true},
  };
  for (const Case& c : cases) {
    // The cases share one test, so each starts over before its session, files and script are set
    // up.
    Restart();
    SCOPED_TRACE(c.name);
    StartRemoteSession();
    // With graphics on, the default options choose the graphics file; the second case shows that
    // graphicsVariant = false overrides this.
    callerSession.graphicsMode = ansiGraphics;
    std::string plain, graphics;
    for (int k = 1; k <= 30; ++k) {
      plain += "plain " + std::to_string(k) + "\r\n";
      graphics += "graphics " + std::to_string(k) + "\r\n";
    }
    drive->Write("BULLET", plain);
    drive->Write("bulletg", graphics);  // BULLETG. as Linux keeps it
    bool pressAnyKeyShown = false;
    // A pass for each line's look at the keyboard, a key for a More prompt, one for the end.
    for (int k = 1; k <= 24; ++k) consoleScript.push_back(Idle());
    // The prompt comes after 24 lines, so its key stands between the 24 passes and the last 6.
    // Without pauses the 30 passes follow one another, with no key to be left over.
    if (c.morePrompts > 0) consoleScript.push_back(Press('y'));
    for (int k = 25; k <= 30; ++k) consoleScript.push_back(Idle());
    if (c.pressAnyKey) {
      consoleScript.push_back([&] {
        // Looked at before the key is pushed, while the prompt is still on the screen.
        pressAnyKeyShown = RowText(23).find(pressAnyKeyText) != std::string::npos;
        PushKey('k', 0);
      });
    }
    quillon::ShowFile("C:\\BULLET", c.options);
    const std::string received = CallerReceived();
    const std::string other = std::string(c.shown) == "plain" ? "graphics" : "plain";
    EXPECT_NE(received.find(std::string(c.shown) + " 30\r\n"), std::string::npos) << "to the end";
    EXPECT_EQ(received.find(other), std::string::npos);
    EXPECT_EQ(Occurrences(received, moreText), c.morePrompts);
    EXPECT_EQ(pressAnyKeyShown, c.pressAnyKey);
  }
}

TEST_F(ShowFileTest, AMissingFileIsToldAndTheDoorGoesOn) {
  // The call returns after its message; the checks below would not run if it ended the door.
  quillon::ShowFile("C:\\NOSUCH");
  EXPECT_EQ(RowText(1).substr(0, 40), "File not found - Please report to sysop!");
  EXPECT_EQ(Cell(1, 1).attribute, 0x0C);
}

}  // namespace

}  // namespace quillon
