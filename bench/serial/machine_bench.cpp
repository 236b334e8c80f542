// What the machine costs the serial path: a status read that finds nothing to do, an
// interrupt taken and acknowledged, bytes pushed through a UART to a socket, and the CPU a
// waiting door burns per time slice given up (the goal: almost none).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/serial/bench_line.h"
#include "platform/pc/board.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/timer_tick.h"

namespace quillon {

namespace {

constexpr uint16_t com1 = 0x3F8;

void Boot(bool ticking) {
  if (ticking) StartTimerTick();
  else StopTimerTick();
  ResetMachine();
}

void BM_StatusRead(benchmark::State& state) {
  Boot(false);
  for (auto _ : state) benchmark::DoNotOptimize(In(com1 + uartLsr));
}
BENCHMARK(BM_StatusRead);

void BM_InterruptTakenAndAcknowledged(benchmark::State& state) {
  Boot(false);
  SetVector(IrqVector(3), [](Registers&) { Out(masterPicBase + picCommand, nonSpecificEoi); });
  Out(masterPicBase + picData, 0);
  for (auto _ : state) {
    {
      MachineGuard guard;
      PulseIrq(3);
    }
    SafePoint();
  }
}
BENCHMARK(BM_InterruptTakenAndAcknowledged);

void BM_PolledTransmitToSocket(benchmark::State& state) {
  Boot(false);
  BenchLine line(1);
  const std::string block(size_t(state.range(0)), 'x');
  size_t sent = 0;
  for (auto _ : state) {
    for (char c : block) {
      while (!(In(com1 + uartLsr) & lsrThrEmpty)) GiveUpTimeSlice();
      Out(com1 + uartThr, uint8_t(c));
    }
    sent += block.size();
  }
  line.WaitReceived(sent);
  state.SetBytesProcessed(int64_t(sent));
}
BENCHMARK(BM_PolledTransmitToSocket)->Arg(4096)->UseRealTime();

void BM_IdleTimeSlice(benchmark::State& state) {
  Boot(true);
  for (auto _ : state) GiveUpTimeSlice();
  StopTimerTick();
}
BENCHMARK(BM_IdleTimeSlice)->Iterations(40)->UseRealTime();

}  // namespace

}  // namespace quillon
