#pragma once
// A caller for serial benchmarks: COM n wired to a socket pair whose far end a thread drains,
// counting what the caller received. Boot the machine (and install whatever drives the port)
// first:
//   ResetMachine();
//   BenchLine line(1);
//   ... send through the port ...
//   line.WaitReceived(total);
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/host/wire/stream.h"
#include "platform/pc/cpu.h"
#include "platform/pc/uart8250.h"

namespace quillon {

class BenchLine {
 public:
  // `paced`: the line keeps the speed the port is programmed for.
  explicit BenchLine(int com, bool paced = false) {
    int ends[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    farFd = ends[1];
    wire = std::make_unique<StreamWire>(ends[0], ends[0], StreamWire::Modem::connection, true);
    wire->SetPace(paced);
    AttachWire(com, *wire);
    if (wire->Start() != 0) std::abort();
    reader = std::thread([this] { Drain(); });
  }
  ~BenchLine() {
    wire->Stop();
    wire.reset();  // closes the near end: the reader sees end of file
    reader.join();
    close(farFd);
  }
  BenchLine(const BenchLine&) = delete;
  BenchLine& operator=(const BenchLine&) = delete;

  size_t Received() const { return received.load(); }

  // Gives up time slices until the caller has `total` bytes; false after `limit`.
  bool WaitReceived(size_t total, std::chrono::seconds limit = std::chrono::seconds(10)) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (Received() < total)
      if (std::chrono::steady_clock::now() > until) return false;
      else GiveUpTimeSlice();
    return true;
  }

  // The caller types.
  void Send(std::string_view bytes) {
    ssize_t written = write(farFd, bytes.data(), bytes.size());
    (void)written;
  }

 private:
  void Drain() {
    char buffer[16384];
    for (;;) {
      ssize_t got = read(farFd, buffer, sizeof buffer);
      if (got <= 0) return;
      received += size_t(got);
    }
  }

  int farFd = -1;
  std::unique_ptr<StreamWire> wire;
  std::thread reader;
  std::atomic<size_t> received{0};
};

}  // namespace quillon
