// What the serial driver delivers: bytes per second from WritePort to the far end of a
// socket pair, unpaced (goal: at least 1 MB/s) and paced at 115200 baud (goal: within 2% of
// 11,520 bytes/s), and the CPU an open, idle port costs while the door waits (goal: under 1%
// of one core).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "bench/serial/bench_line.h"
#include "platform/dos/dos.h"
#include "platform/pc/board.h"
#include "platform/pc/timer_tick.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int16_t baud115200 = -1152;
constexpr double pacedGoal = 11520;  // 115200 baud, ten bits a character

void Boot() {
  StartTimerTick();
  ResetMachine();
  InstallDos("", {});
  ResetSerialDriver();
}

bool OpenCom1() {
  int16_t result = 1;
  OpenPort(1, baud115200, parityNone, 1, 8, result);
  return result == PortOk;
}

// Queues `total` bytes as the door does: a piece whenever there is room, else a time slice.
void Send(size_t total) {
  const std::string piece(1024, 'x');
  for (size_t queued = 0; queued < total;) {
    int16_t result = 1;
    WritePort(1, piece.substr(0, std::min(piece.size(), total - queued)), result);
    if (result == PortOk) queued += std::min(piece.size(), total - queued);
    else GiveUpTimeSlice();
  }
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_WritePortUnpaced(benchmark::State& state) {
  Boot();
  BenchLine line(1);
  if (!OpenCom1()) return state.SkipWithError("OpenPort failed");
  const auto total = size_t(state.range(0));
  size_t delivered = 0;
  for (auto _ : state) {
    Send(total);
    delivered += total;
    if (!line.WaitReceived(delivered, std::chrono::seconds(60)))
      return state.SkipWithError("the far end did not get everything");
  }
  state.SetBytesProcessed(int64_t(delivered));
}
BENCHMARK(BM_WritePortUnpaced)
    ->Arg(1 << 20)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_WritePortPaced115200(benchmark::State& state) {
  Boot();
  BenchLine line(1, true);
  if (!OpenCom1()) return state.SkipWithError("OpenPort failed");
  const auto total = size_t(state.range(0));
  double rate = 0;
  for (auto _ : state) {
    // Timed from the first byte's arrival, so the start-up of the line does not count.
    size_t before = line.Received();
    Send(1);
    line.WaitReceived(before + 1);
    auto start = Clock::now();
    Send(total);
    if (!line.WaitReceived(before + 1 + total, std::chrono::seconds(60)))
      return state.SkipWithError("the far end did not get everything");
    rate = double(total) / std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["bytes_per_second"] = rate;
  state.counters["off_goal_percent"] = (rate - pacedGoal) / pacedGoal * 100;
}
BENCHMARK(BM_WritePortPaced115200)
    ->Arg(34560)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_IdleOpenPortCpu(benchmark::State& state) {
  Boot();
  BenchLine line(1);
  if (!OpenCom1()) return state.SkipWithError("OpenPort failed");
  double share = 0;
  for (auto _ : state) {
    // The door at a prompt: a look at the receive count, then the time slice given up.
    auto start = Clock::now();
    double cpuStart = ProcessCpuSeconds();
    while (Clock::now() - start < std::chrono::seconds(state.range(0))) {
      uint16_t count = 0;
      int16_t result = 1;
      GetReceiveCount(1, count, result);
      benchmark::DoNotOptimize(count);
      GiveUpTimeSlice();
    }
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    share = (ProcessCpuSeconds() - cpuStart) / wall;
  }
  state.counters["cpu_percent_of_core"] = share * 100;
}
BENCHMARK(BM_IdleOpenPortCpu)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

}  // namespace quillon
