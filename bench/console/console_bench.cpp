// What the sysop console sends to an 80 x 25 xterm-256color, through its terminfo entry: a
// whole frame, and the frames that follow a small change. "bytes" is per frame; the goal for a
// one-cell change is under 32.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "platform/host/console/console_paint.h"

namespace quillon {

namespace {

TerminalCaps caps;

const TerminalCaps& Xterm() {
  static const bool loaded = [] {
    std::string problem;
    if (!LoadTerminalCaps("xterm-256color", caps, problem)) {
      std::fprintf(stderr, "console_bench: %s\n", problem.c_str());
      std::exit(1);
    }
    return true;
  }();
  static_cast<void>(loaded);
  return caps;
}

const ConsoleCharset utf8 = Utf8Charset();

// One frame of the whole page on a terminal of its size.
void Paint(ConsolePainter& painter, const ConsoleFrame& frame, std::string& out) {
  static const ConsoleView view = MakeConsoleView(textRows, textColumns);
  static ConsoleScreen screen;
  ComposeScreen(view, frame, screen);
  PaintScreen(painter, Xterm(), utf8, screen, out);
}

// A door's screen: lines of text in a few colours over a blue status line at the bottom.
ConsoleFrame DoorScreen() {
  ConsoleFrame frame;
  const char* line = "Node 1  Sysop       Checking whose online         (Local)";
  for (int row = 0; row < textRows; ++row)
    for (int column = 0; column < textColumns; ++column) {
      size_t at = size_t(column);
      uint8_t character =
          row < 23 && row % 2 == 0 && at < std::strlen(line) ? uint8_t(line[at]) : ' ';
      uint8_t attribute = row >= 23 ? 0x1F : column < 8 ? 0x0E : 0x0B;
      frame.cells[row][column] = {character, attribute};
    }
  frame.cursorRow = 22;
  frame.cursorColumn = 0;
  return frame;
}

// Every cell a different glyph and colour: the most a whole frame can cost.
ConsoleFrame NoiseScreen() {
  ConsoleFrame frame;
  std::mt19937 random(5);
  for (auto& line : frame.cells)
    for (auto& cell : line) cell = {uint8_t(random()), uint8_t(random())};
  return frame;
}

void Report(benchmark::State& state, size_t bytes) {
  state.counters["bytes"] = benchmark::Counter(double(bytes), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(int64_t(bytes));
}

void BM_WholeFrame(benchmark::State& state, ConsoleFrame (*make)()) {
  ConsoleFrame frame = make();
  size_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    ConsolePainter painter;
    out.clear();
    Paint(painter, frame, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}
BENCHMARK_CAPTURE(BM_WholeFrame, door_screen, DoorScreen);
BENCHMARK_CAPTURE(BM_WholeFrame, every_cell_different, NoiseScreen);

// One cell changes in every frame, away from the cursor; `farthest` puts it in the corner
// opposite the cursor with glyph, colours and blink all different from its neighbour's.
void BM_OneCellChange(benchmark::State& state) {
  bool farthest = state.range(0) != 0;
  ConsoleFrame frame = DoorScreen();
  ConsolePainter painter;
  std::string out;
  Paint(painter, frame, out);
  int row = farthest ? 24 : 12, column = farthest ? 79 : 40;
  VideoCell cells[2] = {{'A', 0x0B}, farthest ? VideoCell{0xB2, 0xF9} : VideoCell{'B', 0x0B}};
  if (farthest) frame.cursorRow = frame.cursorColumn = 0;
  size_t bytes = 0;
  int flip = 0;
  for (auto _ : state) {
    frame.cells[row][column] = cells[flip ^= 1];
    out.clear();
    Paint(painter, frame, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}
BENCHMARK(BM_OneCellChange)->ArgName("farthest")->Arg(0)->Arg(1);

// A status line redrawn with a new clock: five digits change in one row.
void BM_ClockTick(benchmark::State& state) {
  ConsoleFrame frame = DoorScreen();
  ConsolePainter painter;
  std::string out;
  Paint(painter, frame, out);
  size_t bytes = 0;
  int second = 0;
  for (auto _ : state) {
    ++second;
    const char digits[] = {char('0' + second / 600 % 6), char('0' + second / 60 % 10), ':',
                           char('0' + second / 10 % 6), char('0' + second % 10)};
    for (int i = 0; i < 5; ++i) frame.cells[24][70 + i] = {uint8_t(digits[i]), 0x1F};
    out.clear();
    Paint(painter, frame, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}
BENCHMARK(BM_ClockTick);

// Nothing changed: what every give-up of the time slice costs at most 50 times a second.
void BM_UnchangedFrame(benchmark::State& state) {
  ConsoleFrame frame = DoorScreen();
  ConsolePainter painter;
  std::string out;
  Paint(painter, frame, out);
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    Paint(painter, frame, out);
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, bytes);
}
BENCHMARK(BM_UnchangedFrame);

}  // namespace

}  // namespace quillon
