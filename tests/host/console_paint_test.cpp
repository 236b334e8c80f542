/*
 * Checks the console painter by running its output through a small terminal model and comparing
 * the result with the frame. The fixture holds one frame, one painter and one terminal; a test
 * edits the frame, and Paint sends the painter's bytes to the model. Since the painter sends just
 * differences, the model must receive all of its output or the two drift apart. Some tests also
 * pin the exact bytes to keep updates short, and the last two check colours and glyphs without a
 * terminal.
 */
#include "platform/host/console/console_paint.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/host/console/cp437.h"

namespace {

// A terminal as far as the painter relies on one: CUP, CUF, CUB, CR, LF, ED 2, SGR colours and
// blink, DECTCEM, UTF-8 glyphs, and the pending wrap after the last column.
struct ModelCell {
  char32_t glyph = ' ';
  int foreground = -1, background = -1;  // SGR codes; -1 the terminal's default
  bool blink = false;
};

struct ModelTerminal {
  // More rows than the page has, so the cursor can be left on the line below the frame.
  static constexpr int rows = 30, columns = textColumns;
  ModelCell cells[rows][columns];
  int row = 0, column = 0;
  // Set after a glyph lands in the last column: the cursor stays there, and the next glyph moves
  // to the following row first.
  bool wrapPending = false;
  bool cursorVisible = true;
  int foreground = -1, background = -1;
  bool blink = false;

  void Feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      uint8_t byte = uint8_t(bytes[at]);
      if (byte == 0x1B) {
        ASSERT_LT(at + 1, bytes.size());
        ASSERT_EQ(bytes[at + 1], '[');
        at = Csi(bytes, at + 2);
      } else if (byte == '\r') {
        column = 0, wrapPending = false, ++at;
      } else if (byte == '\n') {
        // A line feed keeps the column, and the model does not scroll; reaching its bottom is a
        // failure.
        ASSERT_LT(row + 1, rows);
        ++row, wrapPending = false, ++at;
      } else {
        ASSERT_GE(byte, 0x20) << "control byte " << int(byte);
        at = Glyph(bytes, at);
      }
    }
  }

  // Reads one sequence from just after the bracket and returns the offset past its final byte. The
  // list starts with one zero, so a sequence without parameters reads as parameter 0.
  size_t Csi(std::string_view bytes, size_t at) {
    bool privateMode = at < bytes.size() && bytes[at] == '?';
    if (privateMode) ++at;
    std::vector<int> params{0};
    for (; at < bytes.size(); ++at) {
      char c = bytes[at];
      if (c >= '0' && c <= '9') {
        params.back() = params.back() * 10 + (c - '0');
      } else if (c == ';') {
        params.push_back(0);
      } else {
        break;
      }
    }
    EXPECT_LT(at, bytes.size()) << "cut-off sequence";
    char final = at < bytes.size() ? bytes[at] : 0;
    int first = params[0];
    // For positions and moves a missing or zero parameter means 1, so a bare H goes to the top
    // left corner.
    int count = first ? first : 1;
    if (privateMode) {
      EXPECT_EQ(first, 25);
      EXPECT_TRUE(final == 'h' || final == 'l');
      cursorVisible = final == 'h';
      return at + 1;
    }
    switch (final) {
      case 'H':
        row = count - 1;
        column = (params.size() > 1 && params[1] ? params[1] : 1) - 1;
        wrapPending = false;
        break;
      case 'C': column = std::min(column + count, columns - 1), wrapPending = false; break;
      case 'D': column = std::max(column - count, 0), wrapPending = false; break;
      case 'J':
        EXPECT_EQ(first, 2);
        // Clearing gives the cells default colours and leaves the cursor alone, which is why a
        // painter has to home it separately.
        for (auto& line : cells)
          for (auto& cell : line) cell = ModelCell{};
        break;
      case 'm':
        // Codes apply from left to right, so in 0;93;44 the reset comes first and does not undo
        // the colours.
        for (int code : params) {
          if (code == 0) foreground = -1, background = -1, blink = false;
          else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) foreground = code;
          else if (code >= 40 && code <= 47) background = code;
          else if (code == 5 || code == 25) blink = code == 5;
          else ADD_FAILURE() << "SGR " << code;
        }
        break;
      default: ADD_FAILURE() << "CSI " << final;
    }
    return at + 1;
  }

  size_t Glyph(std::string_view bytes, size_t at) {
    uint8_t lead = uint8_t(bytes[at]);
    // Handles one to three bytes, enough for the code page 437 glyphs. E2 96 88 yields 2, then
    // 0x96, then 0x2588, the full block.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t glyph = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (size_t i = 1; i < length; ++i) glyph = glyph << 6 | (uint8_t(bytes[at + i]) & 0x3F);
    if (wrapPending) {
      EXPECT_LT(row + 1, rows);
      column = 0, ++row, wrapPending = false;
    }
    cells[row][column] = {glyph, foreground, background, blink};
    if (column + 1 < columns) ++column;
    else wrapPending = true;
    return at + length;
  }
};

// Maps PC colour numbers to ANSI ones by swapping the lowest and highest of the three bits: PC
// blue is 1 and ANSI blue is 4.
constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Compares what can be seen. For attribute 0x1E the background is 1, expected as 44, and the
// foreground is 14, expected as 90 + 3 = 93.
void ExpectShows(const ModelTerminal& terminal, const ConsoleFrame& frame) {
  for (int row = 0; row < textRows; ++row)
    for (int column = 0; column < textColumns; ++column) {
      VideoCell cell = frame.cells[row][column];
      const ModelCell& shown = terminal.cells[row][column];
      bool blank = cell.character == ' ' || cell.character == 0 || cell.character == 0xFF;
      char32_t glyph = blank ? U' ' : Cp437Glyph(cell.character);
      int foreground = cell.attribute & 0x0F;
      int background = cell.attribute >> 4 & 0x07;
      ASSERT_EQ(shown.glyph, glyph) << "at " << row << "," << column;
      ASSERT_EQ(shown.background, 40 + ansiOrder[background]) << "at " << row << "," << column;
      // A blank shows neither its foreground nor its blink, so the painter is free to leave both
      // as they were.
      if (blank) continue;
      ASSERT_EQ(shown.foreground, (foreground & 8 ? 90 : 30) + ansiOrder[foreground & 7])
          << "at " << row << "," << column;
      ASSERT_EQ(shown.blink, (cell.attribute & 0x80) != 0) << "at " << row << "," << column;
    }
  bool onPage = frame.cursorRow < textRows && frame.cursorColumn < textColumns;
  EXPECT_EQ(terminal.cursorVisible, onPage);
  if (onPage) {
    EXPECT_EQ(terminal.row, frame.cursorRow);
    EXPECT_EQ(terminal.column, frame.cursorColumn);
    // A cursor in the last column must have been placed there by a move. If it merely rested there
    // after a glyph, the next glyph would land on the following row.
    EXPECT_FALSE(terminal.wrapPending);
  }
}

ConsoleFrame BlankFrame() {
  ConsoleFrame frame;
  for (auto& line : frame.cells)
    for (auto& cell : line) cell = {' ', 0x07};
  return frame;
}

class ConsolePaintTest : public testing::Test {
 protected:
  // The first paint sends a whole frame; doing it here means that the tests see differences alone.
  void SetUp() override { Paint(); }

  std::string Paint() {
    std::string out;
    PaintFrame(painter, frame, out);
    terminal.Feed(out);
    return out;
  }

  ConsoleFrame frame = BlankFrame();
  ConsolePainter painter;
  ModelTerminal terminal;
};

TEST_F(ConsolePaintTest, OneChangedCellSendsOnlyThatCell) {
  EXPECT_EQ(Paint(), "");
  frame.cells[5][10] = {'A', 0x1E};
  // Row 5, column 10 is 6;11 in the terminal's count from one. After the glyph the cursor goes
  // back to the frame's own position.
  EXPECT_EQ(Paint(), "\x1b[6;11H\x1b[93;44mA\x1b[H");
  frame.cells[5][10] = {0xDB, 0x1E};
  // The attribute is unchanged since the last glyph, so no colour sequence is sent.
  EXPECT_EQ(Paint(), "\x1b[6;11H\xe2\x96\x88\x1b[H");
  ExpectShows(terminal, frame);
}

TEST_F(ConsolePaintTest, OneCellFarFromTheCursorStaysShort) {
  frame.cursorRow = 12, frame.cursorColumn = 40;
  Paint();
  frame.cells[24][79] = {0xB2, 0xF9};  // every SGR part changes
  std::string out = Paint();
  EXPECT_LT(out.size(), 32u) << testing::PrintToString(out);
  ExpectShows(terminal, frame);
}

TEST_F(ConsolePaintTest, NearbyCellsUseShortMoves) {
  frame.cells[3][10] = {'x', 0x07};
  frame.cells[3][12] = {'y', 0x07};
  frame.cells[3][30] = {'z', 0x07};
  frame.cells[4][0] = {'w', 0x07};
  // After y the terminal cursor is at column 13, so reaching z at column 30 takes a move of 17.
  // Carriage return and line feed then reach the start of the next row.
  frame.cursorRow = 3, frame.cursorColumn = 11;
  // The unchanged blank between x and y is cheaper to write again than to step over.
  EXPECT_EQ(Paint(), "\x1b[4;11Hx y\x1b[17Cz\r\nw\x1b[4;12H");
  ExpectShows(terminal, frame);
}

TEST_F(ConsolePaintTest, LastColumnWrapsOntoTheNextRow) {
  frame.cells[2][79] = {'>', 0x07};
  frame.cells[3][0] = {'<', 0x07};
  frame.cells[24][79] = {'#', 0x70};
  std::string out = Paint();
  // The explicit return and line feed clear the pending wrap, so the move does not depend on the
  // terminal wrapping by itself.
  EXPECT_NE(out.find(">\r\n<"), std::string::npos) << testing::PrintToString(out);
  ExpectShows(terminal, frame);
}

TEST_F(ConsolePaintTest, CursorOffThePageIsHidden) {
  frame.cursorRow = 25;
  EXPECT_EQ(Paint(), "\x1b[?25l");
  frame.cursorRow = 7, frame.cursorColumn = 3;
  // The cursor is moved before it is shown, so it does not appear at its old place.
  EXPECT_EQ(Paint(), "\x1b[8;4H\x1b[?25h");
}

TEST_F(ConsolePaintTest, FirstFrameClearsAndDrawsEveryRow) {
  std::mt19937 random(7);
  for (auto& line : frame.cells)
    for (auto& cell : line) cell = {uint8_t(random()), uint8_t(random())};
  frame.cursorRow = 24, frame.cursorColumn = 79;
  ConsolePainter fresh;
  std::string out;
  PaintFrame(fresh, frame, out);
  EXPECT_TRUE(out.starts_with("\x1b[0m\x1b[H\x1b[2J")) << testing::PrintToString(out.substr(0, 20));
  ModelTerminal other;
  // The clear turns these marks into cells with background -1, which ExpectShows does not accept.
  // The painter therefore has to write each cell, blanks included.
  for (auto& line : other.cells)
    for (auto& cell : line) cell.glyph = U'?';
  other.Feed(out);
  ExpectShows(other, frame);
}

TEST_F(ConsolePaintTest, ReleaseLeavesTheFrameAndTheCursorBelowIt) {
  frame.cells[0][0] = {'Q', 0x9C};
  // Row 30 is off the page, so the cursor is hidden when the release starts and has to be made
  // visible again.
  frame.cursorRow = 30;
  Paint();
  std::string out;
  PaintRelease(painter, out);
  terminal.Feed(out);
  EXPECT_EQ(terminal.row, textRows);
  EXPECT_EQ(terminal.column, 0);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.foreground, -1);
  EXPECT_EQ(terminal.background, -1);
  EXPECT_FALSE(terminal.blink);
  EXPECT_EQ(terminal.cells[0][0].glyph, U'Q');
  // Taken again (after a shell), the terminal gets a whole frame.
  EXPECT_TRUE(Paint().starts_with("\x1b[0m\x1b[H\x1b[2J"));
  ExpectShows(terminal, frame);
}

TEST_F(ConsolePaintTest, RandomChangesKeepTheTerminalInStep) {
  std::mt19937 random(1);
  auto pick = [&random](int n) { return int(random() % unsigned(n)); };
  // Mixes the three kinds of blank with codes that are control characters in ASCII but have glyphs
  // in code page 437.
  const uint8_t characters[] = {' ', 0x00, 0xFF, 'a', 0x01, 0x7F, 0xB0, 0xDB, 0xC4, 0x0D};
  for (int round = 0; round < 400; ++round) {
    // About one round in four changes 200 cells, and the rest change none to five, to cover both
    // long runs and isolated cells.
    int changes = pick(4) == 0 ? 200 : pick(6);
    for (int i = 0; i < changes; ++i) {
      // A quarter of the changes fall in the last three columns, where wrapping matters.
      VideoCell& cell = frame.cells[pick(textRows)][pick(4) == 0 ? 79 - pick(3) : pick(textColumns)];
      if (pick(2)) cell.character = characters[pick(sizeof characters)];
      if (pick(2)) cell.attribute = uint8_t(random());
    }
    if (pick(3) == 0) {
      // Two of the possible rows lie below the page, so the cursor also gets hidden and shown
      // again.
      frame.cursorRow = pick(textRows + 2);
      frame.cursorColumn = pick(4) == 0 ? 79 : pick(textColumns);
    }
    // After a release the next Paint has to start over with a whole frame.
    if (pick(50) == 0) {
      std::string out;
      PaintRelease(painter, out);
      terminal.Feed(out);
    }
    SCOPED_TRACE(round);
    Paint();
    ExpectShows(terminal, frame);
    // A fatal assertion leaves just the helper it is in, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST(ConsoleAttributes, SgrForEachPartOfTheAttribute) {
  struct Case {
    // The attribute the terminal has now, or -1 if unknown. Unknown forces a reset and all parts;
    // otherwise just the changed parts are sent, so 0x07 to 0x17 gives the background alone.
    int current;
    uint8_t attribute;
    const char* sequence;
  };
  const Case cases[] = {
      {-1, 0x07, "\x1b[0;37;40m"},    {-1, 0x1E, "\x1b[0;93;44m"},
      {-1, 0x8F, "\x1b[0;97;40;5m"},  {-1, 0x08, "\x1b[0;90;40m"},
      {-1, 0x70, "\x1b[0;30;47m"},    {-1, 0x4C, "\x1b[0;91;41m"},
      {-1, 0x26, "\x1b[0;33;42m"},    {-1, 0x53, "\x1b[0;36;45m"},
      {0x07, 0x07, ""},               {0x07, 0x0F, "\x1b[97m"},
      {0x07, 0x17, "\x1b[44m"},       {0x07, 0x87, "\x1b[5m"},
      {0x87, 0x07, "\x1b[25m"},       {0x1E, 0xC1, "\x1b[34;41;5m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AttributeSequence(c.current, c.attribute), c.sequence)
        << c.current << " -> " << int(c.attribute);
}

TEST(ConsoleGlyphs, CodePage437AsUtf8) {
  struct Case {
    uint8_t character;
    const char* utf8;
  };
  // Codes such as 0x0D and 0x1B must come out as pictures, since as raw bytes they would steer the
  // terminal.
  const Case cases[] = {
      {0x01, "\xe2\x98\xba"}, {0x0D, "\xe2\x99\xaa"}, {0x1B, "\xe2\x86\x90"},
      {0x7F, "\xe2\x8c\x82"}, {0xB0, "\xe2\x96\x91"}, {0xDB, "\xe2\x96\x88"},
      {0x82, "\xc3\xa9"},     {'A', "A"},             {0x00, " "},
      {0xFF, " "},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCellGlyph(out, c.character);
    EXPECT_EQ(out, c.utf8) << int(c.character);
  }
}

}  // namespace
