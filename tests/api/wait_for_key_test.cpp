// Waiting for a key with a time-out, the sysop's hot keys, chat and the time-outs kept.
#include "quillon/api/wait_for_key.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "dropfiles/caller_session.h"
#include "quillon/input.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

using namespace std::chrono_literals;

// Runs WaitForKey against scripted keys and scripted time in a remote session. A wait ends with a
// key from either side or with nothing when its time is up; hot keys and chat are handled inside
// it and are not returned. The tests also check what has to outlive a single wait: the last
// answer, and the keyboard time-out that adds up over several of them.
class WaitForKeyTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    StartRemoteSession();
    callerSession.sysopName = "Sam Sysop";
  }
};

TEST_F(WaitForKeyTest, AKeyFromEitherSideOrNothingOnceTheTimeIsUp) {
  Script({Idle(), [&] { CallerTypes("\x1b"); }});
  std::optional<quillon::Key> key = quillon::WaitForKey(10s);
  ASSERT_TRUE(key);
  // A lone ESC comes back as a key and is not held as the start of a sequence.
  EXPECT_EQ(key->character, '\x1b') << "taken as it came";
  EXPECT_FALSE(key->fromSysop);
  EXPECT_EQ(CallerReceived(), "") << "nothing shown";

  Script({Press('k')});
  key = quillon::WaitForKey(10s);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->character, 'k');
  EXPECT_TRUE(key->fromSysop);

  Script({Idle(), After(0.2)});
  // The script lets 0.2 seconds pass, twice the 100 ms allowed.
  EXPECT_FALSE(quillon::WaitForKey(100ms));
  EXPECT_EQ(CallerScreen(), std::string(23, '\n')) << "nothing shown";
}

TEST_F(WaitForKeyTest, TheLastAnswerStays) {
  // answerText holds the last prompt's answer, which a door may still need after waiting for a
  // key.
  answerText = "kept";
  Script({Press('k')});
  EXPECT_TRUE(quillon::WaitForKey(10s));
  EXPECT_EQ(answerText, "kept");
}

TEST_F(WaitForKeyTest, HotKeysAreServedNotReturned) {
  Script({PressExtended(scanF3), After(0.2)});
  EXPECT_FALSE(quillon::WaitForKey(100ms));
  // F3 switched the printer on, and the wait then ran out without a key.
  EXPECT_EQ(callerSession.printerOn, -1);
}

TEST_F(WaitForKeyTest, AChatOutlastsTheTimeOut) {
  // The chat takes 5 seconds, fifty times the wait's 100 ms. ESC ends it, and the final 0.2
  // seconds let the wait itself run out.
  Script({PressExtended(scanF10), After(5), [&] { CallerTypes("hi"); }, Idle(), Press('\x1b'),
          After(0.2)});
  EXPECT_FALSE(quillon::WaitForKey(100ms));
  const std::string received = CallerReceived();
  EXPECT_NE(received.find("Sysop started chat"), std::string::npos);
  EXPECT_NE(received.find("hi"), std::string::npos);
  EXPECT_NE(received.find("Sysop ended chat"), std::string::npos);
}

TEST_F(WaitForKeyTest, TheKeyboardTimeOutRunsAcrossTheWaits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AddEndRoutine([] { std::fprintf(stderr, "[%s]", OutputTest::CallerScreen().c_str()); });
        for (int wait = 0; wait < 4; ++wait) {
          // Four waits of 100 seconds without a key add up to 400, and the door ends before the
          // loop does. Were the count started afresh by each call, "returned" would be printed
          // instead.
          Script({After(100)});
          quillon::WaitForKey(1s);
        }
        std::fprintf(stderr, "returned\n");
      },
      testing::ExitedWithCode(0), "Sorry, but your keyboard time has expired!");
  // A key between the waits starts it again.
  for (int wait = 0; wait < 4; ++wait) {
    Script({After(100)});
    EXPECT_FALSE(quillon::WaitForKey(1s));
    // The same 400 seconds pass here, but a key after each 100 keeps the door running.
    Script({Press('k')});
    EXPECT_TRUE(quillon::WaitForKey(1s));
  }
}

}  // namespace

}  // namespace quillon
