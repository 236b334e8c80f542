// The sysop's status line: both rows, their columns and colours.
#include "remote/status_line.h"

#include <string>
#include <utility>
#include <vector>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/print_text.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "platform/pc/video_memory.h"
#include "screen/text_window.h"
#include "tests/output/output_fixture.h"

namespace quillon {

namespace {

using StatusLineTest = OutputTest;

// An 80-column row of blanks with each text placed at its 1-based column.
std::string Row(const std::vector<std::pair<int, std::string>>& texts) {
  // Each text overwrites as many blanks as it has characters, so the row stays 80 long only if the
  // text ends by column 80. One running past the edge would make the row longer, and it could then
  // never equal a screen row.
  std::string row(80, ' ');
  for (const auto& [column, text] : texts) row.replace(size_t(column - 1), text.size(), text);
  return row;
}

// Row and columns are 1-based and `to` is included, so {25, 73, 73, ...} checks a single cell.
struct Span {
  int row, from, to;
  uint8_t attribute;
};

// The cases fill this by position, and seven floats stand in a row: two values swapped there still
// compile and test something else. A switch is on at -1 and off at 0. An empty `spans` leaves the
// colours of that case unchecked.
struct StatusCase {
  const char* name;
  int32_t baudRate;
  float nodeNumber;
  bool fileSharing;
  float printerOn, pageBell, callerAlarm, graphicsMode, minutesLeft, exitToDos, sysopNext;
  std::string doorName;
  std::string row24, row25;
  std::vector<Span> spans;
};

// With " 1.0" behind it this is 23 characters. Centred in the 48 columns from 18 on, it gets 12
// blanks before it, hence column 30 in the expected rows.
const std::string title = "Quillon Monitor BBS";
// 17 characters with the leading blank, so it fills columns 1 to 17 and the title's field starts
// at 18.
const std::string tesseravane = " Tesseravane 4.0B";

// The long titles follow from the start at column 18. 49 characters end at 66, before the start
// time at 68. 54 end at 71, so 10:15 takes 72 to 76 and the clock no longer fits. 60 end at 77,
// which leaves room for neither time. 70 would end at 87, so 62 are shown, up to column 79. Column
// 80 keeps 0x07 because nothing is drawn there. Both strings above must stay defined before this
// array, which copies them during static initialisation.
const StatusCase statusCases[] = {
    {"networked caller at 2400, printer and bell on, ANSI",
     2400,
     3,
     true,
     -1,
     -1,
     0,
     1,
     25,
     0,
     0,
     title,
     Row({{1, "3  (2400) A CALLER"}, {40, "(PB)"}, {46, "(GR)"}, {62, "Timeleft :  25"}}),
     Row({{1, tesseravane}, {30, "Quillon Monitor BBS 1.0"}, {68, "10:15"}, {74, "10:20"}}),
     {{24, 1, 2, 0x4E},
      {24, 3, 79, 0x70},
      {24, 80, 80, 0x07},
      {25, 1, 17, 0x71},
      {25, 18, 79, 0x70},
      {25, 80, 80, 0x07}}},
    {"local caller without sharing, no switches, no graphics, exit to DOS",
     1,
     12,
     false,
     0,
     0,
     0,
     0,
     25,
     -1,
     0,
     title,
     Row({{1, "   (Local) A CALLER"}, {40, "()"}, {46, "(NGR)"}, {62, "Timeleft :  25"}}),
     Row({{1, tesseravane}, {30, "Quillon Monitor BBS 1.0"}, {68, "10:15X10:20"}}),
     {{24, 1, 79, 0x70}, {25, 72, 72, 0x70}, {25, 73, 73, 0x87}, {25, 74, 79, 0x70}}},
    {"two-digit node, AVATAR, alarm, both flags, a negative time",
     19200,
     12,
     true,
     0,
     0,
     -1,
     2,
     -2,
     -1,
     -1,
     title,
     Row({{1, "12 (19200) A CALLER"}, {40, "(A)"}, {46, "(AVT)"}, {62, "Timeleft : -2"}}),
     Row({{1, tesseravane}, {30, "Quillon Monitor BBS 1.0"}, {68, "10:15XN10:20"}}),
     {{24, 1, 2, 0x4E}, {25, 73, 74, 0x87}, {25, 75, 79, 0x70}}},
    // A title longer than its 48 characters is shown whole, without leading blanks: up to
    // 50 it ends before the start time's column; longer, it pushes the times on, each shown
    // whole before column 80 or not at all.
    {"a 49-character title",
     2400,
     3,
     false,
     0,
     0,
     0,
     1,
     25,
     0,
     0,
     std::string(45, 'T'),
     Row({{1, "   (2400) A CALLER"}, {40, "()"}, {46, "(GR)"}, {62, "Timeleft :  25"}}),
     Row({{1, tesseravane}, {18, std::string(45, 'T') + " 1.0"}, {68, "10:15"}, {74, "10:20"}}),
     {}},
    {"a 54-character title",
     2400,
     3,
     false,
     0,
     0,
     0,
     1,
     25,
     0,
     0,
     std::string(50, 'T'),
     Row({{1, "   (2400) A CALLER"}, {40, "()"}, {46, "(GR)"}, {62, "Timeleft :  25"}}),
     Row({{1, tesseravane}, {18, std::string(50, 'T') + " 1.0" + "10:15"}}),
     {{25, 72, 79, 0x70}, {25, 80, 80, 0x07}}},
    {"a 60-character title",
     2400,
     3,
     false,
     0,
     0,
     0,
     1,
     25,
     0,
     0,
     std::string(56, 'T'),
     Row({{1, "   (2400) A CALLER"}, {40, "()"}, {46, "(GR)"}, {62, "Timeleft :  25"}}),
     Row({{1, tesseravane}, {18, std::string(56, 'T') + " 1.0"}}),
     {{25, 18, 79, 0x70}, {25, 80, 80, 0x07}}},
    {"a 70-character title, cut before column 80",
     2400,
     3,
     false,
     0,
     0,
     0,
     1,
     25,
     0,
     0,
     std::string(66, 'T'),
     Row({{1, "   (2400) A CALLER"}, {40, "()"}, {46, "(GR)"}, {62, "Timeleft :  25"}}),
     Row({{1, tesseravane}, {18, std::string(62, 'T')}}),
     {{25, 18, 79, 0x70}, {25, 80, 80, 0x07}}},
};

TEST_F(StatusLineTest, BothRowsShowTheirFieldsAtTheirColumns) {
  for (const StatusCase& c : statusCases) {
    // Each case starts afresh, and every field that a case varies is set again below, so the order
    // of the cases doesn't matter.
    Restart();
    // 10:20:30, of which the row shows only hours and minutes.
    SetTimeOfDay(10 * 3600 + 20 * 60 + 30);
    callerSession.userName = "A CALLER";
    callerSession.startTime = "10:15";
    callerSession.baudRate = c.baudRate;
    callerSession.nodeNumber = c.nodeNumber;
    doorConfig.fileSharing = c.fileSharing;
    callerSession.printerOn = c.printerOn;
    callerSession.pageBell = c.pageBell;
    callerSession.callerAlarm = c.callerAlarm;
    callerSession.graphicsMode = c.graphicsMode;
    callerSession.minutesLeft = c.minutesLeft;
    callerSession.exitToDos = c.exitToDos;
    callerSession.sysopNext = c.sysopNext;
    doorConfig.doorName = c.doorName;
    doorConfig.doorVersion = "1.0";
    DrawStatusLine();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowText(24), c.row24);
    EXPECT_EQ(RowText(25), c.row25);
    // Only the listed spans are compared, so a case names just the colours that matter to it.
    for (const Span& span : c.spans)
      for (int column = span.from; column <= span.to; ++column)
        EXPECT_EQ(Cell(span.row, column).attribute, span.attribute)
            << "row " << span.row << " column " << column;
  }
}

// A name or time left longer than its field is cut before the next field's column, so every
// field keeps its column (and column 80 stays unwritten).
TEST_F(StatusLineTest, LongValuesAreCutToTheirFields) {
  // `timeLeft` is the text before any cut; the expectation below shortens it to the field.
  struct Case {
    size_t nameLength;
    float minutesLeft;
    std::string timeLeft;
  };
  // The last time left makes a text of 20 characters, but columns 62 to 79 hold 18, so "Timeleft :
  // -123456" remains.
  const Case cases[] = {{25, 45, "Timeleft :  45"},
                        {42, 45, "Timeleft :  45"},
                        {60, -123456.7f, "Timeleft : -123456.7"}};
  // 62 different characters, enough for the longest name; since none repeats, a cut at the wrong
  // place or a shifted name shows up.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.nameLength);
    SetTimeOfDay(10 * 3600 + 20 * 60 + 30);
    callerSession.userName = alphabet.substr(0, c.nameLength);
    callerSession.startTime = "10:15";
    callerSession.baudRate = 38400;
    callerSession.nodeNumber = 2;
    doorConfig.fileSharing = true;
    callerSession.pageBell = -1;
    callerSession.graphicsMode = 1;
    callerSession.minutesLeft = c.minutesLeft;
    doorConfig.doorName = title;
    doorConfig.doorVersion = "1.0";
    DrawStatusLine();
    // Baud rate and name share columns 3 to 39, which is 37 characters. " (38400) " takes 9 of
    // them and leaves 28 for the name: 25 letters fit whole, 42 and 60 are cut to 28.
    const std::string name = (" (38400) " + callerSession.userName).substr(0, 37);
    EXPECT_EQ(RowText(24),
              Row({{1, "2 " + name}, {40, "(B)"}, {46, "(GR)"}, {62, c.timeLeft.substr(0, 18)}}));
    // An overlong value in row 24 must not spill into the row below.
    EXPECT_EQ(
        RowText(25),
        Row({{1, tesseravane}, {30, "Quillon Monitor BBS 1.0"}, {68, "10:15"}, {74, "10:20"}}));
    EXPECT_EQ(Cell(24, 80).attribute, 0x07);
  }
}

// The name runs up to column 39, right before the switches: at 115200 bit/s it starts at
// column 13, so 27 letters show whole and only a 28th, which would take column 40, is cut.
TEST_F(StatusLineTest, ANameEndingAtColumn39KeepsItsLastLetter) {
  struct Case {
    std::string name;
    std::string shown;  // from column 13
  };
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // 26, 27 and 28 letters: one short of the field, exactly filling it, and one too many. The first
  // is padded with a blank because `shown` is compared over all 27 columns.
  const Case cases[] = {
      {alphabet, alphabet + " "},
      {alphabet + "a", alphabet + "a"},
      {alphabet + "ab", alphabet + "a"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name.size());
    callerSession.userName = c.name;
    callerSession.baudRate = 115200;
    callerSession.pageBell = -1;
    DrawStatusLine();
    // The ten characters of columns 3 to 12; the node's columns 1 and 2 are left out of the
    // comparison.
    EXPECT_EQ(RowText(24).substr(2, 10), " (115200) ");
    EXPECT_EQ(RowText(24).substr(12, 27), c.shown);
    // The switches start at column 40 whatever the length of the name.
    EXPECT_EQ(RowText(24).substr(39, 3), "(B)");
  }
}

TEST_F(StatusLineTest, TheCallerWindowGetsItsCursorBackAndStaysCurrent) {
  PrintText("Hello", 0, 0, 14);
  // Away from where the text ended, so a cursor put back to any other place is noticed.
  SetLocalCursor(7, 12);
  outputState.currentWindow = CallerWindow;
  DrawStatusLine();
  EXPECT_EQ(outputState.currentWindow, CallerWindow);
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 12);
  // 0x0E is the colour 14 that PrintText was given, not one of the status line's own.
  EXPECT_EQ(textWindows[0].attribute, 0x0E) << "the caller window keeps its colour";
}

// A status line left out because nothing it shows changed must look exactly as one drawn
// anew; after each change the result is compared with a whole drawing.
TEST_F(StatusLineTest, ADrawingLeftOutLooksAsOneDrawnAnew) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas capture nothing and can change only global state.
    void (*change)();
  };
  // The list mixes changes that alter the shown text, changes that leave it alike (10:20:30 to
  // 10:20:50), and changes to cells, colour or cursor made outside the drawing. The test doesn't
  // ask whether a drawing was left out, only that the result is the same.
  const Case cases[] = {
      {"nothing", [] {}},
      {"the clock's minute", [] { SetTimeOfDay(10 * 3600 + 21 * 60 + 30); }},
      {"the clock's seconds only", [] { SetTimeOfDay(10 * 3600 + 20 * 60 + 50); }},
      {"minutes left", [] { callerSession.minutesLeft = 24; }},
      {"a switch", [] { callerSession.printerOn = -1; }},
      {"exit to DOS", [] { callerSession.exitToDos = -1; }},
      {"the caller", [] { callerSession.userName = "ANOTHER"; }},
      {"a cell of the status window written",
       [] {
         // Row and column count from 0 here: row 23 is the status line's row 24.
         WriteVideoCell(0, 23, 5, {'#', 0x1F});
       }},
      {"the status window's colour",
       [] {
         int16_t status;
         SetWindowAttribute(StatusWindow, 0x1F, status);
       }},
      {"the local cursor hidden", [] { HideLocalCursor(); }},
      {"the hardware cursor moved off the caller window's cursor",
       [] {
         // Moves the cursor through the BIOS, past the window functions, to row 10, column 40,
         // both counted from 0.
         Registers regs;
         regs.ax = Word(videoSetCursor, 0);
         regs.bx = 0;
         regs.dx = Word(10, 40);
         Interrupt(biosVideoInterrupt, regs);
       }},
      {"the status window current, its cursor moved",
       [] {
         outputState.currentWindow = StatusWindow;
         SetLocalCursor(1, 5);
       }},
  };
  // Character and attribute of each cell, so a difference in colour alone is found too.
  auto rows = [] {
    std::string cells;
    for (int row = 24; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        cells += {char(Cell(row, column).character), char(Cell(row, column).attribute)};
    return cells;
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    SetTimeOfDay(10 * 3600 + 20 * 60 + 30);
    // The session clock must run before SessionMinute is read for the end time.
    StartSessionClock();
    callerSession.endMinute = SessionMinute() + 100;
    callerSession.userName = "A CALLER";
    callerSession.minutesLeft = 25;
    PrintText("Hello", 0, 0, 14);
    // The first drawing gives the second one something to compare with; without it the second
    // could not be left out.
    DrawStatusLine();
    c.change();
    DrawStatusLine();
    EXPECT_TRUE(LocalCursorOnCallerWindow());
    const std::string drawnAfterChange = rows();
    // Copied now, since the comparison drawing below works on the same window.
    const TextWindow statusAfterChange = textWindows[1];
    int row, column;
    CallerCursor(row, column);

    // A cell the drawing writes, changed: the next drawing is a whole one.
    WriteVideoCell(0, 23, 0, {'#', 0x00});
    // Window, current window and cursor go back to what they were after the change, so that the
    // two drawings differ only in the spoiled cell that forces the second.
    textWindows[1] = statusAfterChange;
    outputState.currentWindow = CallerWindow;
    SetLocalCursor(row, column);
    DrawStatusLine();
    EXPECT_EQ(drawnAfterChange, rows());
    // The window's own state must agree as well as the cells, or later output to it could differ.
    EXPECT_TRUE(statusAfterChange == textWindows[1]);
    EXPECT_EQ(outputState.currentWindow, CallerWindow);
  }
}

TEST_F(StatusLineTest, PadToColumnStopsShortOfTheColumn) {
  struct Case {
    int from, to, cursorAfter;
  };
  // From 5 to 10 blanks fill columns 5 to 9 and the cursor ends on 10. Starting at the column or
  // beyond it, nothing is written and the cursor doesn't move back.
  const Case cases[] = {{5, 10, 10}, {10, 10, 10}, {12, 10, 12}};
  for (const Case& c : cases) {
    Restart();
    PrintText(std::string(20, 'x'), 0, 0, 14);
    SetLocalCursor(1, c.from);
    // Black on light grey, attribute 0x70, tells the padding from the x's, which are 0x0E.
    SetLocalColour(0, 7);
    PadToColumn(c.to);
    int row, column;
    CallerCursor(row, column);
    SCOPED_TRACE(c.from);
    EXPECT_EQ(column, c.cursorAfter);
    for (int x = 1; x <= 20; ++x) {
      // Half open: the target column itself keeps its x. For 10 to 10 and 12 to 10 no column
      // qualifies, so the whole row must be untouched.
      bool padded = x >= c.from && x < c.to;
      EXPECT_EQ(Cell(1, x).character, padded ? ' ' : 'x') << x;
      EXPECT_EQ(Cell(1, x).attribute, padded ? 0x70 : 0x0E) << x;
    }
  }
}

}  // namespace

}  // namespace quillon
