// A megabyte each way through COM1 and a socket pair, with the timer running and CTS going
// up and down at random: every byte arrives once and in order, and the counts add up.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "platform/host/wire/stream.h"
#include "serial_fixture.h"

namespace quillon {

namespace {

// Also serves as the "no wrong byte" value of the two first-wrong positions, since valid positions
// end one below it.
constexpr size_t transferSize = 1 << 20;
// The driver has no receive flow control (a real caller's modem paces the line), so the far
// side keeps no more in flight than the receive buffer holds.
constexpr size_t receiveWindow = serialBufferSize / 2;
constexpr auto giveUpAfter = std::chrono::seconds(240);

// The byte depends only on seed and position, so each side can compute what it should get without
// sharing data, and a lost, repeated or swapped byte shows up as a mismatch from that position on.
uint8_t PatternByte(uint32_t seed, size_t at) {
  uint32_t x = uint32_t(at) * 2654435761u ^ seed;
  x ^= x >> 13;
  x *= 0x5BD1E995u;
  return uint8_t(x ^ x >> 15);
}

// Separate seeds make the two streams differ, so bytes sent back to their own sender would not
// pass as the other side's data.
constexpr uint32_t toProgram = 1, toCaller = 2;

class SerialStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    InstallDos("", {});
    ResetSerialDriver();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  }
  void TearDown() override { close(fds[1]); }

  int fds[2] = {-1, -1};
  // The main loop publishes here how much it has read, and the caller thread uses it to limit what
  // is in flight.
  std::atomic<size_t> programTook{0};
  std::atomic<bool> done{false};
};

TEST_F(SerialStressTest, MegabyteEachWayWhileCtsToggles) {
  StreamWire wire(fds[0], fds[0], StreamWire::Modem::connection, true);
  AttachWire(1, wire);
  ASSERT_EQ(wire.Start(), 0);
  int16_t result = 1;
  OpenPort(1, baud115200, parityNone, 1, 8, result);
  ASSERT_EQ(result, PortOk);
  SetCtsFlow(1, true, result);

  std::thread caller([&] {
    char chunk[512];
    for (size_t at = 0; at < transferSize && !done;) {
      if (at - programTook.load() + sizeof chunk > receiveWindow) {
        // Nothing signals what the program has taken: look again shortly.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        continue;
      }
      size_t count = std::min(sizeof chunk, transferSize - at);
      for (size_t i = 0; i < count; ++i) chunk[i] = char(PatternByte(toProgram, at + i));
      ssize_t written = send(fds[1], chunk, count, MSG_NOSIGNAL);
      if (written <= 0) return;
      at += size_t(written);
    }
  });
  std::atomic<size_t> callerGot{0}, callerFirstWrong{transferSize};
  std::thread listener([&] {
    char chunk[4096];
    size_t at = 0;
    pollfd watch{fds[1], POLLIN, 0};
    while (at < transferSize && !done) {
      // A tenth of a second at most, to see `done`.
      if (poll(&watch, 1, 100) <= 0) continue;
      ssize_t got = recv(fds[1], chunk, sizeof chunk, MSG_DONTWAIT);
      if (got == 0) break;
      if (got < 0) continue;
      for (ssize_t i = 0; i < got; ++i, ++at)
        if (uint8_t(chunk[i]) != PatternByte(toCaller, at) && callerFirstWrong == transferSize)
          callerFirstWrong = at;
      callerGot = at;
    }
  });
  std::thread modem([&] {
    std::mt19937 random(7);
    while (!done) {
      // CTS changes at random moments: the stress itself.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      MachineGuard guard;
      SetModemLines(wire, random() % 2 ? modemAllUp : modemAllUp & ~msrCts);
    }
    MachineGuard guard;
    SetModemLines(wire, modemAllUp);
  });

  size_t written = 0, sentTotal = 0, received = 0, firstWrong = transferSize;
  bool countsAddUp = true;
  std::string piece;
  auto deadline = std::chrono::steady_clock::now() + giveUpAfter;
  while ((received < transferSize || callerGot < transferSize) &&
         std::chrono::steady_clock::now() < deadline) {
    uint16_t sent = 0, queued = 0;
    GetTransmitCounts(1, sent, queued, result);
    sentTotal += sent;
    countsAddUp = countsAddUp && written - sentTotal == queued;
    size_t room = std::min<size_t>(serialBufferSize - queued, transferSize - written);
    if (room > 0) {
      piece.resize(std::min<size_t>(room, 1000));
      for (size_t i = 0; i < piece.size(); ++i) piece[i] = char(PatternByte(toCaller, written + i));
      WritePort(1, piece, result);
      if (result == PortOk) written += piece.size();
    }
    for (std::string got = ReadPort(1, readPortLimit, result); !got.empty();
         got = ReadPort(1, readPortLimit, result)) {
      for (size_t i = 0; i < got.size(); ++i, ++received)
        if (uint8_t(got[i]) != PatternByte(toProgram, received) && firstWrong == transferSize)
          firstWrong = received;
      programTook = received;
    }
    GiveUpTimeSlice();
  }
  uint16_t sent = 0, queued = 0;
  GetTransmitCounts(1, sent, queued, result);
  sentTotal += sent;
  done = true;
  caller.join();
  listener.join();
  modem.join();
  ClosePort(1, result);
  wire.Stop();

  EXPECT_EQ(received, transferSize);
  EXPECT_EQ(firstWrong, transferSize) << "first byte received wrong";
  EXPECT_EQ(callerGot.load(), transferSize);
  EXPECT_EQ(callerFirstWrong.load(), transferSize) << "first byte the caller got wrong";
  EXPECT_EQ(sentTotal, transferSize);
  EXPECT_EQ(queued, 0);
  EXPECT_TRUE(countsAddUp) << "queued + sent must equal what was written";
}

}  // namespace

}  // namespace quillon
