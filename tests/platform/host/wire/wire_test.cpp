// The host's wires: bytes both ways between a UART and a descriptor, carrier from the far
// side, hang-up by signal, and the last bytes flushed at power-off.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/signals.h"
#include "platform/host/wire/line.h"
#include "platform/host/wire/stream.h"
#include "platform/host/wire/terminal_modes.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/board.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/manual_clock.h"
#include "platform/pc/power.h"
#include "platform/pc/thread_start.h"
#include "platform/pc/timer_tick.h"
#include "platform/pc/uart8250.h"

namespace quillon {

namespace {

constexpr uint16_t com1 = 0x3F8;

// The far side's end of a line, closed when done with.
struct FarEnd {
  int fd = -1;
  ~FarEnd() {
    if (fd >= 0) close(fd);
  }
  void HangUp() {
    close(fd);
    fd = -1;
  }
};

// Gives up time slices until `done`: for as long as a line's thread could take on a loaded
// machine, not for a count of slices (one is short when a wake-up ends it).
template <typename Condition>
bool WaitFor(Condition done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= giveUp) return false;
    GiveUpTimeSlice();
  }
  return true;
}

bool Carrier() { return In(com1 + uartMsr) & msrDcd; }

// COM1 at 115200 / `divisor` bit/s 8N1, set as a program sets it (and as the serial driver
// puts the port back when it closes it): the divisor latch, its two bytes, the framing.
void ProgramLine(uint16_t divisor) {
  Out(com1 + uartLcr, lcrDlab);
  Out(com1 + uartDll, uint8_t(divisor));
  Out(com1 + uartDlm, uint8_t(divisor >> 8));
  Out(com1 + uartLcr, 0x03);
}

void ProgramFastLine() { ProgramLine(1); }

// Reads what the far side has received until `count` bytes came or the line went quiet.
std::string ReadFar(int fd, size_t count) {
  std::string got;
  char buffer[4096];
  pollfd watch{fd, POLLIN, 0};
  while (got.size() < count && poll(&watch, 1, 5000) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

uint16_t FreeLoopbackPort() {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

// Each kind of line with a far end the test holds.
using LineMaker = std::function<std::unique_ptr<StreamWire>(FarEnd&)>;

std::unique_ptr<StreamWire> SocketPairLine(FarEnd& far) {
  int ends[2];
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
  far.fd = ends[1];
  std::unique_ptr<StreamWire> wire;
  EXPECT_TRUE(OpenLine("fd:" + std::to_string(ends[0]), wire));
  return wire;
}

std::unique_ptr<StreamWire> TcpLine(FarEnd& far) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::unique_ptr<StreamWire> wire;
  EXPECT_TRUE(OpenLine("tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)), wire));
  far.fd = accept(listener, nullptr, nullptr);
  close(listener);
  return wire;
}

// Telnet framing off unless asked for: the bytes of the line as they are.
std::unique_ptr<StreamWire> ListenLine(FarEnd& far,
                                       const LineOptions& options = {.telnet = TelnetChoice::off}) {
  uint16_t port = FreeLoopbackPort();
  std::unique_ptr<StreamWire> wire;
  std::thread waiting(
      [&] { EXPECT_TRUE(OpenLine("listen:" + std::to_string(port), wire, options)); });
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Nothing tells when the line's thread has begun to listen: the caller tries until it may
  // connect, a little apart, as long as a loaded machine could take.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (far.fd < 0 && std::chrono::steady_clock::now() < giveUp) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      far.fd = fd;
    } else {
      close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  waiting.join();
  return wire;
}

// A pty's slave named as a device path: a terminal without modem lines, like a BBS's pty.
std::unique_ptr<StreamWire> PtyLine(FarEnd& far) {
  far.fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  grantpt(far.fd);
  unlockpt(far.fd);
  std::unique_ptr<StreamWire> wire;
  EXPECT_TRUE(OpenLine(ptsname(far.fd), wire));
  return wire;
}

struct LineKind {
  const char* name;
  LineMaker make;
};

const LineKind lineKinds[] = {
    {"socketpair fd", SocketPairLine},
    {"tcp", TcpLine},
    {"listen", [](FarEnd& far) { return ListenLine(far); }},
    {"pty device path", PtyLine},
};

class WireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StopTimerTick();
    ResetMachine();
    // A slow line, so that bytes a polling test has not read yet never overrun.
    Out(com1 + uartLcr, lcrDlab);
    Out(com1 + uartDll, 0xFF);
    Out(com1 + uartDlm, 0xFF);
    Out(com1 + uartLcr, 0x03);
  }

  static void Attach(StreamWire& wire) {
    AttachWire(1, wire);
    ASSERT_EQ(wire.Start(), 0);
  }
  static void SendByUart(const std::string& text) {
    for (char c : text) {
      ASSERT_TRUE(WaitFor([] { return In(com1 + uartLsr) & lsrThrEmpty; }));
      Out(com1 + uartThr, uint8_t(c));
    }
  }
  static std::string ReceiveByUart(size_t count) {
    std::string got;
    WaitFor([&] {
      while (In(com1 + uartLsr) & lsrDataReady) got += char(In(com1 + uartRbr));
      return got.size() >= count;
    });
    return got;
  }
};

TEST_F(WireTest, EachLineCarriesBytesBothWaysAndDropsCarrierWhenTheFarSideHangsUp) {
  for (const auto& kind : lineKinds) {
    SCOPED_TRACE(kind.name);
    FarEnd far;
    auto wire = kind.make(far);
    ASSERT_TRUE(wire);
    Attach(*wire);
    EXPECT_TRUE(Carrier());
    EXPECT_EQ(In(com1 + uartMsr) & msrLines, modemAllUp);

    SendByUart("hello");
    EXPECT_EQ(ReadFar(far.fd, 5), "hello");
    ASSERT_EQ(write(far.fd, "world", 5), 5);
    EXPECT_EQ(ReceiveByUart(5), "world");

    far.HangUp();
    EXPECT_TRUE(WaitFor([] { return !Carrier(); }));
    EXPECT_EQ(In(com1 + uartMsr) & msrLines, 0) << "all modem lines drop";
    SendByUart("lost");  // a dead line takes bytes and loses them
    wire->Stop();
  }
}

// A caller gone before the door began: the carrier is down as soon as the line starts, before
// the door could write a word; bytes the caller sent before going are still read.
TEST_F(WireTest, ALineWhoseFarSideHungUpBeforeItStartsHasNoCarrier) {
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    FarEnd far;
    auto wire = SocketPairLine(far);
    ASSERT_TRUE(wire);
    if (typed) ASSERT_EQ(write(far.fd, "k", 1), 1);
    else far.HangUp();
    Attach(*wire);
    EXPECT_EQ(Carrier(), typed);
    EXPECT_EQ(In(com1 + uartRbr), typed ? 'k' : 0);
    wire->Stop();
  }
}

struct FilteredCase {
  const char* name;
  LineOptions options;
  std::string farSends, uartReceives, uartSends, farReceives;
};

TEST_F(WireTest, FiltersStandBetweenTheDescriptorAndTheUart) {
  using namespace std::string_literals;
  const FilteredCase cases[] = {
      {"telnet",
       {.telnet = TelnetChoice::on},
       "a\xff\xff\xff\xfb\x1f"
       "b\r\0"s,
       "a\xff"
       "b\r",
       "c\xff",
       "\xff\xfe\x1f"
       "c\xff\xff"},
      {"utf8", {.utf8 = true}, "\xc3\xa9\x1b[A", "\x82\x1b[A", "\xb0!", "\xe2\x96\x91!"},
      {"both",
       {.telnet = TelnetChoice::on, .utf8 = true},
       "\xff\xfd\x01\xc3\xa9",
       "\x82",
       "\xff",
       "\xff\xfb\x01\xc2\xa0"},
  };
  for (const bool paced : {false, true}) {
    for (FilteredCase test : cases) {
      SCOPED_TRACE(testing::Message() << test.name << (paced ? ", paced" : ""));
      test.options.pace = paced;
      // Each case receives on the fixture's slow line: left at a paced case's fast rate, a
      // byte the polling test has not read yet overruns within two character times.
      ProgramLine(0xFFFF);
      int ends[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
      FarEnd far{ends[1]};
      std::unique_ptr<StreamWire> wire;
      ASSERT_TRUE(OpenLine("fd:" + std::to_string(ends[0]), wire, test.options));
      Attach(*wire);
      ASSERT_EQ(write(far.fd, test.farSends.data(), test.farSends.size()),
                ssize_t(test.farSends.size()));
      EXPECT_EQ(ReceiveByUart(test.uartReceives.size()), test.uartReceives);
      if (paced) ProgramFastLine();  // at the fixture's rate a byte would take seconds
      SendByUart(test.uartSends);
      EXPECT_EQ(ReadFar(far.fd, test.farReceives.size()), test.farReceives);
      wire->Stop();
    }
  }
}

TEST_F(WireTest, ListenOpensTelnetAndGivesUpWhenNobodyCalls) {
  {
    FarEnd far;
    auto wire = ListenLine(far, {});
    ASSERT_TRUE(wire);
    Attach(*wire);
    EXPECT_EQ(ReadFar(far.fd, 12),
              std::string("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00", 12))
        << "WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY, DO BINARY";
    wire->Stop();
  }

  // Nobody calls: the time runs out, or Esc on the console gives up at once.
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "time");
    if (escape) PushKey(0x1B, 0x01);
    std::unique_ptr<StreamWire> wire;
    const auto limit = escape ? std::chrono::hours(1) : std::chrono::milliseconds(100);
    EXPECT_TRUE(OpenLine("listen:0", wire, {.listenWait = limit}));
    EXPECT_FALSE(wire);
  }
}

struct FramingCase {
  uint16_t divisor;
  uint8_t lcr;
  speed_t speed;
  tcflag_t cflag;  // within CSIZE | CSTOPB | PARENB | PARODD | CMSPAR
};

TEST_F(WireTest, SerialDeviceFollowsTheProgrammedSpeedAndFraming) {
  const FramingCase cases[] = {
      {1, 0x03, B115200, CS8},
      {3, 0x1B, B38400, CS8 | PARENB},                             // even
      {12, 0x0A, B9600, CS7 | PARENB | PARODD},                    // odd
      {96, 0x2F, B1200, CS8 | CSTOPB | PARENB | PARODD | CMSPAR},  // mark, two stop bits
      {859, 0x38, B134, CS5 | PARENB | CMSPAR},                    // space
      {57, 0x03, B1800, CS8},                                      // 2021 bit/s: the nearest rate
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.divisor << " " << int(test.lcr));
    termios mode{};
    mode.c_cflag = CS6 | CSTOPB | PARENB | CREAD;  // left over from before
    SetLineFraming(mode, test.divisor, test.lcr);
    EXPECT_EQ(cfgetospeed(&mode), test.speed);
    EXPECT_EQ(cfgetispeed(&mode), test.speed);
    EXPECT_EQ(mode.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR), test.cflag);
    EXPECT_TRUE(mode.c_cflag & CREAD);
  }
}

// Runs `body` in a child process; its exit status.
int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) _exit(body());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WireTest, HangupSignalDropsCarrierInsteadOfEndingTheProcess) {
  int status = InChild([] {
    InstallSignalHandlers();
    SetHangupHandler(StreamWire::HangUpAll);
    FarEnd far;
    auto wire = SocketPairLine(far);
    Attach(*wire);
    if (!Carrier()) return 2;
    raise(SIGHUP);
    return WaitFor([] { return !Carrier(); }) ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
}

// Written by the child's first power-off routine, which runs before the wires' last flush.
int poweringOff = -1;

TEST_F(WireTest, BytesSentReachTheFarSideBeforePowerOff) {
  constexpr size_t count = 60000;
  // Fits the wire's 4096 bytes whatever the socket, set to its smallest, holds beside them.
  constexpr size_t tail = 4000;
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  int smallest = 1;
  setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  int ready[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  pid_t child = fork();
  if (child == 0) {
    close(ends[1]);
    close(ready[0]);
    if (!OpenCallerLine("fd:" + std::to_string(ends[0]), {})) _exit(2);
    AttachCallerLine();
    poweringOff = ready[1];
    AddPowerOffRoutine([] { (void)!write(poweringOff, "p", 1); });
    Out(com1 + uartMcr, mcrDtr | mcrRts | mcrOut2);  // the program opens COM1
    SendByUart(std::string(count, 'x'));
    PowerOff(7);
  }
  close(ends[0]);
  close(ready[1]);
  size_t got = ReadFar(ends[1], count - tail).size();
  // The far side stops reading until the child, its last bytes still in the wire, powers off.
  pollfd watch{ready[0], POLLIN, 0};
  EXPECT_EQ(poll(&watch, 1, 60000), 1) << "the child never powered off";
  close(ready[0]);
  got += ReadFar(ends[1], count + 1 - got).size();
  EXPECT_EQ(got, count);
  close(ends[1]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

// A paced line on descriptor `fd`, started on COM1 at 115200 bit/s 8N1.
std::unique_ptr<StreamWire> PacedLine(int fd) {
  std::unique_ptr<StreamWire> wire;
  EXPECT_TRUE(OpenLine("fd:" + std::to_string(fd), wire, {.pace = true}));
  if (!wire) return wire;
  ProgramFastLine();
  AttachWire(1, *wire);
  EXPECT_EQ(wire->Start(), 0);
  return wire;
}

// Fills what the socket `fd` holds for its far end, so that it takes nothing more until the
// far end reads; answers how many bytes that took.
size_t FillSocket(int fd) {
  int smallest = 1;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
  size_t filled = 0;
  while (send(fd, "j", 1, MSG_DONTWAIT) == 1) ++filled;
  return filled;
}

// A message the far end received: when it came, its size, and the bytes received so far.
struct Arrival {
  std::chrono::steady_clock::time_point at;
  size_t size;
  size_t total;
};

TEST_F(WireTest, PacedLineSendsOnItsTimingInGrainsAndTakesBytesUntilItsQueueIsFull) {
  using Clock = std::chrono::steady_clock;
  const auto character = CharacterTime(1, 0x03);
  const size_t capacity = PacedQueueBytes(character);
  const size_t grain = PacedGrainBytes(character);
  const size_t total = 2 * capacity;
  // A message socket: each write to the descriptor arrives as one message.
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  FarEnd far{ends[1]};
  auto wire = PacedLine(ends[0]);
  ASSERT_TRUE(wire);
  std::vector<Arrival> arrivals;
  std::thread reader([&] {
    char buffer[65536];
    size_t got = 0;
    pollfd watch{far.fd, POLLIN, 0};
    while (got < total && poll(&watch, 1, 5000) > 0) {
      const ssize_t n = recv(far.fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      got += size_t(n);
      arrivals.push_back({Clock::now(), size_t(n), got});
    }
  });

  // THR writes from one refusal to the next; the one refused waits in THR.
  const auto start = Clock::now();
  std::vector<size_t> fills{0};
  for (size_t written = 0; written < total; ++written, ++fills.back()) {
    if (!(In(com1 + uartLsr) & lsrThrEmpty)) {
      const auto linePassed = size_t((Clock::now() - start) / character) + 1;
      EXPECT_LE(written, capacity + 1 + linePassed) << "the queue holds its capacity at most";
      if (!WaitFor([] { return In(com1 + uartLsr) & lsrThrEmpty; })) {
        ADD_FAILURE() << "the line took no more bytes";
        break;
      }
      fills.push_back(0);
    }
    Out(com1 + uartThr, uint8_t('a' + written % 26));
  }
  reader.join();

  ASSERT_GE(fills.size(), 3u);
  EXPECT_GE(fills[0], capacity + 1) << "a full queue, and a byte in THR";
  for (size_t refill = 1; refill + 1 < fills.size(); ++refill)
    EXPECT_GE(fills[refill], capacity - capacity / 2) << "the queue took bytes again at half";
  ASSERT_FALSE(arrivals.empty());
  EXPECT_EQ(arrivals.back().total, total);
  for (const Arrival& arrival : arrivals) {
    EXPECT_LE(arrival.size, grain) << "no burst beyond a grain";
    EXPECT_LE(arrival.total, size_t((arrival.at - start) / character) + 1)
        << "never ahead of the line";
  }
  EXPECT_LE(arrivals.size(), 2 * total / grain + 8) << "written a grain at a time";
  wire->Stop();
}

// A message the far end of message socket `fd` receives within `limit`; empty when none came.
std::string NextMessage(int fd, int limitMs) {
  pollfd watch{fd, POLLIN, 0};
  if (poll(&watch, 1, limitMs) <= 0) return {};
  char buffer[65536];
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

// What the far end of message socket `fd` has received once it holds `least` bytes (waiting up
// to `limitMs` for them), with whatever else comes within 100 ms after.
std::string MessagesUpTo(int fd, size_t least, int limitMs) {
  std::string got;
  while (got.size() < least) {
    const std::string next = NextMessage(fd, limitMs);
    if (next.empty()) return got;
    got += next;
  }
  for (std::string more; !(more = NextMessage(fd, 100)).empty();) got += more;
  return got;
}

// The paced line goes by the machine's clock: held, it lets nothing go before its time however
// long the host waits (but an idle line's first byte, whose time has come: the line's thread
// may look at the queue before the UART has filled it), and each step of a grain's time lets
// the next grain go, never more.
TEST_F(WireTest, PacedLineKeepsToTheMachinesClock) {
  ManualClock clock;
  const auto character = CharacterTime(1, 0x03);
  const size_t grain = PacedGrainBytes(character);
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  FarEnd far{ends[1]};
  auto wire = PacedLine(ends[0]);
  ASSERT_TRUE(wire);
  SendByUart(std::string(3 * grain, 'p'));
  // Five grains' time of the host's: a line that went by the host's clock would have sent.
  size_t received = MessagesUpTo(far.fd, 0, 0).size() + NextMessage(far.fd, 200).size();
  EXPECT_LE(received, 1u) << "nothing but an idle line's first byte before its time";
  for (size_t step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    clock.Advance(character * int64_t(grain));
    const size_t due = (step - 1) * grain + 1;
    received += MessagesUpTo(far.fd, due > received ? due - received : 0, 30000).size();
    EXPECT_GE(received, due) << "the grain whose time has come";
    EXPECT_LE(received, step * grain + 1) << "never ahead of the machine's time";
  }
  if (received < 3 * grain) received += MessagesUpTo(far.fd, 3 * grain - received, 30000).size();
  EXPECT_EQ(received, 3 * grain);
  EXPECT_EQ(wire->Flush(std::chrono::milliseconds(100)).bytes, 0u);
  wire->Stop();
}

// Each message the far end of message socket `fd` receives, stamped by the kernel when the
// wire sent it (a reader late to be scheduled cannot bunch them up), until `total` bytes came
// or the line went quiet; `bytes`: what they held.
std::vector<Arrival> ReceiveStamped(int fd, size_t total, std::string& bytes) {
  using Clock = std::chrono::steady_clock;
  int on = 1;
  EXPECT_EQ(setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on), 0);
  std::vector<Arrival> arrivals;
  char buffer[65536];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
  pollfd watch{fd, POLLIN, 0};
  while (bytes.size() < total && poll(&watch, 1, 5000) > 0) {
    iovec part{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &message, 0);
    if (n <= 0) break;
    // The stamp is wall-clock time: it is moved onto the steady clock by their difference now.
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const auto steadyNow = Clock::now();
    timespec sent = wall;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item; item = CMSG_NXTHDR(&message, item))
      if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS)
        std::memcpy(&sent, CMSG_DATA(item), sizeof sent);
    const auto age = std::chrono::seconds(wall.tv_sec - sent.tv_sec) +
                     std::chrono::nanoseconds(wall.tv_nsec - sent.tv_nsec);
    bytes.append(buffer, size_t(n));
    arrivals.push_back({steadyNow - age, size_t(n), bytes.size()});
  }
  return arrivals;
}

// The last quarter second of a door's bytes is still queued when the serial driver puts the
// port back to its power-on 115200 bit/s, and the exit flush waits for them: they still go at
// the rate they were written at, and bytes written after the change go at the new one.
TEST_F(WireTest, PacedLineSendsEachByteAtTheRateItWasWrittenAtUpToTheExitFlush) {
  if (std::getenv("QUILLON_EMULATOR")) {
    GTEST_SKIP() << "qemu-user takes no SO_TIMESTAMPNS, and its timing is too coarse to pace";
  }
  using Clock = std::chrono::steady_clock;
  const auto fast = CharacterTime(1, 0x03);
  const size_t fastGrain = PacedGrainBytes(fast);
  constexpr uint16_t divisors[] = {48, 3, 1};  // 2400, 38400, 115200 bit/s
  for (const uint16_t divisor : divisors) {
    SCOPED_TRACE(testing::Message() << 115200 / divisor << " bit/s");
    const auto slow = CharacterTime(divisor, 0x03);
    const size_t slowGrain = PacedGrainBytes(slow);
    const size_t atRate = 3 * PacedQueueBytes(slow);
    const size_t tail = 2 * fastGrain;
    // When the line may send the `count`th byte at the earliest.
    const auto earliest = [&](size_t count) {
      return slow * int64_t(std::min(count, atRate) - 1) +
             fast * int64_t(count - std::min(count, atRate));
    };
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    FarEnd far{ends[1]};
    auto wire = PacedLine(ends[0]);
    ASSERT_TRUE(wire);
    ProgramLine(divisor);
    std::string sent, received;
    for (size_t i = 0; i < atRate + tail; ++i) sent += char('a' + i % 26);
    std::vector<Arrival> arrivals;
    std::thread reader([&] { arrivals = ReceiveStamped(far.fd, sent.size(), received); });

    const auto start = Clock::now();
    SendByUart(sent.substr(0, atRate));
    ProgramLine(1);
    SendByUart(sent.substr(atRate));
    EXPECT_EQ(wire->Flush(std::chrono::seconds(5)).bytes, 0u);
    reader.join();
    wire->Stop();

    ASSERT_EQ(received, sent);
    for (size_t i = 0; i < arrivals.size(); ++i) {
      const Arrival& arrival = arrivals[i];
      SCOPED_TRACE(testing::Message() << "up to byte " << arrival.total);
      EXPECT_GE(arrival.at - start, earliest(arrival.total)) << "never ahead of the line";
      EXPECT_LE(arrival.size, arrival.total <= atRate ? slowGrain : fastGrain)
          << "a grain of the rate its bytes were written at";
      if (slow != fast && arrival.total > atRate) {
        EXPECT_GE(arrival.total - arrival.size, atRate) << "a grain keeps to one rate";
      }
      if (i > 0) {
        EXPECT_GE(arrival.at - arrivals[i - 1].at, std::chrono::milliseconds(10))
            << "one grain in 10 ms at most";
      }
    }
    // From the first grain to the last byte, the line's time for the bytes after the first
    // grain: a lower bound, kept with the slack of the clocks' reading alone.
    const Arrival& first = arrivals.front();
    const auto lineTime = earliest(sent.size()) - earliest(first.total);
    EXPECT_GE(std::chrono::duration<double>(arrivals.back().at - first.at).count(),
              0.98 * std::chrono::duration<double>(lineTime).count());
  }
}

// A program that writes at about the line's rate (a byte, then the next once the first has
// left) gets its bytes in grains 10 ms apart, not a packet a byte.
TEST_F(WireTest, PacedLineSpacesGrainsCutShortByAnEmptyQueue) {
  if (std::getenv("QUILLON_EMULATOR")) {
    GTEST_SKIP() << "qemu-user takes no SO_TIMESTAMPNS, and its timing is too coarse to pace";
  }
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  FarEnd far{ends[1]};
  auto wire = PacedLine(ends[0]);
  ASSERT_TRUE(wire);
  ProgramLine(1);
  std::string received;
  std::vector<Arrival> arrivals;
  SendByUart("a");
  arrivals = ReceiveStamped(far.fd, 1, received);
  SendByUart("b");
  const std::vector<Arrival> second = ReceiveStamped(far.fd, 2, received);
  EXPECT_EQ(wire->Flush(std::chrono::seconds(5)).bytes, 0u);
  wire->Stop();
  ASSERT_EQ(received, "ab");
  ASSERT_EQ(arrivals.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_GE(second[0].at - arrivals[0].at, std::chrono::milliseconds(10));
}

struct UnsentCase {
  const char* name;
  bool farReads;
  bool hangUp;
  size_t unsent;
};

// The far end's socket full to begin with: nothing reaches it unless it reads.
TEST_F(WireTest, PacedLineFlushesItsQueueOrCountsWhatWasLeftOrDropped) {
  constexpr size_t sent = 1000;  // less than the queue holds
  const UnsentCase cases[] = {
      {"a caller who reads", true, false, 0},
      {"a caller who reads nothing", false, false, sent},
      {"a caller who hangs up", false, true, sent},
  };
  for (const UnsentCase& test : cases) {
    SCOPED_TRACE(test.name);
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    FarEnd far{ends[1]};
    const size_t filled = FillSocket(ends[0]);
    auto wire = PacedLine(ends[0]);
    ASSERT_TRUE(wire);
    SendByUart(std::string(sent, 'q'));
    std::string received;
    std::thread reader;
    if (test.farReads) reader = std::thread([&] { received = ReadFar(far.fd, filled + sent); });
    if (test.hangUp) {
      far.HangUp();
      ASSERT_TRUE(WaitFor([] { return !Carrier(); }));
    }
    const StreamWire::Unsent unsent = wire->Flush(std::chrono::milliseconds(100));
    if (reader.joinable()) reader.join();
    EXPECT_EQ(unsent.bytes, test.unsent);
    EXPECT_EQ(unsent.hungUp, test.hangUp);
    if (test.farReads) {
      EXPECT_EQ(received, std::string(filled, 'j') + std::string(sent, 'q'));
    }
    wire->Stop();
  }
}

// With every descriptor taken, a line cannot get the socket or the wake-up descriptor it
// needs: it is refused with the cause, never opened half-way.
[[noreturn]] void OpenWithoutDescriptors(const std::string& line) {
  rlimit limit{64, 64};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(9);
  while (open("/dev/null", O_RDONLY) >= 0) {
  }
  std::unique_ptr<StreamWire> wire;
  const bool opened = OpenLine(line, wire);
  std::_Exit(opened || wire ? 1 : 0);
}

TEST(WireDeathTest, ALineWithoutDescriptorsIsRefusedWithTheCause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* line : {"listen:0", "tcp:127.0.0.1:9", "fd:2"}) {
    EXPECT_EXIT(OpenWithoutDescriptors(line), testing::ExitedWithCode(0),
                std::string("cannot open line ") + line + ": Too many open files")
        << line;
  }
}

int NoThreads(std::thread&, std::function<void()>&) { return EAGAIN; }

// Out of threads, a line is given up with the cause: a named one before the program starts
// (AttachCallerLine says so, stderr shows it), a handed-over one in the hand-over's answer.
[[noreturn]] void StartWithoutThreads(bool named) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::_Exit(9);
  StopTimerTick();
  ResetMachine();
  SetThreadStarter(NoThreads);
  if (named) {
    if (!OpenCallerLine("fd:" + std::to_string(ends[0]), {})) std::_Exit(2);
    std::_Exit(AttachCallerLine() ? 1 : 0);
  }
  if (!OpenCallerLine("", {}) || !AttachCallerLine()) std::_Exit(2);
  std::string why;
  const LineHandOver given{StarterLine::connection, ends[0], false};
  if (HandOverLine(1, given, why) != HandOverAnswer::failed) std::_Exit(3);
  std::fprintf(stderr, "%s\n", why.c_str());
  std::_Exit(0);
}

TEST(WireDeathTest, ALineWhoseThreadCannotStartIsRefusedWithTheCause) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (bool named : {true, false}) {
    EXPECT_EXIT(StartWithoutThreads(named), testing::ExitedWithCode(0),
                "cannot open line fd:[0-9]+: cannot start its thread: Resource temporarily "
                "unavailable")
        << named;
  }
}

TEST(WireTermios, RawModeOfANonTerminalFailsAndKeepsNothing) {
  SavedTerminal saved;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(MakeRaw(ends[0], saved));
  EXPECT_EQ(saved.fd, -1);
  EXPECT_TRUE(RestoreTerminal(saved)) << "nothing to put back";
  close(ends[0]);
  close(ends[1]);
}

}  // namespace

}  // namespace quillon
