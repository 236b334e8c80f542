/*
 * Plays the console painter's output into a small model of a terminal and checks that the model
 * then shows what the composed screen asks for. A test edits a ConsoleFrame, Compose turns it into
 * a ConsoleScreen through the view, PaintScreen appends bytes to a string, and ModelTerminal::Feed
 * acts on them; ExpectShows then compares the cells with looks worked out from the attributes and
 * the terminal's caps. Painter and model carry state from frame to frame, so the bytes must reach
 * the same model in the order they were made. Other tests pin the exact bytes, to keep updates
 * short as well as correct.
 */
#include "platform/host/console/console_paint.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "platform/pc/cp437.h"

namespace quillon {

namespace {

// A terminal as far as the painter relies on one: CUP, CUF, CUB, BS, CR, LF, ED, EL, SGR
// (colours, bold, blink, reverse), DECTCEM, DECAWM, charset designation, UTF-8 or ASCII
// glyphs, and the last column's wrap with or without xenl.
struct ModelCell {
  char32_t glyph = ' ';
  int foreground = -1, background = -1;  // SGR codes; -1 the terminal's default
  bool bold = false, blink = false, reverse = false;
};

// Takes forms of one to three bytes, and the whole sequence must lie within `bytes`. E2 96 88, for
// one, gives 2, then 0x96, then 0x2588.
char32_t DecodeGlyph(std::string_view bytes, size_t at, size_t& length) {
  uint8_t lead = uint8_t(bytes[at]);
  length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
  char32_t glyph = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
  for (size_t i = 1; i < length; ++i) glyph = glyph << 6 | (uint8_t(bytes[at + i]) & 0x3F);
  return glyph;
}

struct ModelTerminal {
  int rows, columns;
  bool eatsNewline = true;
  std::vector<std::vector<ModelCell>> cells;
  int row = 0, column = 0;
  // Set when a glyph has filled the last column and the cursor waits there: the next glyph wraps
  // first, while a cursor move, CR, BS or LF drops the wait.
  bool wrapPending = false;
  bool cursorVisible = true;
  bool autoWrap = true;
  // Counts lines lost off the top. A scroll shifts the cells away from where the painter believes
  // they are, so the tests want 0 here.
  int scrolls = 0;
  ModelCell pen;
  bool backColourErase = false;  // erasing fills with the pen's background, as xterm does

  ModelTerminal(int height, int width, char32_t fill = ' ', bool fillsWithPen = false)
      : rows(height),
        columns(width),
        cells(size_t(height), std::vector<ModelCell>(size_t(width))),
        backColourErase(fillsWithPen) {
    for (auto& line : cells)
      for (auto& cell : line) cell.glyph = fill;
  }

  // Keeps the column, as a bare LF does; a caller that wants the start of the line sets it itself.
  // On the bottom row the top line is dropped and a default one added below.
  void LineFeed() {
    wrapPending = false;
    if (row + 1 < rows) {
      ++row;
      return;
    }
    ++scrolls;
    cells.erase(cells.begin());
    cells.emplace_back(size_t(columns));
  }

  // Stops the test at a control byte or escape the model does not know, so the painter cannot send
  // something new unnoticed. ASSERT works here because the function returns void; Csi, which
  // returns a position, has to use EXPECT and ADD_FAILURE.
  void Feed(std::string_view bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      uint8_t byte = uint8_t(bytes[at]);
      if (byte == 0x1B) {
        ASSERT_LT(at + 1, bytes.size());
        if (bytes[at + 1] == '(') {
          at += 3;  // a G0 charset designation
        } else {
          ASSERT_EQ(bytes[at + 1], '[') << "ESC " << testing::PrintToString(bytes.substr(at, 8));
          at = Csi(bytes, at + 2);
        }
      } else if (byte == '\r') {
        column = 0, wrapPending = false, ++at;
      } else if (byte == '\n') {
        LineFeed(), ++at;
      } else if (byte == '\b') {
        column = std::max(column - 1, 0), wrapPending = false, ++at;
      } else if (byte == 0x0F) {
        ++at;  // SI: the G0 charset, which is in use anyway
      } else {
        ASSERT_GE(byte, 0x20) << "control byte " << int(byte);
        at = Glyph(bytes, at);
      }
    }
  }

  // Without back colour erase the background stays -1, which Looks does not take for a painted
  // black (40). A painter that relied on a clear to colour its blanks would therefore fail on such
  // a terminal.
  ModelCell Erased() const {
    ModelCell cell;
    if (backColourErase) cell.background = pen.background;
    return cell;
  }

  // Mode 12 is accepted without effect on the model; any mode besides 7, 12 and 25 fails the test.
  void PrivateMode(int first, char final) {
    EXPECT_TRUE(final == 'h' || final == 'l' || final == 'c');
    if (final == 'c') return;  // the Linux console's cursor shape
    if (first == 25) cursorVisible = final == 'h';
    else if (first == 7) autoWrap = final == 'h';
    else EXPECT_EQ(first, 12) << "private mode";
  }

  // One code of an SGR sequence.
  void Rendition(int code) {
    // An SGR without parameters arrives here as code 0 too, since Csi starts its list with one
    // zero.
    if (code == 0) pen = ModelCell{};
    else if (code == 1) pen.bold = true;
    else if (code == 25) pen.blink = false;
    else if (code == 5) pen.blink = true;
    else if (code == 7) pen.reverse = true;
    else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) pen.foreground = code;
    else if (code >= 40 && code <= 47) pen.background = code;
    else ADD_FAILURE() << "SGR " << code;
  }

  // Takes the position just after "ESC [" and returns the one after the final byte. Parameters
  // left out read as 0, which `count` turns into 1: "4;11H" goes to row 3, column 10 counted from
  // zero, and a bare "H" to 0,0.
  size_t Csi(std::string_view bytes, size_t at) {
    bool privateMode = at < bytes.size() && bytes[at] == '?';
    if (privateMode) ++at;
    std::vector<int> params{0};
    for (; at < bytes.size(); ++at) {
      char c = bytes[at];
      if (c >= '0' && c <= '9') params.back() = params.back() * 10 + (c - '0');
      else if (c == ';') params.push_back(0);
      else break;
    }
    EXPECT_LT(at, bytes.size()) << "cut-off sequence";
    // A cut-off sequence ends as '\0', which no case knows; the position returned is then past the
    // end and stops Feed's loop.
    char final = at < bytes.size() ? bytes[at] : '\0';
    int first = params[0];
    int count = first ? first : 1;
    if (privateMode) {
      PrivateMode(first, final);
      return at + 1;
    }
    switch (final) {
      case 'H':
        row = count - 1;
        column = (params.size() > 1 && params[1] ? params[1] : 1) - 1;
        EXPECT_LT(row, rows);
        EXPECT_LT(column, columns);
        wrapPending = false;
        break;
      case 'C': column = std::min(column + count, columns - 1), wrapPending = false; break;
      case 'D': column = std::max(column - count, 0), wrapPending = false; break;
      case 'J':
        // Both accepted forms clear the whole screen, ED 0 only because it is sent from the home
        // position. The loop below can thus erase everything for either.
        EXPECT_TRUE(first == 2 || (first == 0 && row == 0 && column == 0)) << "ED " << first;
        for (auto& line : cells)
          for (auto& cell : line) cell = Erased();
        break;
      case 'K':
        for (int c = column; c < columns; ++c) cells[size_t(row)][size_t(c)] = Erased();
        break;
      case 'm':
        for (int code : params) Rendition(code);
        break;
      default: ADD_FAILURE() << "CSI " << final;
    }
    return at + 1;
  }

  size_t Glyph(std::string_view bytes, size_t at) {
    size_t length;
    char32_t glyph = DecodeGlyph(bytes, at, length);
    // The wrap put off by the previous glyph happens now, before this one is stored. On the bottom
    // row it scrolls.
    if (wrapPending) {
      column = 0;
      LineFeed();
    }
    ModelCell cell = pen;
    cell.glyph = glyph;
    cells[size_t(row)][size_t(column)] = cell;
    // On 80 columns this concerns a glyph stored in column 79. With xenl the cursor stays and the
    // wrap waits; without it the wrap comes at once; with the margins off the cursor stays and the
    // next glyph overwrites this one.
    if (column + 1 < columns) {
      ++column;
    } else if (autoWrap && eatsNewline) {
      wrapPending = true;
    } else if (autoWrap) {
      column = 0;
      LineFeed();
    }
    return at + length;
  }
};

// From the PC's colour number, where blue is 1 and red 4, to the ANSI one, where they change
// places: 1 becomes 4, 6 becomes 3. Attribute 0x1E thus gives background 44 and, with bright
// colours, foreground 33 + 60 = 93.
constexpr int ansiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Loads each entry once. The references handed out stay valid while other entries are added,
// because a std::map does not move its elements.
const TerminalCaps& Caps(const char* name) {
  static std::map<std::string, TerminalCaps> loaded;
  auto found = loaded.find(name);
  if (found != loaded.end()) return found->second;
  TerminalCaps& caps = loaded[name];
  std::string problem;
  EXPECT_TRUE(LoadTerminalCaps(name, caps, problem)) << problem;
  return caps;
}

bool Blank(uint8_t character) { return character == ' ' || character == 0 || character == 0xFF; }

// Weighs blue 1, red 3 and green 6, so the eight colours run from 0 to 10 with no two alike.
int Lightness(int colour) { return (colour & 1) + (colour & 4 ? 3 : 0) + (colour & 2 ? 6 : 0); }

// What a cell looks like on a terminal that draws as its entry offers: 16 colours, or 8 with
// bold for the bright ones, or bold and reverse video alone.
ModelCell Expected(const TerminalCaps& caps, const ConsoleCharset& charset, VideoCell cell) {
  std::string bytes;
  AppendCellGlyph(bytes, charset, cell.character);
  size_t length;
  ModelCell wanted;
  wanted.glyph = DecodeGlyph(bytes, 0, length);
  // Bit 7 of the attribute is blink, which leaves the background three bits and no bright colours.
  int foreground = cell.attribute & 0x0F;
  int background = cell.attribute >> 4 & 0x07;
  bool bright = foreground & 8;
  wanted.blink = cell.attribute & 0x80;
  if (caps.colour) {
    int dark = 30 + ansiOrder[foreground & 7];
    wanted.foreground = caps.brightColours && bright ? dark + 60 : dark;
    wanted.background = 40 + ansiOrder[background];
    wanted.bold = !caps.brightColours && bright;
  } else {
    // Without colour, a background lighter than the text becomes reverse video: 0x70 compares 10
    // with 0 and is reversed, 0x1F compares 1 with 10 and is not. Equal lightness stays
    // unreversed.
    wanted.reverse = Lightness(background) > Lightness(foreground & 7);
    wanted.bold = bright;
  }
  return wanted;
}

// A blank shows only its background.
bool Looks(const ModelCell& shown, const ModelCell& wanted, bool blank) {
  // Glyph, background and reverse count even for a blank. A space asked for in 0x0E may go out in
  // 0x07, but one in 0x1E may not, as its background differs.
  if (shown.glyph != wanted.glyph || shown.background != wanted.background ||
      shown.reverse != wanted.reverse)
    return false;
  return blank || (shown.foreground == wanted.foreground && shown.bold == wanted.bold &&
                   shown.blink == wanted.blink);
}

std::string Describe(const ModelCell& cell) {
  // The numbers are glyph, foreground, background, bold, blink and reverse; an 'A' in 0x1E on a
  // 16-colour terminal reads 65, 93, 44, 0, 0, 0.
  return testing::PrintToString(std::vector<int>{int(cell.glyph), cell.foreground, cell.background,
                                                 cell.bold, cell.blink, cell.reverse});
}

// A failed ASSERT leaves only this function, so a caller that loops has to ask HasFatalFailure
// itself.
void ExpectShows(const ModelTerminal& terminal, const TerminalCaps& caps,
                 const ConsoleCharset& charset, const ConsoleScreen& screen) {
  for (int row = 0; row < screen.rows; ++row)
    for (int column = 0; column < screen.columns; ++column) {
      VideoCell cell = screen.cells[row][column];
      const ModelCell& shown = terminal.cells[size_t(row)][size_t(column)];
      ModelCell wanted = Expected(caps, charset, cell);
      ASSERT_TRUE(Looks(shown, wanted, Blank(cell.character)))
          << "at " << row << "," << column << ": " << Describe(shown) << " wanted "
          << Describe(wanted);
    }
  // A terminal that cannot hide its cursor leaves it wherever the last glyph went.
  if (!caps.hideCursor.empty()) {
    EXPECT_EQ(terminal.cursorVisible, screen.cursorShown);
  }
  // The position counts only while the cursor shows. A wait for a wrap is refused because the
  // cursor then only seems to be placed: the next glyph would land a line further on.
  if (screen.cursorShown) {
    EXPECT_EQ(terminal.row, screen.cursorRow);
    EXPECT_EQ(terminal.column, screen.cursorColumn);
    EXPECT_FALSE(terminal.wrapPending);
  }
}

ConsoleFrame BlankFrame() {
  ConsoleFrame frame;
  for (auto& line : frame.cells)
    for (auto& cell : line) cell = {' ', 0x07};
  return frame;
}

// The view must be brought up to date with the cursor before the screen is composed from it. The
// caller keeps it, so one view serves all the frames of a terminal.
ConsoleScreen Compose(ConsoleView& view, const ConsoleFrame& frame) {
  ConsoleScreen screen;
  FollowCursor(view, frame);
  ComposeScreen(view, frame, screen);
  return screen;
}

// The painter on an 80 x 30 xterm, its frames composed for the whole page.
class ConsolePaintTest : public testing::Test {
 protected:
  // Gets the first, whole frame out of the way: what a test paints afterwards is only the
  // difference.
  void SetUp() override { Paint(); }

  std::string Paint() {
    std::string out;
    screen = Compose(view, frame);
    PaintScreen(painter, caps, charset, screen, out);
    terminal.Feed(out);
    return out;
  }

  const TerminalCaps& caps = Caps("xterm-256color");
  ConsoleCharset charset = Utf8Charset();
  ConsoleView view = MakeConsoleView(30, 80);
  ConsoleFrame frame = BlankFrame();
  ConsoleScreen screen;
  ConsolePainter painter;
  // Must be declared after `caps`, which its initializer reads; members are initialized in the
  // order of declaration.
  ModelTerminal terminal{30, 80, ' ', caps.backColourErase};
};

TEST_F(ConsolePaintTest, OneChangedCellSendsOnlyThatCell) {
  EXPECT_EQ(Paint(), "");
  frame.cells[5][10] = {'A', 0x1E};
  EXPECT_EQ(Paint(), "\x1b[6;11H\x1b[93;44mA\x1b[H");
  // Same attribute, new character: the colours are still set on the terminal, so no SGR goes out
  // again.
  frame.cells[5][10] = {0xDB, 0x1E};
  EXPECT_EQ(Paint(), "\x1b[6;11H\xe2\x96\x88\x1b[H");
  ExpectShows(terminal, caps, charset, screen);
}

TEST_F(ConsolePaintTest, OneCellFarFromTheCursorStaysShort) {
  frame.cursorRow = 12, frame.cursorColumn = 40;
  Paint();
  // Every part of the rendition changes, blink on and then off again.
  for (VideoCell cell : {VideoCell{0xB2, 0xF9}, VideoCell{'A', 0x0B}}) {
    frame.cells[24][79] = cell;
    std::string out = Paint();
    // With full cursor addresses the second frame takes 8 bytes to get there, 13 for a reset with
    // new colours, 1 for the glyph and 8 to go back: 30 in all.
    EXPECT_LT(out.size(), 32u) << testing::PrintToString(out);
    ExpectShows(terminal, caps, charset, screen);
  }
}

TEST_F(ConsolePaintTest, NearbyCellsUseShortMoves) {
  // After "x y" the cursor stands in column 13, so 17 to the right reaches z in column 30 with
  // fewer bytes than an absolute address. CR and LF then do for column 0 of the next row.
  frame.cells[3][10] = {'x', 0x07};
  frame.cells[3][12] = {'y', 0x07};
  frame.cells[3][30] = {'z', 0x07};
  frame.cells[4][0] = {'w', 0x07};
  frame.cursorRow = 3, frame.cursorColumn = 11;
  // The unchanged blank between x and y is cheaper to write again than to step over.
  EXPECT_EQ(Paint(), "\x1b[4;11Hx y\x1b[17Cz\r\nw\x1b[4;12H");
  ExpectShows(terminal, caps, charset, screen);
}

TEST_F(ConsolePaintTest, CursorOffThePageIsHidden) {
  // The page has rows 0 to 24, so 25 is the first row off it. On the way back the cursor is placed
  // before it is shown.
  frame.cursorRow = 25;
  EXPECT_EQ(Paint(), "\x1b[?25l");
  frame.cursorRow = 7, frame.cursorColumn = 3;
  EXPECT_EQ(Paint(), "\x1b[8;4H\x1b[?12l\x1b[?25h");
}

TEST_F(ConsolePaintTest, ReleaseLeavesTheFrameAndTheCursorBelowIt) {
  frame.cells[0][0] = {'Q', 0x9C};
  frame.cells[24][0] = {'S', 0x70};
  // Hides the cursor, so that the release has to bring it back.
  frame.cursorRow = 30;
  Paint();
  std::string out;
  PaintRelease(painter, caps, out);
  terminal.Feed(out);
  EXPECT_EQ(terminal.row, textRows);
  EXPECT_EQ(terminal.column, 0);
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.pen.foreground, -1);
  EXPECT_EQ(terminal.pen.background, -1);
  EXPECT_FALSE(terminal.pen.blink);
  EXPECT_EQ(terminal.cells[0][0].glyph, U'Q');
  EXPECT_EQ(terminal.cells[24][0].glyph, U'S');
  // Taken again (after a shell), the terminal gets a whole frame.
  // The blanks' colours go before the clear, which fills with them (xterm has bce).
  const std::string whole = Paint();
  EXPECT_TRUE(whole.starts_with("\x1b(B\x1b[m")) << whole;
  EXPECT_LT(whole.find("37;40m"), whole.find("\x1b[H\x1b[2J")) << whole;
  ExpectShows(terminal, caps, charset, screen);
}

// On a terminal of 25 rows or fewer the pinned rows go, and the prompt comes on the row after
// the last text above them, so that nothing scrolls away.
TEST(ConsoleRelease, PromptAfterTheLastTextOnShortTerminals) {
  struct Case {
    int rows, columns;
    int lastTextRow;  // on the page; -1: none
    // On 25 rows the last two are cleared, so text on row 10 gives 11 and text on row 22 gives 23.
    // On 20 rows 18 remain for the page above the pinned two; there the view has followed the
    // cursor to page row 22, which sits on terminal row 17, and the prompt comes on 18.
    int promptRow;    // on the terminal
  };
  const Case cases[] = {
      {30, 80, 10, 25}, {26, 100, 22, 25}, {25, 80, 10, 11}, {25, 80, 22, 23},
      {25, 80, -1, 0},  {24, 80, 10, 11},  {20, 60, 5, 6},   {20, 60, 22, 18},
  };
  const TerminalCaps& caps = Caps("xterm-256color");
  ConsoleCharset charset = Utf8Charset();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns << " text on " << c.lastTextRow);
    ConsoleFrame frame = BlankFrame();
    for (int column = 0; column < textColumns; ++column) {
      frame.cells[23][column] = {'s', 0x70};
      frame.cells[24][column] = {'t', 0x1F};
    }
    if (c.lastTextRow >= 0) frame.cells[c.lastTextRow][3] = {'x', 0x07};
    // The cursor goes with the text so that a short terminal's view includes that row; a page
    // without text has it on row 0.
    frame.cursorRow = std::max(c.lastTextRow, 0);
    ConsoleView view = MakeConsoleView(c.rows, c.columns);
    ConsoleScreen screen = Compose(view, frame);
    ConsolePainter painter;
    ModelTerminal terminal(c.rows, c.columns, ' ', caps.backColourErase);
    std::string out;
    PaintScreen(painter, caps, charset, screen, out);
    PaintRelease(painter, caps, out);
    terminal.Feed(out);
    EXPECT_EQ(terminal.scrolls, 0);
    EXPECT_EQ(terminal.row, c.promptRow);
    EXPECT_EQ(terminal.column, 0);
    bool cleared = c.rows <= textRows;
    // The first of the two pinned rows as the terminal has them: 23 on 25 rows or more, 18 on 20
    // rows.
    int pinned = std::min(c.rows, int(textRows)) - 2;
    EXPECT_EQ(terminal.cells[size_t(pinned)][1].glyph, cleared ? U' ' : U's');
    EXPECT_EQ(terminal.cells[size_t(pinned) + 1][1].glyph, cleared ? U' ' : U't');
  }
}

// Every terminal kind, charset and size: random pages and cursors, and the terminal always
// shows what the view of the page says.
TEST(ConsolePaint, RandomChangesKeepEveryTerminalInStep) {
  struct Size {
    int rows, columns;
  };
  const char* terminals[] = {"xterm-256color", "xterm", "linux", "vt100"};
  const Size sizes[] = {{25, 80}, {43, 132}, {24, 80}, {20, 60}};
  // The three blanks, codes that would be control bytes if sent as they are, and line and block
  // characters that need a substitute in ASCII.
  const uint8_t characters[] = {' ', 0x00, 0xFF, 'a', 0x01, 0x7F, 0xB0, 0xDB, 0xC4, 0x82};
  for (const char* name : terminals)
    for (bool utf8 : {true, false})
      for (Size size : sizes) {
        SCOPED_TRACE(testing::Message()
                     << name << (utf8 ? " UTF-8 " : " ASCII ") << size.rows << "x" << size.columns);
        const TerminalCaps& caps = Caps(name);
        ConsoleCharset charset = utf8 ? Utf8Charset() : AsciiCharset();
        ConsoleView view = MakeConsoleView(size.rows, size.columns);
        ConsoleFrame frame = BlankFrame();
        ConsolePainter painter;
        // Starts full of question marks, so a blank the painter assumed instead of sending shows
        // up as a wrong cell.
        ModelTerminal terminal(size.rows, size.columns, U'?', caps.backColourErase);
        // A fixed seed, and `%` instead of a library distribution, give the same run everywhere,
        // so a failing round can be repeated.
        std::mt19937 random(1);
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        for (int round = 0; round < 80; ++round) {
          // One round in four makes 200 changes, the others 0 to 5, to exercise both long runs and
          // lone cells.
          int changes = pick(4) == 0 ? 200 : pick(6);
          for (int i = 0; i < changes; ++i) {
            // A quarter of the changes go to columns 77 to 79, where wrapping matters.
            VideoCell& cell =
                frame.cells[pick(textRows)][pick(4) == 0 ? 79 - pick(3) : pick(textColumns)];
            // Character and attribute change independently, so a cell may get a new colour under
            // the same glyph, or the reverse.
            if (pick(2)) cell.character = characters[pick(sizeof characters)];
            if (pick(2)) cell.attribute = uint8_t(random());
          }
          if (pick(3) == 0) {
            // Rows 25 and 26 lie off the page and stand for a hidden cursor.
            frame.cursorRow = pick(textRows + 2);
            frame.cursorColumn = pick(4) == 0 ? 79 : pick(textColumns);
            frame.cursorShown = pick(8) != 0;
          }
          std::string out;
          // The release and the frame after it go out as one string, so the painter must start
          // afresh from whatever the release left.
          if (pick(50) == 0) PaintRelease(painter, caps, out);
          ConsoleScreen screen = Compose(view, frame);
          PaintScreen(painter, caps, charset, screen, out);
          terminal.Feed(out);
          SCOPED_TRACE(round);
          ASSERT_EQ(terminal.scrolls, 0);
          if (!utf8) {
            for (char byte : out) ASSERT_LT(uint8_t(byte), 0x80);
          }
          ExpectShows(terminal, caps, charset, screen);
          if (testing::Test::HasFatalFailure()) return;
        }
      }
}

// Without xenl a glyph in the last column of the bottom row scrolls the terminal: it goes out
// with the automatic margins off, or not at all.
TEST(ConsolePaint, BottomRightCornerNeverScrolls) {
  for (bool marginsOff : {true, false}) {
    SCOPED_TRACE(marginsOff ? "with rmam" : "without rmam");
    // A copy, because the changes below must not reach the entry that Caps shares between tests.
    TerminalCaps caps = Caps("xterm");
    caps.eatsNewline = false;
    if (!marginsOff) caps.autoMarginsOff = caps.autoMarginsOn = "";
    ConsoleCharset charset = Utf8Charset();
    ConsoleFrame frame = BlankFrame();
    // Fills the end of every row, so each line break is tried and not just the corner.
    for (int row = 0; row < textRows; ++row)
      for (int column = 76; column < textColumns; ++column) frame.cells[row][column] = {'#', 0x1E};
    frame.cursorRow = 3;
    ConsoleView view = MakeConsoleView(25, 80);
    ConsoleScreen screen = Compose(view, frame);
    ConsolePainter painter;
    ModelTerminal terminal(25, 80);
    // Model and caps have to agree on xenl, or the painter would be tested against a terminal it
    // was not told about.
    terminal.eatsNewline = false;
    std::string out;
    PaintScreen(painter, caps, charset, screen, out);
    terminal.Feed(out);
    EXPECT_EQ(terminal.scrolls, 0);
    // The margins must be on again after the corner, however it was handled.
    EXPECT_TRUE(terminal.autoWrap);
    EXPECT_EQ(terminal.cells[24][79].glyph, marginsOff ? U'#' : U' ');
    EXPECT_EQ(terminal.cells[24][78].glyph, U'#');
    EXPECT_EQ(terminal.cells[23][79].glyph, U'#');
    EXPECT_EQ(terminal.row, 3);
    EXPECT_EQ(terminal.column, 0);
  }
}

TEST(ConsoleAttributes, WhatEachTerminalIsSent) {
  struct Case {
    const char* terminal;
    // The attribute the terminal is set to already; -1 when that is unknown, which calls for a
    // reset before anything else.
    int current;
    uint8_t attribute;
    const char* sequence;
  };
  // Going to a new attribute sends only what changes, as 0x07 to 0x17 sends just 44. Taking away
  // blink, or bold on linux, goes through a reset, after which both colours are sent again. On
  // vt100 0x07 to 0x4E sends only bold, as the text is still lighter than its background.
  const Case cases[] = {
      {"xterm-256color", -1, 0x07, "\x1b(B\x1b[0;37;40m"},
      {"xterm-256color", -1, 0x8F, "\x1b(B\x1b[0;5;97;40m"},
      {"xterm-256color", 0x07, 0x07, ""},
      {"xterm-256color", 0x07, 0x0F, "\x1b[97m"},
      {"xterm-256color", 0x07, 0x17, "\x1b[44m"},
      {"xterm-256color", 0x07, 0x87, "\x1b[5m"},
      {"xterm-256color", 0x87, 0x07, "\x1b(B\x1b[0;37;40m"},
      {"xterm-256color", 0x1E, 0xC1, "\x1b[5;34;41m"},
      {"linux", -1, 0x4E, "\x1b[m\x0f\x1b[1;33;41m"},
      {"linux", 0x07, 0x0F, "\x1b[1m"},
      {"linux", 0x0F, 0x07, "\x1b[m\x0f\x1b[37;40m"},
      {"vt100", -1, 0x70, "\x1b[m\x0f\x1b[7m"},
      {"vt100", -1, 0x1F, "\x1b[m\x0f\x1b[1m"},
      {"vt100", 0x07, 0x8C, "\x1b[1;5m"},
      {"vt100", 0x07, 0x4E, "\x1b[1m"},
      {"vt100", 0x07, 0x1E, "\x1b[1m"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AttributeSequence(Caps(c.terminal), c.current, c.attribute), c.sequence)
        << c.terminal << " " << c.current << " -> " << int(c.attribute);
}

}  // namespace

}  // namespace quillon
