// The line reader over files of 1, 8 and 64 MB, with no line end at all and with lines of 80
// characters: the time per MB stays the same at every size when each byte is looked at once.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/text_file.h"
#include "platform/pc/board.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

constexpr size_t megabyte = size_t{1} << 20;

std::string Text(size_t bytes, bool lineEnds) {
  std::string text(bytes, 'x');
  if (lineEnds) {
    for (size_t end = 80; end + 1 < bytes; end += 82) text.replace(end, 2, "\r\n");
  }
  return text;
}

void BM_ReadLines(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * megabyte;
  const bool lineEnds = state.range(1) != 0;
  TempDosDrive drive("quillon-bench");
  drive.Write("BIG.TXT", Text(bytes, lineEnds));
  ResetMachine();
  InstallDos("", {{'C', drive.Path().string()}});
  size_t lines = 0;
  size_t longest = 0;
  for (auto _ : state) {
    TextFile file;
    if (OpenText(file, "C:\\BIG.TXT", TextMode::input, shareDenyNone) != dosOk) {
      state.SkipWithError("cannot open");
      return;
    }
    std::string line;
    lines = 0;
    while (ReadTextLine(file, line)) {
      ++lines;
      longest = std::max(longest, line.size());
    }
    CloseText(file);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
  // Seconds per MB read.
  state.counters["per_MB"] = benchmark::Counter(
      double(bytes) / double(megabyte),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["lines"] = double(lines);
  state.counters["longest_kept"] = double(longest);
}
BENCHMARK(BM_ReadLines)
    ->ArgNames({"MB", "line_ends"})
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quillon
