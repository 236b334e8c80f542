/*
 * Loads terminal descriptions by name with LoadTerminalCaps and compares the escape strings and
 * flags it fills in with a table. The second test covers names that give no full screen, where the
 * call returns false and the problem text is compared whole. A row gets its own TerminalCaps, so
 * nothing loaded for one name can show up under the next.
 */
#include "platform/host/console/terminal_caps.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillon {

namespace {

TEST(TerminalCaps, WhatEachEntryOffers) {
  struct Case {
    const char* name;
    // No row sets both bright flags: with brightColours, foreground 12 has a code of its own, 91.
    // With brightIsBold it is the plain red 31, and bold has to supply the brightness.
    bool colour, brightColours, brightIsBold;
    const char* cursorAt2x3;
    const char* brightRed;  // foreground 12
    const char* reverse;
    const char* hideCursor;
  };
  const Case cases[] = {
      {"xterm-256color", true, true, false, "\x1b[3;4H", "\x1b[91m", "\x1b[7m", "\x1b[?25l"},
      {"xterm", true, false, true, "\x1b[3;4H", "\x1b[31m", "\x1b[7m", "\x1b[?25l"},
      {"linux", true, false, true, "\x1b[3;4H", "\x1b[31m", "\x1b[7m", "\x1b[?25l\x1b[?1c"},
      // vt100's padding ($<5> after cup, $<2> after rev) is dropped; it has no colours and
      // cannot hide its cursor.
      {"vt100", false, false, false, "\x1b[3;4H", "", "\x1b[7m", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto caps = std::make_unique<TerminalCaps>();
    std::string problem;
    ASSERT_TRUE(LoadTerminalCaps(c.name, *caps, problem)) << problem;
    EXPECT_EQ(caps->colour, c.colour);
    EXPECT_EQ(caps->brightColours, c.brightColours);
    EXPECT_EQ(caps->brightIsBold, c.brightIsBold);
    // Indexes count from 0 and the terminal from 1, so [2][3] must read 3;4.
    EXPECT_EQ(caps->cursorAddress[2][3], c.cursorAt2x3);
    EXPECT_EQ(caps->cursorAddress[25][79], "\x1b[26;80H");
    EXPECT_EQ(caps->foreground[12], c.brightRed);
    EXPECT_EQ(caps->reverse, c.reverse);
    EXPECT_EQ(caps->hideCursor, c.hideCursor);
    EXPECT_EQ(caps->bold, "\x1b[1m");
    EXPECT_TRUE(caps->autoMargins && caps->eatsNewline);
    EXPECT_EQ(caps->forward[1], "\x1b[C");
    EXPECT_EQ(caps->forward[12], "\x1b[12C");
    EXPECT_EQ(caps->backward[1], "\b");
  }
}

TEST(TerminalCaps, NoFullScreenWithoutCursorAddressing) {
  struct Case {
    const char* name;
    const char* problem;
  };
  const Case cases[] = {
      {"dumb", "TERM=dumb: the terminal cannot address the cursor"},
      {"no-such-terminal", "TERM=no-such-terminal: no terminfo entry"},
      {"", "TERM is not set"},
  };
  for (const Case& c : cases) {
    auto caps = std::make_unique<TerminalCaps>();
    std::string problem;
    EXPECT_FALSE(LoadTerminalCaps(c.name, *caps, problem)) << c.name;
    EXPECT_EQ(problem, c.problem);
  }
}

}  // namespace

}  // namespace quillon
