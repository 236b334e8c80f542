// The print operation and its companions, seen on the sysop's screen.
#include "output/print_text.h"

#include <string>
#include <vector>

#include "output/colour_codes.h"
#include "output/output_state.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "tests/output/output_fixture.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

using PrintTextTest = OutputTest;

// The second print lands in column 2, whose cell shows which colour it took. In the last case 26
// is 16 + 10, so the attribute is 0x0A with the blink bit, 0x8A, while the current foreground
// keeps the whole 26.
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

// From column 7 to 31 the print puts 24 blanks before its text. A cursor already at or past the
// tab column gets no padding, and a tab column of 0 asks for none. In each case the value is 0
// afterwards.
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

// There is no restart between the cases, so a short text follows a long one in the same room and
// any remains of the longer one would show. The text with @MORE@ must go on with "cd" directly
// after "ab" once the prompt is answered and wiped.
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
  // One key is enough for the whole run, as a single case holds a prompt.
  Script({Press('y')});
  for (int row = 1; const Case& c : cases) {
    outputState.tabColumn = c.tabColumn;
    PrintText(c.text, 0, 1, 14);
    std::string text = RowText(row++);
    // The blanks that pad the empty text cannot be told from an empty row. For a row of blanks
    // find_last_not_of returns npos, and npos + 1 is 0, so the whole row is erased and compares
    // equal to "".
    EXPECT_EQ(text.erase(text.find_last_not_of(' ') + 1), c.shown) << c.text;
  }
  EXPECT_TRUE(consoleScript.empty()) << "the More prompt was answered";
}

// The start column is half of what the visible text leaves free, rounded down: "Hello" gives (80 -
// 5) / 2 = 37. If the four characters of its colour code were counted too, it would start at 35.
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

// The second argument asks for the bell and the third for the number of line ends: two of them
// take the cursor from row 1 to row 3 and count as two lines.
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

// A pageBell of -1 means on and 0 means off.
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

// The count reaches 24 and then goes to 1, not 0, because the 25th line end is already the first
// of the next page.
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
    if (c.toColumn == 1) EraseLine();
    else EraseToColumn(c.toColumn);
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
  // An untouched cell still has 0x07, which shows that not even a blank was written.
  EXPECT_EQ(Cell(1, 1).attribute, 0x07);
}

TEST_F(PrintTextTest, ClearScreenBlanksInTheCurrentColoursAndRedrawsTheStatusLine) {
  PrintText("Some text", 0, 3, 14);
  // The clear starts with the status window current, to show that ClearScreen itself goes back to
  // the caller window.
  outputState.currentWindow = StatusWindow;
  ColourSequence(15, 1);
  ClearScreen();
  EXPECT_EQ(outputState.currentWindow, CallerWindow);
  EXPECT_EQ(outputState.lineCount, 0);
  EXPECT_EQ(CallerScreen(), std::string(23, '\n'));
  // The first and the last cell of the caller window both have to be white on blue, 0x1F, so the
  // whole window is filled in the current colours and not just the rows that held text.
  EXPECT_EQ(Cell(1, 1).attribute, 0x1F);
  EXPECT_EQ(Cell(23, 80).attribute, 0x1F);
  EXPECT_NE(RowText(25).find("Tesseravane"), std::string::npos);
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
}

// Row 30 and column 90 are brought back to the window's last ones, 23 and 80. For graphics modes 0
// and 2 the call has no effect, and the cursor stays at the top left.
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

// With no key waiting the string keeps its old value, so callers must go by the result. An
// ordinary key gives one character, a function key two: a zero and its scan code.
TEST_F(PrintTextTest, KeyPressedReadsOneKeyWithoutWaiting) {
  std::string key = "old";
  EXPECT_FALSE(KeyPressed(key));
  EXPECT_EQ(key, "old");
  PushKey('a', 0x1E);
  PushKey(0, 0x44);  // F10
  EXPECT_TRUE(KeyPressed(key));
  EXPECT_EQ(key, "a");
  EXPECT_TRUE(KeyPressed(key));
  // The length 2 is needed because a string built from the literal alone would end at the leading
  // zero.
  EXPECT_EQ(key, std::string("\0\x44", 2));
  EXPECT_FALSE(KeyPressed(key));
}

// Blink comes from a foreground of 16 and up or a background of 8 and up, and both set the same
// bit. So 30 on 1, 14 on 9 and 30 on 9 all give 0x9E.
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
  // "N" leaves out the time check of the next print, which puts "Y" back; the second print
  // therefore checks again, and its warning stands on a line of its own before the text.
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
  // Each control byte becomes one blank, so the text keeps its length and the columns after it
  // stay right. The case with eight control bytes passes its length, 9, because the zero among
  // them would otherwise end the string.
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
    // The name and the page bell are set so that an obeyed @USER@ or bell byte would show up in
    // the checks below.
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
    // One line end was asked for and one is counted; a line feed inside the text must not add to
    // it.
    EXPECT_EQ(outputState.lineCount, 1);
    EXPECT_EQ(bellsHeard, 0);
    EXPECT_FALSE(promptTaken);
  }
}

// Left to us: an ANSI caller's terminal (an xterm's telnet among them, which ignores a form
// feed) is cleared by home and erase; any other caller gets the form feed.
TEST_F(PrintLiteralTest, ClearScreenByHomeAndEraseForAnAnsiCallerElseAFormFeed) {
  const struct {
    float graphicsMode;
    std::string sent;
  } cases[] = {
      {1, "\x1b[0;37;40m\x1b[H\x1b[2J"}, {0, "\f"}, {2, "\f"},  // AVATAR's own clear screen
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.graphicsMode);
    callerSession.graphicsMode = c.graphicsMode;
    StartRemoteSession();
    EmitCodedText("old@CLS@new");
    EXPECT_EQ(CallerReceived(), "old" + c.sent + "new");
    EXPECT_EQ(CallerScreen().substr(0, 4), "new\n");
  }
}

// Everything around the text is PrintText's: colour, padding to a column, the time check, the
// status line and the bell.
TEST_F(PrintLiteralTest, PadsChecksTheTimeRingsAndEndsLinesAsPrintTextDoes) {
  StartRemoteSession();
  callerSession.endMinute = SessionMinute() + 5;
  callerSession.pageBell = -1;
  callerSession.userName = "A\x1b[2JB";
  // The time warning is printed first, by the check inside this call, and must not use up the tab
  // column: the text still starts in column 31, on row 3.
  outputState.tabColumn = 31;
  PrintLiteral("\x1b[5m", 1, 2, 12);
  const std::string sent = CallerReceived();
  EXPECT_NE(sent.find("You have 5 minutes remaining."), std::string::npos);
  // The 30 blanks lead to column 31, where the escape byte becomes one more blank. The bell goes
  // out after the text and before the two line ends.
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
    // Bytes from 0x80 up are glyphs of the PC character set and have to pass unchanged; control
    // bytes are those below 0x20 and 0x7F.
    const bool control = byte < 0x20 || byte == 0x7F;
    EXPECT_EQ(literal[size_t(byte)], control ? ' ' : char(byte)) << byte;
  }
}

// The quick test a row takes against the plain one: every byte at every place of texts up to
// three words long, among glyphs low and high.
TEST(LiteralTextTest, PrintableAsIsAnswersAsTheBlankingWould) {
  EXPECT_TRUE(PrintableAsIs(""));
  // The fillers put low and high bytes next to the tested one, so an answer that is wrong because
  // of a neighbouring byte would be noticed. Lengths up to 24 include those that do not fill whole
  // words.
  for (const char filler : {'A', ' ', '\x80', '\xFF'}) {
    for (size_t length = 1; length <= 24; ++length) {
      for (size_t at = 0; at < length; ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string text(length, filler);
          text[at] = char(byte);
          ASSERT_EQ(PrintableAsIs(text), LiteralText(text) == text)
              << "byte " << byte << " at " << at << " of " << length;
        }
      }
    }
  }
}

}  // namespace

namespace {

// The hardware cursor is moved once per write to a window: the count tells one print of a row
// from one print per field.
InterruptHandler videoService = nullptr;
// Set to 0 before each measured print, as both ways of printing a row share it.
int cursorMoves = 0;

// The function number is in the high byte of AX. Every call goes on to the saved handler, so the
// screen works as usual while being counted; videoService must therefore be set before this
// handler is installed.
void CountingVideoService(Registers& regs) {
  if (regs.ax >> 8 == videoSetCursor) ++cursorMoves;
  CallHandler(videoService, regs);
}

using PrintRowTest = InputTest;

// A row printed as one text must leave both screens exactly as its fields printed one by one
// do: the caller's bytes, every cell with its colour, the cursor, the status line.
TEST_F(PrintRowTest, OnePrintShowsWhatTheFieldsOneByOneShow) {
  struct Case {
    const char* name;
    int startColumn;
    bool wordWrap;
    std::vector<RowField> fields;
    bool oneText;  // expected to go as one print
  };
  // The fields view these texts.
  const std::string user(25, 'U'), wide(40, 'W'), wideInfo = " - " + wide;
  const std::string info24(24, 'I'), info25(25, 'I');
  const Case cases[] = {
      {"a node in a door",
       1,
       false,
       {{3, "12"}, {7, "In a door", true}, {31, "CALLER 12"}, {0, " - LORD"}},
       true},
      {"inactive", 1, false, {{3, "5", true}, {7, "(Inactive Node)", true}}, true},
      {"cursor past the first column", 10, false, {{3, "7"}, {7, "Reading"}}, true},
      {"a field beyond its room", 1, false, {{3, "1"}, {7, wide}, {31, "CALLER"}}, true},
      {"up to the column before the edge", 1, false, {{3, "1"}, {31, user}, {0, info24}}, true},
      {"onto the last column", 1, false, {{3, "1"}, {31, user}, {0, info25}}, false},
      {"past the edge, word wrap", 1, true, {{3, "1"}, {31, user}, {0, wideInfo}}, false},
      {"past the edge", 1, false, {{3, "1"}, {31, user}, {0, wideInfo}}, false},
      {"outside text with codes and control bytes",
       1,
       false,
       {{3, "9"}, {7, "@USER@ @CLS@"}, {31, "A\x1b[2JB\t\a"}},
       true},
      {"a colour code", 1, false, {{3, "2"}, {7, "@X0CRed@X0E here", true}, {31, "X"}}, false},
      {"a macro", 1, false, {{3, "2"}, {7, "Hi @USER@", true}, {31, "X"}}, false},
      {"a control byte in a coded field",
       1,
       false,
       {{3, "2"}, {7, "a\tb", true}, {31, "X"}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shown[2];
    int moves[2];
    for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
      SetUp();
      StartRemoteSession();
      callerSession.userName = "VIEWER";
      int16_t status;
      SetWordWrap(CallerWindow, c.wordWrap ? 1 : 0, status);
      SetLocalCursor(1, c.startColumn);
      PrintText("", 0, 0, 14);  // the status line drawn, the colour sent
      videoService = GetVector(biosVideoInterrupt);
      SetVector(biosVideoInterrupt, CountingVideoService);
      cursorMoves = 0;
      if (oneByOne) PrintRowFieldByField(c.fields, 14);
      else PrintRow(c.fields, 14);
      moves[oneByOne] = cursorMoves;
      SetVector(biosVideoInterrupt, videoService);
      NewLines(1);
      shown[oneByOne] = CallerReceived() + "\n";
      for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
          shown[oneByOne] += {char(Cell(row, column).character), char(Cell(row, column).attribute)};
      int row, column;
      CallerCursor(row, column);
      shown[oneByOne] += std::to_string(row) + "," + std::to_string(column);
    }
    EXPECT_EQ(shown[0], shown[1]);
    if (c.oneText) EXPECT_LT(moves[0], moves[1]) << "one print for the whole row";
    else EXPECT_EQ(moves[0], moves[1]) << "field by field";
  }
}

}  // namespace

}  // namespace quillon
