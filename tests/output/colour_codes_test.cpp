// The "@" code language on the sysop's screen and the sequences callers with graphics receive.
#include "output/colour_codes.h"

#include <string>
#include <utility>
#include <vector>

#include "output/output_state.h"
#include "output/print_text.h"
#include "tests/output/output_fixture.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

using ColourCodesTest = OutputTest;

TEST_F(ColourCodesTest, CodesChangeTheColoursAndShowNothing) {
  struct Case {
    std::string text, shown;
    uint8_t attribute;           // of the first character shown
    int foreground, background;  // current afterwards
  };
  // Each case starts from 14 on 1, attribute 0x1E. Blink adds the top bit, giving 0x9E, and
  // inverse swaps the halves, giving 0xE1, but neither alters the current colours. "@X1" shows
  // nothing, so the cell keeps its untouched 0x07, and the missing second digit counts as 0.
  const Case cases[] = {
      {"@X0CRed", "Red", 0x0C, 12, 0},
      {"@X1FHi", "Hi", 0x1F, 15, 1},
      {"@X1eHi", "Hi", 0x1E, 14, 1},
      {"@XqEHi", "Hi", 0x0E, 14, 0},  // a digit that is not hexadecimal counts as 0
      {"@X1", "", 0x07, 0, 1},
      {"Hi@X", "Hi", 0x1E, 0, 0},  // no digits at the end: black on black
      {"@@Hi", "Hi", 0x1E, 14, 1},
      {"@XbHi", "Hi", 0x9E, 14, 1},
      {"@XiHi", "Hi", 0xE1, 14, 1},
      {"@Xb@XnHi", "Hi", 0x1E, 14, 1},
      {"@XBEHi", "Hi", 0xBE, 14, 11},  // upper-case B is a background digit, not blink
      // A lower-case x starts no colour code; an "@" with no later "@" hides itself and the
      // character after it.
      {"@x1FHi", "1FHi", 0x1E, 14, 1},
      {"50% @ home", "50% home", 0x1E, 14, 1},
      {"@NOMACRO@Hi", "Hi", 0x1E, 14, 1},
  };
  for (const Case& c : cases) {
    Restart();
    ColourSequence(14, 1);
    EmitCodedText(c.text);
    SCOPED_TRACE(c.text);
    // One character more than the text is compared, so that a code's leftovers right after it
    // would show.
    EXPECT_EQ(RowText(1).substr(0, c.shown.size() + 1), c.shown + " ");
    EXPECT_EQ(VisibleText(c.text), c.shown);
    EXPECT_EQ(UncodedText(c.text), c.shown);
    EXPECT_EQ(Cell(1, 1).attribute, c.attribute);
    EXPECT_EQ(outputState.currentForeground, c.foreground);
    EXPECT_EQ(outputState.currentBackground, c.background);
  }
}

TEST_F(ColourCodesTest, AnEscapeSequenceInTheTextIsAnOrdinaryText) {
  ColourSequence(14, 1);
  EmitCodedText("\x1b[31mHi");
  EXPECT_EQ(RowText(1).substr(0, 3), "Hi ");
  // The sequence asks for red and leaves the brightness and the background alone: 0x1E becomes
  // 0x1C.
  EXPECT_EQ(Cell(1, 1).attribute, 0x1C) << "the window's ANSI interpreter shows it";
  EXPECT_EQ(VisibleText("\x1b[31mHi"), "\x1b[31mHi");
}

TEST_F(ColourCodesTest, EveryBackgroundDigitSetsTheAttributesTopNibble) {
  const std::string digits = "0123456789ABCDEF";
  for (size_t value = 0; value < digits.size(); ++value) {
    Restart();
    // The second digit stays at 7 while the first runs from 0 to F. "@XB7" gives attribute 0xB7
    // and background 11, so all four bits of the background are kept.
    EmitCodedText(std::string("@X") + digits[value] + "7Z");
    EXPECT_EQ(Cell(1, 1).character, 'Z');
    EXPECT_EQ(Cell(1, 1).attribute, uint8_t(value << 4 | 0x07)) << digits[value];
    EXPECT_EQ(outputState.currentBackground, int(value));
  }
}

TEST_F(ColourCodesTest, EmitCodedTextRedrawsTheStatusLineFirst) {
  callerSession.userName = "A CALLER";
  EmitCodedText("x");
  EXPECT_NE(RowText(24).find("A CALLER"), std::string::npos);
  // Drawing the status line must not move the caller's cursor, which ends just after the "x" in
  // row 1.
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
}

TEST_F(ColourCodesTest, AnsiColourSequenceBytes) {
  struct Case {
    int foreground, background;
    std::string sequence;
  };
  // Foregrounds 8 to 15 are sent as "1;" with the colour less 8: 12 is bright red, 1;31. Others
  // start with "0;". A background of 8 or more loses its top bit and adds ";5", so 15 is sent as
  // 47 with blink.
  const Case cases[] = {
      {12, 0, "\x1b[1;31;40m"},
      {7, 1, "\x1b[0;37;44m"},
      {14, 0, "\x1b[1;33;40m"},
      {10, 0, "\x1b[1;32;40m"},
      {15, 1, "\x1b[1;37;44m"},
      {0, 0, "\x1b[0;30;40m"},
      {3, 6, "\x1b[0;36;43m"},
      {8, 7, "\x1b[1;30;47m"},
      // Backgrounds 8-15 and foregrounds 16-31 blink, as the local attribute shows them.
      {9, 8, "\x1b[1;34;40;5m"},
      {5, 15, "\x1b[0;35;47;5m"},
      {23, 0, "\x1b[0;37;40;5m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AnsiColourSequence(c.foreground, c.background), c.sequence)
        << c.foreground << " on " << c.background;
}

TEST_F(ColourCodesTest, PcToAnsiColourMapsOnlyTheEightPcColours) {
  // The PC counts blue as 1 and red as 4, ANSI the other way round, so the codes are not simply 30
  // plus the colour. Values outside 0 to 7 come back unchanged.
  const int codes[] = {30, 34, 32, 36, 31, 35, 33, 37};
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(PcToAnsiColour(colour), codes[colour]);
  EXPECT_EQ(PcToAnsiColour(8), 8);
  EXPECT_EQ(PcToAnsiColour(-5), -5);
}

TEST_F(ColourCodesTest, ColourSequenceSetsBothSidesAndIsEmptyWithoutGraphics) {
  struct Case {
    float graphicsMode;
    std::string sequence;
  };
  // Mode 0 gives no sequence to send, yet the local window and the current foreground still take
  // the new colour.
  const Case cases[] = {{0, ""}, {1, "\x1b[1;31;40m"}, {2, "\x1b[1;31;40m"}};
  for (const Case& c : cases) {
    Restart();
    callerSession.graphicsMode = c.graphicsMode;
    EXPECT_EQ(ColourSequence(12, 0), c.sequence);
    EXPECT_EQ(textWindows[0].attribute, 0x0C);
    EXPECT_EQ(outputState.currentForeground, 12);
  }
}

TEST_F(ColourCodesTest, KeepColoursChangesNothing) {
  ColourSequence(14, 1);
  // The background argument is ignored as well: 0 is passed and 1 stays in force.
  EXPECT_EQ(ColourSequence(keepColours, 0), "");
  EXPECT_EQ(textWindows[0].attribute, 0x1E);
  EXPECT_EQ(outputState.currentForeground, 14);
  EXPECT_EQ(outputState.currentBackground, 1);
}

TEST_F(ColourCodesTest, ABrightColourAfterBlinkResetsTheCallersTerminalFirst) {
  EXPECT_EQ(ColourSequence(14, 9), "\x1b[1;33;44;5m");
  // A bright sequence starts with "1;", which does not end blinking, so a reset has to go first. A
  // plain one starts with "0;" and needs none, as the last call shows.
  EXPECT_EQ(ColourSequence(14, 0), "\x1b[0m\x1b[1;33;40m");
  EXPECT_EQ(ColourSequence(14, 0), "") << "the caller has these colours already";
  ColourSequence(12, 8);
  EXPECT_EQ(ColourSequence(7, 0), "\x1b[0;37;40m") << "a plain colour resets by itself";
}

TEST_F(ColourCodesTest, TrimRemovesOuterBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim(" 2400"), "2400");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

using CallerColoursTest = InputTest;

// A colour goes to the caller only when the caller's terminal does not have it yet.
TEST_F(CallerColoursTest, TheCallerGetsAColourOnlyWhenItChanges) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> prints;  // text and colour of each PrintText
    std::string sent;
  };
  const std::string yellow = "\x1b[1;33;40m", red = "\x1b[1;31;40m";
  // After a raw escape sequence the caller's colour is no longer known, so yellow is sent again
  // although it was the last colour asked for. The macro case differs: the escape in the user's
  // name is sent as a blank, the terminal's colours stay as they were, and "c" follows without a
  // new sequence.
  const Case cases[] = {
      {"the same colour twice", {{"a", 14}, {"b", 14}}, yellow + "ab"},
      {"a change and back",
       {{"a", 14}, {"b", 12}, {"c", 14}},
       yellow + "a" + red + "b" + yellow + "c"},
      {"a colour code to the colour in force", {{"a@X0Eb", 14}}, yellow + "ab"},
      {"a raw escape sequence in a text",
       {{"a\x1b[31mb", 14}, {"c", 14}},
       yellow + "a\x1b[31mb" + yellow + "c"},
      {"an expansion holding one, shown and not obeyed",
       {{"@USER@", 14}, {"c", 14}},
       yellow + " [5mXc"},
      {"blink, then the colour again",
       {{"a@Xbb", 14}, {"c", 14}},
       yellow + "a\x1b[5mb\x1b[0m" + yellow + "c"},
      {"normal puts the colours back",
       {{"a@Xb@Xnb", 14}, {"c", 14}},
       yellow + "a\x1b[5m\x1b[0m\x1b[1;33;40mbc"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    StartRemoteSession();
    callerSession.userName = "\x1b[5mX";
    for (const auto& [text, colour] : c.prints) PrintText(text, 0, 0, colour);
    // The output has to be drained before the line's bytes are taken, or text still waiting to go
    // out would be missing from the comparison.
    DrainOutput();
    EXPECT_EQ(line->TakeSent(), c.sent);
  }
}

}  // namespace

}  // namespace quillon
