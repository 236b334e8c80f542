// The print operation and its companions, seen on the sysop's screen.
#include <string>

#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/pc/bios_keyboard.h"
#include "tests/remote/input_fixture.h"
#include "tests/output/output_fixture.h"

namespace {

using PrintTextTest = OutputTest;

TEST_F(PrintTextTest, ColourAppliesLocallyAndKeepColoursLeavesIt) {
  struct Case {
    int first, second;  // colours of two prints
    uint8_t attribute;  // of the second print's text
    int foreground;     // current afterwards
  };
  const Case cases[] = {
      {14, 12, 0x0C, 12},
      {14, keepColours, 0x0E, 14},
      {7, 26, 0x8A, 26},  // 16 and up blink locally
  };
  for (const Case& c : cases) {
    Restart();
    PrintText("A", 0, 0, c.first);
    PrintText("B", 0, 0, c.second);
    SCOPED_TRACE(c.second);
    EXPECT_EQ(Cell(1, 2).character, 'B');
    EXPECT_EQ(Cell(1, 2).attribute, c.attribute);
    EXPECT_EQ(outputState.currentForeground, c.foreground);
  }
}

TEST_F(PrintTextTest, TabColumnPadsFromTheCursorAndIsUsedUp) {
  struct Case {
    int cursorColumn, tabColumn, textColumn;
  };
  const Case cases[] = {{7, 31, 31}, {40, 31, 40}, {31, 31, 31}, {1, 0, 1}};
  for (const Case& c : cases) {
    Restart();
    SetLocalCursor(1, c.cursorColumn);
    outputState.tabColumn = c.tabColumn;
    PrintText("X", 0, 0, 14);
    SCOPED_TRACE(c.cursorColumn);
    EXPECT_EQ(RowText(1).find('X') + 1, size_t(c.textColumn));
    EXPECT_EQ(outputState.tabColumn, 0);
    PrintText("Y", 0, 0, 14);
    EXPECT_EQ(Cell(1, c.textColumn + 1).character, 'Y') << "the next print is not padded";
  }
}

// Padded texts share one room from print to print; a print inside a padded one (a prompt its
// macro asks for) must leave the outer text whole.
using PaddedPrintTest = InputTest;

TEST_F(PaddedPrintTest, TextsOfAnyLengthInTurn) {
  struct Case {
    int tabColumn;
    std::string text, shown;
  };
  const std::string longText(60, 'L');
  const Case cases[] = {
      {5, longText, "    " + longText},
      {3, "s", "  s"},
      {10, "", ""},
      {7, "ab@MORE@cd", "      abcd"},
      {2, longText + "xy", " " + longText + "xy"},
  };
  Script({Press('y')});
  for (int row = 1; const Case& c : cases) {
    outputState.tabColumn = c.tabColumn;
    PrintText(c.text, 0, 1, 14);
    std::string text = RowText(row++);
    EXPECT_EQ(text.erase(text.find_last_not_of(' ') + 1), c.shown) << c.text;
  }
  EXPECT_TRUE(consoleScript.empty()) << "the More prompt was answered";
}

TEST_F(PrintTextTest, CentredTextIgnoresItsColourCodes) {
  struct Case {
    std::string text, visible;
    int column;
  };
  const Case cases[] = {
      {"@X0EHello", "Hello", 37},
      {"@X0AWho's on Quill!", "Who's on Quill!", 32},
      {"@X0AWho's on @X0BQuill", "Who's on Quill", 33},
      {"Who's on Quillon", "Who's on Quillon", 32},
  };
  for (const Case& c : cases) {
    Restart();
    CentreNextText(c.text);
    EXPECT_EQ(outputState.tabColumn, c.column);
    PrintText(c.text, 0, 0, 14);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RowText(1).find(c.visible) + 1, size_t(c.column));
  }
}

TEST_F(PrintTextTest, BellThenLineEnds) {
  callerSession.pageBell = -1;
  PrintText("Warning", 1, 2, 12);
  EXPECT_EQ(bellsHeard, 1);
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(outputState.lineCount, 2);
  EXPECT_EQ(RowText(1).substr(0, 7), "Warning");
}

TEST_F(PrintTextTest, RingBellSoundsLocallyOnlyWithThePageBellOn) {
  const struct {
    float pageBell;
    int bells;
  } cases[] = {{-1, 1}, {0, 0}};
  for (const auto& c : cases) {
    Restart();
    callerSession.pageBell = c.pageBell;
    RingBell();
    EXPECT_EQ(bellsHeard, c.bells) << c.pageBell;
    EXPECT_EQ(CallerScreen(), std::string(23, '\n')) << "the bell leaves the screen alone";
  }
}

TEST_F(PrintTextTest, TheTwentyFifthLineEndRestartsTheCountWithoutAPrompt) {
  for (int i = 0; i < 24; ++i) NewLines(1);
  EXPECT_EQ(outputState.lineCount, 24);
  NewLines(1);
  EXPECT_EQ(outputState.lineCount, 1);
  EXPECT_EQ(CallerScreen(), std::string(23, '\n'));
}

TEST_F(PrintTextTest, EraseBlanksBackToTheColumnAndStaysThere) {
  struct Case {
    int toColumn;  // 1 = EraseLine
    std::string left;
  };
  const Case cases[] = {{1, ""}, {3, "He"}, {6, "Hello"}, {9, "Hello"}};
  for (const Case& c : cases) {
    Restart();
    PrintText("Hello", 0, 0, 14);
    if (c.toColumn == 1)
      EraseLine();
    else
      EraseToColumn(c.toColumn);
    SCOPED_TRACE(c.toColumn);
    EXPECT_EQ(RowText(1), c.left + std::string(80 - c.left.size(), ' '));
    int row, column;
    CallerCursor(row, column);
    EXPECT_EQ(column, int(c.left.size()) + 1);
  }
}

TEST_F(PrintTextTest, EraseLineAtColumnOneDoesNothing) {
  EraseLine();
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(Cell(1, 1).attribute, 0x07);
}

TEST_F(PrintTextTest, ClearScreenBlanksInTheCurrentColoursAndRedrawsTheStatusLine) {
  PrintText("Some text", 0, 3, 14);
  outputState.currentWindow = StatusWindow;
  ColourSequence(15, 1);
  ClearScreen();
  EXPECT_EQ(outputState.currentWindow, CallerWindow);
  EXPECT_EQ(outputState.lineCount, 0);
  EXPECT_EQ(CallerScreen(), std::string(23, '\n'));
  EXPECT_EQ(Cell(1, 1).attribute, 0x1F);
  EXPECT_EQ(Cell(23, 80).attribute, 0x1F);
  EXPECT_NE(RowText(25).find("Tesseravane"), std::string::npos);
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
}

TEST_F(PrintTextTest, PositionCursorOnlyForAnsiCallersAndWithinTheCallerWindow) {
  struct Case {
    float graphicsMode;
    int row, column, shownRow, shownColumn;
  };
  const Case cases[] = {
      {1, 5, 10, 5, 10},
      {1, 30, 90, 23, 80},
      {0, 5, 10, 1, 1},
      {2, 5, 10, 1, 1},
  };
  for (const Case& c : cases) {
    Restart();
    callerSession.graphicsMode = c.graphicsMode;
    PositionCursor(c.row, c.column);
    int row, column;
    CallerCursor(row, column);
    EXPECT_EQ(row, c.shownRow) << c.graphicsMode;
    EXPECT_EQ(column, c.shownColumn) << c.graphicsMode;
  }
}

TEST_F(PrintTextTest, KeyPressedReadsOneKeyWithoutWaiting) {
  std::string key = "old";
  EXPECT_FALSE(KeyPressed(key));
  EXPECT_EQ(key, "old");
  PushKey('a', 0x1E);
  PushKey(0, 0x44);  // F10
  EXPECT_TRUE(KeyPressed(key));
  EXPECT_EQ(key, "a");
  EXPECT_TRUE(KeyPressed(key));
  EXPECT_EQ(key, std::string("\0\x44", 2));
  EXPECT_FALSE(KeyPressed(key));
}

TEST_F(PrintTextTest, LocalColourAttributes) {
  struct Case {
    int foreground, background;
    uint8_t attribute;
  };
  const Case cases[] = {
      {12, 0, 0x0C}, {7, 1, 0x17}, {30, 1, 0x9E}, {14, 9, 0x9E}, {30, 9, 0x9E}, {16, 0, 0x80},
  };
  for (const Case& c : cases) {
    SetLocalColour(c.foreground, c.background);
    EXPECT_EQ(textWindows[0].attribute, c.attribute) << c.foreground << " on " << c.background;
  }
}

TEST_F(PrintTextTest, TimeIsCheckedBeforeEachPrintUnlessSkippedOnce) {
  callerSession.endMinute = SessionMinute() + 5;
  outputState.timeCheckSkip = "N";
  PrintText("first", 0, 1, 14);
  EXPECT_EQ(outputState.timeCheckSkip, "Y");
  EXPECT_EQ(Occurrences(CallerScreen(), "You have 5 minutes remaining."), 0);
  PrintText("second", 0, 1, 14);
  EXPECT_EQ(callerSession.minutesLeft, 5);
  EXPECT_EQ(Occurrences(CallerScreen(), "You have 5 minutes remaining."), 1);
  EXPECT_NE(CallerScreen().find("You have 5 minutes remaining.\nsecond"), std::string::npos);
}

using PrintLiteralTest = InputTest;

// Text that other people wrote reaches both screens as the characters it holds: nothing in it
// is a code, a macro, a cursor move, a bell or the start of a sequence.
TEST_F(PrintLiteralTest, OutsideTextIsShownAndNeverObeyed) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"@CLS@@X4Fevil", "@CLS@@X4Fevil"},
      {"@WAIT@x @MORE@", "@WAIT@x @MORE@"},
      {"@USER@ @BEEP@ @@ @", "@USER@ @BEEP@ @@ @"},
      {"a\x1b[2Jb", "a [2Jb"},
      {"\x1b]0;t\x07", " ]0;t "},
      {std::string("\f\a\0\x7f\r\n\t\b|", 9), "        |"},
      {"\x9b\x82t\xe9 \xb3\xdb", "\x9b\x82t\xe9 \xb3\xdb"},
  };
  const std::string yellow = "\x1b[1;33;40m";
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(testing::PrintToString(c.text));
    StartRemoteSession();
    callerSession.userName = "VIEWER";
    callerSession.pageBell = -1;
    PrintLiteral(c.text, 0, 1, 14);
    EXPECT_EQ(CallerReceived(), yellow + c.shown + "\r\n");
    EXPECT_EQ(RowText(1), c.shown + std::string(80 - c.shown.size(), ' '));
    EXPECT_EQ(Cell(1, 1).attribute, 0x0E);
    EXPECT_EQ(Cell(1, int(c.shown.size())).attribute, 0x0E);
    int row, column;
    CallerCursor(row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(outputState.lineCount, 1);
    EXPECT_EQ(bellsHeard, 0);
    EXPECT_FALSE(promptTaken);
  }
}

// Everything around the text is PrintText's: colour, padding to a column, the time check, the
// status line and the bell.
TEST_F(PrintLiteralTest, PadsChecksTheTimeRingsAndEndsLinesAsPrintTextDoes) {
  StartRemoteSession();
  callerSession.endMinute = SessionMinute() + 5;
  callerSession.pageBell = -1;
  callerSession.userName = "A\x1b[2JB";
  outputState.tabColumn = 31;
  PrintLiteral("\x1b[5m", 1, 2, 12);
  const std::string sent = CallerReceived();
  EXPECT_NE(sent.find("You have 5 minutes remaining."), std::string::npos);
  EXPECT_NE(sent.find(std::string(30, ' ') + " [5m\a\r\n\r\n"), std::string::npos);
  EXPECT_EQ(RowText(3).find(" [5m"), 30u);
  EXPECT_EQ(Cell(3, 31).attribute, 0x0C);
  EXPECT_EQ(bellsHeard, 2) << "the warning's bell and the text's";
  EXPECT_EQ(outputState.tabColumn, 0);
  EXPECT_EQ(RowText(24).substr(0, 20), "   (2400) A [2JB    ") << "the status line, literally";
}

TEST(LiteralTextTest, ControlBytesBecomeBlanksAndNothingElseChanges) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += char(byte);
  const std::string literal = LiteralText(every);
  ASSERT_EQ(literal.size(), every.size());
  for (int byte = 0; byte < 256; ++byte) {
    const bool control = byte < 0x20 || byte == 0x7F;
    EXPECT_EQ(literal[size_t(byte)], control ? ' ' : char(byte)) << byte;
  }
}

}  // namespace
