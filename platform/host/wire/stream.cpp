#include "platform/host/wire/stream.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/host/wire/terminal_modes.h"
#include "platform/pc/cpu.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/thread_start.h"
#include "platform/pc/uart8250.h"

namespace quillon {

namespace {

constexpr size_t outCapacity = 4096;
constexpr size_t inCapacity = 4096;
constexpr size_t writeChunk = 4096;
constexpr auto modemPollTime = std::chrono::milliseconds(100);
constexpr auto pacedQueueTime = std::chrono::milliseconds(250);
constexpr size_t pacedQueueFloor = 16;
constexpr auto pacedGrain = std::chrono::milliseconds(40);
// A grain cut short by an emptied queue is followed by the next no sooner than this: a program
// that writes at about the line's rate gets a grain every 10 ms, not one packet a byte.
constexpr auto pacedGrainSpacing = std::chrono::milliseconds(10);

// The host's time, for the descriptor and the device; the paced queue goes by MachineNow().
using Clock = std::chrono::steady_clock;

// For the signal handler: the wake descriptors of the wires there are.
constexpr int maxWires = 8;
std::atomic<int> signalWakeFds[maxWires] = {-1, -1, -1, -1, -1, -1, -1, -1};
std::atomic<bool> hungUp{false};

int RegisterForSignals(int fd) {
  for (int slot = 0; slot < maxWires; ++slot) {
    int empty = -1;
    if (signalWakeFds[slot].compare_exchange_strong(empty, fd)) return slot;
  }
  return -1;
}

void WakeDescriptor(int fd) {
  uint64_t one = 1;
  ssize_t written = write(fd, &one, sizeof one);
  (void)written;  // a full counter still wakes the thread
}

bool IsSocket(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode);
}

bool HangUpError(int error) { return error != EAGAIN && error != EWOULDBLOCK && error != EINTR; }

// Takes `count` bytes off the front of `bytes`, which begin at `start`; the rest moves down
// only once `compactAt` bytes before it are spent.
void TakeFront(std::string& bytes, size_t& start, size_t count, size_t compactAt) {
  start += count;
  if (start == bytes.size()) {
    bytes.clear();
    start = 0;
  } else if (start >= compactAt) {
    bytes.erase(0, start);
    start = 0;
  }
}

}  // namespace

size_t PacedQueueBytes(std::chrono::nanoseconds characterTime) {
  return std::max(pacedQueueFloor, size_t(pacedQueueTime / characterTime));
}

// The nearest whole number of characters: each wake-up of the thread costs the same, however
// few bytes it writes.
size_t PacedGrainBytes(std::chrono::nanoseconds characterTime) {
  return std::max(size_t(1), size_t((pacedGrain + characterTime / 2) / characterTime));
}

StreamWire::StreamWire(int readFrom, int writeTo, Modem modemKind, bool ownsDescriptors)
    : readFd(readFrom), writeFd(writeTo), modem(modemKind), owned(ownsDescriptors) {
  SetTiming();
  isSocket = IsSocket(writeFd);
  wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0) {
    wakeError = errno;
    return;
  }
  signalSlot = RegisterForSignals(wakeFd);
  WatchMachineClock(clockWake);
}

StreamWire::~StreamWire() {
  UnwatchMachineClock(clockWake);
  Stop();
  if (signalSlot >= 0) signalWakeFds[signalSlot].store(-1);
  if (wakeFd >= 0) close(wakeFd);
  if (!owned) return;
  close(readFd);
  if (writeFd != readFd) close(writeFd);
}

void StreamWire::AddFilter(std::unique_ptr<LineFilter> filter) {
  filters.push_back(std::move(filter));
}

void StreamWire::SetPace(bool on) {
  MachineGuard guard;
  paced = on;
}

int StreamWire::Start() {
  uint8_t lines = modemAllUp;
  if (modem == Modem::device) ReadModemLines(readFd, lines);
  {
    MachineGuard guard;
    for (auto& filter : filters) filter->Opening(out);
    SetModemLines(*this, lines);
  }
  // A caller whose input has ended already (gone before the door began) is found now, before
  // the door's first word, rather than whenever the thread gets there.
  pollfd ready = {readFd, POLLIN, 0};
  if (poll(&ready, 1, 0) > 0) {
    char buffer[inCapacity];
    ReadLine(buffer, sizeof buffer);
  }
  threadProcess = getpid();
  return StartThread(thread, [this] { Run(); });
}

void StreamWire::Stop() {
  if (thread.joinable() && threadProcess != getpid()) {
    thread.detach();
  } else if (thread.joinable()) {
    // The thread takes the lock to see that it is to stop: joined with it held, it never would.
    AssertMachineLockNotHeld();
    {
      MachineGuard guard;
      stopping = true;
      Signal();
    }
    thread.join();
  }
  DetachWire(*this);
}

StreamWire::Unsent StreamWire::Flush(std::chrono::milliseconds limit) {
  auto until = Clock::now() + limit;
  size_t fewest = SIZE_MAX;
  for (;;) {
    Unsent left;
    {
      MachineGuard guard;
      left = connected ? Unsent{Waiting(), false} : Unsent{dropped, true};
    }
    if (left.hungUp || left.bytes == 0) return left;
    const auto now = Clock::now();
    // A slow line that still takes bytes is waited for; one that takes none is given up.
    if (left.bytes < fewest) {
      fewest = left.bytes;
      until = now + limit;
    } else if (now >= until) {
      return left;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

bool StreamWire::HungUp() { return hungUp.load(); }

bool StreamWire::Uses(int fd) const {
  struct stat given {};
  if (fstat(fd, &given) != 0) return false;
  for (int own : {readFd, writeFd}) {
    struct stat line {};
    if (fstat(own, &line) != 0) continue;
    if (line.st_dev == given.st_dev && line.st_ino == given.st_ino) return true;
    if (S_ISCHR(line.st_mode) && S_ISCHR(given.st_mode) && line.st_rdev == given.st_rdev)
      return true;
  }
  return false;
}

void StreamWire::HangUpAll() {
  hungUp.store(true);
  for (auto& fd : signalWakeFds) {
    int wake = fd.load();
    if (wake >= 0) WakeDescriptor(wake);
  }
}

bool StreamWire::Transmit(uint8_t byte) {
  if (!connected) return true;  // the line is dead: the byte is lost
  uartSent = true;
  if (paced) {
    const size_t queued = pacedQueue.size() - pacedStart;
    if (queued >= queueCapacity) {
      transmitRefused = true;
      return false;
    }
    if (queued == 0) {
      // An idle line starts at once; one still sending its last grain goes on after it. While
      // the queue holds bytes the thread wakes on their timing: only this byte needs a signal.
      lineFreeAt = std::max(lineFreeAt, MachineNow());
      Signal();
    }
    pacedQueue.push_back(char(byte));
    if (pacedRuns.empty() || pacedRuns.back().characterTime != characterTime)
      pacedRuns.push_back({0, characterTime, grainBytes});
    ++pacedRuns.back().bytes;
    return true;
  }
  if (out.size() - outStart >= outCapacity) {
    transmitRefused = true;
    return false;
  }
  if (outStart == out.size()) Signal();
  const char sent = char(byte);
  Leave({&sent, 1});
  return true;
}

// The UART's bytes through the filters, onto what the descriptor is to take.
void StreamWire::Leave(std::string_view bytes) {
  if (filters.empty()) {
    out.append(bytes);
    return;
  }
  std::string through(bytes), filtered;
  for (auto filter = filters.rbegin(); filter != filters.rend(); ++filter) {
    filtered.clear();
    (*filter)->Leaving(through, filtered);
    through.swap(filtered);
  }
  out += through;
}

// Paced: once the descriptor has taken the last grain, the next goes to it when its last byte
// is due. True when it went; `next`: when to look again (max: once the descriptor has taken
// what it holds).
bool StreamWire::ReleaseDue(TimePoint now, TimePoint& next) {
  next = TimePoint::max();
  const size_t queued = pacedQueue.size() - pacedStart;
  if (queued == 0 || outStart < out.size()) return false;
  // The bytes at the front go at the rate they were written at, whatever the UART has since
  // been set to; a grain never spans two rates.
  PacedRun& run = pacedRuns.front();
  const size_t grain = std::min(run.bytes, run.grainBytes);
  // A line held up (a descriptor that took nothing for a while, a thread woken late) makes up
  // the delay of this grain at most, so the caller never gets a burst, even where one rate's
  // last few bytes are followed by the next rate's first grain.
  lineFreeAt = std::max(lineFreeAt, now - run.characterTime * int64_t(grain));
  const TimePoint dueAt = std::max(lineFreeAt + run.characterTime * int64_t(grain - 1),
                                   lastGrainAt + pacedGrainSpacing);
  if (now < dueAt) {
    next = dueAt;
    return false;
  }
  Leave(std::string_view(pacedQueue).substr(pacedStart, grain));
  TakeFront(pacedQueue, pacedStart, grain, queueCapacity);
  lineFreeAt += run.characterTime * int64_t(grain);
  lastGrainAt = now;
  run.bytes -= grain;
  if (run.bytes == 0) pacedRuns.pop_front();
  // Half the queue's room at once: the program refills it in one wake-up.
  if (transmitRefused && queued - grain <= queueCapacity / 2) {
    transmitRefused = false;
    if (uart) uart->WireReady();
  }
  return true;
}

void StreamWire::SetTiming() {
  characterTime = CharacterTime(divisor, lcr);
  queueCapacity = PacedQueueBytes(characterTime);
  grainBytes = PacedGrainBytes(characterTime);
}

size_t StreamWire::Waiting() const {
  return out.size() - outStart + pacedQueue.size() - pacedStart;
}

void StreamWire::SetControlLines(uint8_t mcrLines) {
  if (modem != Modem::device) return;  // a connection hangs up only from the far side
  controlLines = mcrLines;
  controlsChanged = true;
  Signal();
}

void StreamWire::SetLineSettings(uint16_t newDivisor, uint8_t newLcr) {
  divisor = newDivisor;
  lcr = newLcr;
  SetTiming();
  if (modem != Modem::device) return;
  settingsChanged = true;
  Signal();
}

void StreamWire::ReceiverReady() {
  bool wasFull = in.size() >= inCapacity;
  DeliverWaiting(*this, in);
  if (wasFull && in.size() < inCapacity) Signal();
}

void StreamWire::Signal() { WakeDescriptor(wakeFd); }

void StreamWire::DropLine() {
  if (!connected) return;
  connected = false;
  // A caller gone before the door's first word misses only what the filters open with.
  dropped = uartSent ? Waiting() : 0;
  out.clear();
  outStart = 0;
  pacedQueue.clear();
  pacedStart = 0;
  pacedRuns.clear();
  SetModemLines(*this, 0);
  if (transmitRefused && uart) {
    transmitRefused = false;
    uart->WireReady();
  }
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the far side's waits in one loop
void StreamWire::Run() {
  char buffer[inCapacity];
  TimePoint modemPollAt = Clock::now();
  for (;;) {
    bool live = false, wantRead = false, wantWrite = false, device = false, released = false;
    TimePoint wakeAt = TimePoint::max();
    {
      MachineGuard guard;
      if (stopping) return;
      if (hungUp.load()) DropLine();
      live = connected;
      if (connected && paced) released = ReleaseDue(MachineNow(), wakeAt);
      wantRead = connected && in.size() < inCapacity;
      wantWrite = connected && outStart < out.size();
      device = connected && modem == Modem::device;
    }
    // A socket's send never blocks: the grain just released need not wait for a poll.
    if (released && isSocket) {
      WriteLine();
      continue;
    }
    if (wakeAt != TimePoint::max()) wakeAt = HostDeadline(wakeAt);
    if (device) {
      ApplyDeviceSettings();
      wakeAt = std::min(wakeAt, modemPollAt);
    }
    timespec wait{};
    if (wakeAt != TimePoint::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
          std::max(wakeAt - Clock::now(), Clock::duration::zero()));
      wait.tv_sec = time_t(left.count() / 1'000'000'000);
      wait.tv_nsec = long(left.count() % 1'000'000'000);
    }

    // While the line is up its descriptor is watched for hang-up even when there is nothing
    // to move (poll reports POLLHUP and POLLERR unasked); a dead one is not watched at all.
    pollfd fds[3] = {{wakeFd, POLLIN, 0}, {live ? readFd : -1, 0, 0}, {-1, 0, 0}};
    if (wantRead) fds[1].events |= POLLIN;
    if (wantWrite && writeFd == readFd) fds[1].events |= POLLOUT;
    if (wantWrite && writeFd != readFd) fds[2] = {writeFd, POLLOUT, 0};
    if (ppoll(fds, 3, wakeAt != TimePoint::max() ? &wait : nullptr, nullptr) < 0 &&
        errno != EINTR) {
      MachineGuard guard;
      DropLine();
      continue;
    }

    if (fds[0].revents & POLLIN) {
      uint64_t counter = 0;
      ssize_t drained = read(wakeFd, &counter, sizeof counter);
      (void)drained;
    }
    short readEvents = fds[1].revents;
    short writeEvents = writeFd == readFd ? fds[1].revents : fds[2].revents;
    if (wantRead && (readEvents & (POLLIN | POLLHUP | POLLERR))) {
      ReadLine(buffer, sizeof buffer);
    } else if (readEvents & (POLLHUP | POLLERR)) {
      MachineGuard guard;
      DropLine();
    }
    if (wantWrite && (writeEvents & (POLLOUT | POLLERR | POLLHUP))) WriteLine();
    if (device && Clock::now() >= modemPollAt) {
      PollModem();
      modemPollAt = Clock::now() + modemPollTime;
    }
  }
}

void StreamWire::ReadLine(char* buffer, size_t room) {
  {
    MachineGuard guard;
    room = std::min(room, inCapacity - in.size());
  }
  ssize_t got = read(readFd, buffer, room);
  if (got < 0 && !HangUpError(errno)) return;
  MachineGuard guard;
  if (got <= 0) {
    DropLine();  // end of file or a dead line
    return;
  }
  if (filters.empty()) {
    in.insert(in.end(), buffer, buffer + got);
  } else {
    // Filters never make more of what arrives than came, so `in` keeps to its capacity.
    std::string bytes(buffer, size_t(got)), filtered;
    for (auto& filter : filters) {
      filtered.clear();
      filter->Arrived(bytes, filtered, out);
      bytes.swap(filtered);
    }
    in.insert(in.end(), bytes.begin(), bytes.end());
  }
  DeliverWaiting(*this, in);
}

void StreamWire::WriteLine() {
  std::string chunk;
  {
    MachineGuard guard;
    chunk = out.substr(outStart, writeChunk);
  }
  ssize_t written = isSocket
                        ? send(writeFd, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                        : write(writeFd, chunk.data(), chunk.size());
  MachineGuard guard;
  if (written < 0) {
    if (HangUpError(errno)) DropLine();
    return;
  }
  if (!connected) return;
  TakeFront(out, outStart, size_t(written), outCapacity);
  if (!paced && transmitRefused && out.size() - outStart < outCapacity) {
    transmitRefused = false;
    if (uart) uart->WireReady();
  }
}

void StreamWire::PollModem() {
  uint8_t lines = 0;
  if (!ReadModemLines(readFd, lines)) return;
  MachineGuard guard;
  if (connected && lines != modemLines) SetModemLines(*this, lines);
}

void StreamWire::ApplyDeviceSettings() {
  bool controls = false, settings = false;
  uint8_t newControls = 0, newLcr = 0;
  uint16_t newDivisor = 0;
  {
    MachineGuard guard;
    controls = controlsChanged;
    settings = settingsChanged;
    controlsChanged = settingsChanged = false;
    newControls = controlLines;
    newDivisor = divisor;
    newLcr = lcr;
  }
  if (settings) {
    const int failed = ApplyLineSettings(readFd, newDivisor, newLcr);
    MachineGuard guard;
    if (failed != 0) settingsError = failed;
  }
  if (controls) ApplyControlLines(readFd, newControls);
}

}  // namespace quillon
