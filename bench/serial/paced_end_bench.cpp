// The paced line to the end of a run, as the door ends one: a long text written through the
// serial driver at 2400, 38400 or 115200 bit/s, the driver's ring drained, the port closed
// (which puts the UART back to its power-on 115200 with the last quarter second still in the
// line's queue), then the exit flush. The yardstick is the line itself: from the first grain
// to the last byte against the line time of the bytes after the first grain (goal: at least
// 0.98x, over the whole text and over its last quarter second), and the most bytes the caller
// got in any 10 ms, in grains (goal: 1).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/wire/stream.h"
#include "platform/pc/board.h"
#include "platform/pc/cpu.h"
#include "platform/pc/timer_tick.h"
#include "platform/pc/uart8250.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr auto runLineTime = std::chrono::milliseconds(1500);

struct Arrival {
  Clock::time_point at;  // when the wire sent it, by the kernel's stamp
  size_t size;
  size_t total;
};

// Every message the far end of message socket `fd` gets until the line closes.
std::vector<Arrival> ReceiveStamped(int fd) {
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  std::vector<Arrival> arrivals;
  size_t total = 0;
  char buffer[65536];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
  for (;;) {
    iovec part{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &message, 0);
    if (n <= 0) return arrivals;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const auto now = Clock::now();
    timespec sent = wall;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item))
      if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS)
        std::memcpy(&sent, CMSG_DATA(item), sizeof sent);
    total += size_t(n);
    const auto age = std::chrono::seconds(wall.tv_sec - sent.tv_sec) +
                     std::chrono::nanoseconds(wall.tv_nsec - sent.tv_nsec);
    arrivals.push_back({now - age, size_t(n), total});
  }
}

// From the arrival that completes byte `from` to the last, over the line time of the bytes
// after that arrival.
double LineTimeRatio(const std::vector<Arrival>& arrivals, size_t from,
                     std::chrono::nanoseconds character) {
  auto first = std::find_if(arrivals.begin(), arrivals.end(),
                            [&](const Arrival& arrival) { return arrival.total >= from; });
  const double lineTime =
      Seconds(character * int64_t(arrivals.back().total - first->total)).count();
  return Seconds(arrivals.back().at - first->at).count() / lineTime;
}

size_t MostIn10Ms(const std::vector<Arrival>& arrivals) {
  size_t most = 0;
  for (auto from = arrivals.begin(); from != arrivals.end(); ++from) {
    size_t bytes = 0;
    for (auto in = from; in != arrivals.end() && in->at - from->at < std::chrono::milliseconds(10);
         ++in)
      bytes += in->size;
    most = std::max(most, bytes);
  }
  return most;
}

void BM_PacedLineToTheEnd(benchmark::State& state) {
  const auto rate = int(state.range(0));
  const int16_t baudCode = rate > 19200 ? int16_t(-rate / 100) : int16_t(rate);
  StartTimerTick();
  ResetMachine();
  InstallDos("", {});
  ResetSerialDriver();
  const auto character = CharacterTime(uint16_t(115200 / rate), 0x03);
  const size_t total = size_t(runLineTime / character);
  double whole = 0, lastQuarter = 0, grains = 0;
  for (auto _ : state) {
    int ends[2];
    socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends);
    auto wire = std::make_unique<StreamWire>(ends[0], ends[0], StreamWire::Modem::connection, true);
    wire->SetPace(true);
    AttachWire(1, *wire);
    if (wire->Start() != 0) return state.SkipWithError("the wire did not start");
    std::vector<Arrival> arrivals;
    std::thread reader([&, far = ends[1]] { arrivals = ReceiveStamped(far); });
    int16_t result = 1;
    OpenPort(1, baudCode, parityNone, 1, 8, result);
    if (result != PortOk) return state.SkipWithError("OpenPort failed");
    const std::string piece(1024, 'x');
    for (size_t queued = 0; queued < total;) {
      const size_t size = std::min(piece.size(), total - queued);
      WritePort(1, piece.substr(0, size), result);
      if (result == PortOk) queued += size;
      else GiveUpTimeSlice();
    }
    for (uint16_t sent = 0, left = 1; left > 0;) {
      GetTransmitCounts(1, sent, left, result);
      if (left > 0) GiveUpTimeSlice();
    }
    ClosePort(1, result);
    const StreamWire::Unsent unsent = wire->Flush(std::chrono::milliseconds(5000));
    wire->Stop();
    wire.reset();  // the far end sees the line close
    reader.join();
    close(ends[1]);
    if (unsent.bytes != 0 || arrivals.empty() || arrivals.back().total != total)
      return state.SkipWithError("the far end did not get everything");
    whole = LineTimeRatio(arrivals, 0, character);
    lastQuarter = LineTimeRatio(arrivals, total - PacedQueueBytes(character), character);
    grains = double(MostIn10Ms(arrivals)) / double(PacedGrainBytes(character));
  }
  state.counters["line_time_ratio"] = whole;
  state.counters["last_quarter_second_ratio"] = lastQuarter;
  state.counters["most_in_10ms_grains"] = grains;
}
BENCHMARK(BM_PacedLineToTheEnd)
    ->Arg(2400)
    ->Arg(38400)
    ->Arg(115200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quillon
