#pragma once
// A wire to a host descriptor (a socket, a pipe pair, a pty, a serial device). Its thread
// moves bytes between the descriptor and the UART, taking the machine lock only to hand them
// over, never while it waits.
//
// Modem lines: a connection (socket, pipe, pty) has DCD, DSR and CTS up until the far side
// hangs up (end of file, EIO, POLLHUP, ECONNRESET, EPIPE), then all down for good. A serial
// device reports its own lines (polled a few times a second) and follows the UART's DTR,
// RTS, speed and framing.
//
// Paced (SetPace), the line keeps the UART's programmed speed as a modem's buffer would: the
// UART's bytes wait in a queue of about a quarter second of characters, and the thread writes
// them on the line's timing, a grain of them at a time. Each byte keeps the rate the UART had
// when it was written: a later change of speed (the program putting the port back as it
// leaves) applies to the bytes after it. A full queue refuses the UART (THR stays held) until
// it has drained to half, so the program refills many bytes at a wake-up.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/wire/line_filter.h"
#include "platform/pc/cpu.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/wire.h"

namespace quillon {

// The paced line's queue holds about a quarter second of characters of `characterTime` (at
// least 16); its thread writes what is due in grains of about 40 ms (at least a character).
size_t PacedQueueBytes(std::chrono::nanoseconds characterTime);
size_t PacedGrainBytes(std::chrono::nanoseconds characterTime);

class StreamWire : public Wire {
 public:
  enum class Modem { connection, device };
  // What Flush left: bytes still waiting, or dropped when the line hung up.
  struct Unsent {
    size_t bytes = 0;
    bool hungUp = false;
  };

  // Takes `readFd` and `writeFd` (they may be the same) and closes them at the end when
  // `owned`.
  StreamWire(int readFd, int writeFd, Modem modem, bool owned);
  ~StreamWire() override;
  StreamWire(const StreamWire&) = delete;
  StreamWire& operator=(const StreamWire&) = delete;

  // 0, or why the descriptor that wakes the wire's thread could not be made: such a wire
  // could never be stopped, so it must not be started.
  int WakeError() const { return wakeError; }
  // 0, or why the serial device last refused the speed and framing the UART was given: every
  // byte since is noise. Machine lock held.
  int SettingsError() const QUILLON_REQUIRES(machineLock) { return settingsError; }

  // Before Start: a filter between the descriptor and the UART, after those added before it
  // (the first added is nearest the descriptor).
  void AddFilter(std::unique_ptr<LineFilter> filter);
  // Before Start: the line keeps the speed SetLineSettings gives it.
  void SetPace(bool on) QUILLON_EXCLUDES(machineLock);
  // 0, or why its thread could not be started: the wire then moves nothing, and is only to be
  // destroyed.
  [[nodiscard]] int Start() QUILLON_EXCLUDES(machineLock);
  // Waits until what the UART sent has been written to the descriptor or the line hung up, or
  // until the descriptor has taken nothing for `limit`; answers how many bytes were left, or
  // were dropped by the hang-up.
  Unsent Flush(std::chrono::milliseconds limit) QUILLON_EXCLUDES(machineLock);
  // Ends the thread and detaches the wire from its UART.
  void Stop() QUILLON_EXCLUDES(machineLock);

  // True when host descriptor `fd` is the file, socket or terminal this wire reads or writes.
  bool Uses(int fd) const;

  // The caller is gone (SIGHUP, SIGTERM, SIGINT): every wire drops its line. Async-signal-safe.
  static void HangUpAll();
  // HangUpAll has been called.
  static bool HungUp();

  bool Transmit(uint8_t byte) override QUILLON_REQUIRES(machineLock);
  void SetControlLines(uint8_t mcrLines) override QUILLON_REQUIRES(machineLock);
  void SetLineSettings(uint16_t divisor, uint8_t lcr) override QUILLON_REQUIRES(machineLock);
  void ReceiverReady() override QUILLON_REQUIRES(machineLock);

 private:
  using TimePoint = std::chrono::steady_clock::time_point;
  // Bytes of the paced queue written at one rate, and that rate's timing.
  struct PacedRun {
    size_t bytes = 0;
    std::chrono::nanoseconds characterTime{};
    size_t grainBytes = 1;
  };

  void Run() QUILLON_EXCLUDES(machineLock);
  void ReadLine(char* buffer, size_t room) QUILLON_EXCLUDES(machineLock);
  void Leave(std::string_view bytes) QUILLON_REQUIRES(machineLock);
  bool ReleaseDue(TimePoint now, TimePoint& next) QUILLON_REQUIRES(machineLock);
  void SetTiming() QUILLON_REQUIRES(machineLock);
  size_t Waiting() const QUILLON_REQUIRES(machineLock);
  void WriteLine() QUILLON_EXCLUDES(machineLock);
  void PollModem() QUILLON_EXCLUDES(machineLock);
  void ApplyDeviceSettings() QUILLON_EXCLUDES(machineLock);
  void DropLine() QUILLON_REQUIRES(machineLock);
  void Signal();

  // A clock moved by hand: the paced queue's next grain may be due.
  struct ClockWake final : ClockWatcher {
    explicit ClockWake(StreamWire& to) : wire(to) {}
    void ClockMoved() override { wire.Signal(); }
    StreamWire& wire;
  };

  const int readFd;
  const int writeFd;
  const Modem modem;
  const bool owned;
  bool isSocket = false;  // writes use send(), which never raises SIGPIPE
  int wakeFd = -1;
  int wakeError = 0;
  int signalSlot = -1;
  ClockWake clockWake{*this};
  std::vector<std::unique_ptr<LineFilter>> filters;
  std::thread thread;
  pid_t threadProcess = 0;  // a forked child has no thread to wait for

  bool connected QUILLON_GUARDED_BY(machineLock) = true;
  bool stopping QUILLON_GUARDED_BY(machineLock) = false;
  // Bytes for the descriptor not yet written, from outStart.
  std::string out QUILLON_GUARDED_BY(machineLock);
  size_t outStart QUILLON_GUARDED_BY(machineLock) = 0;
  bool transmitRefused QUILLON_GUARDED_BY(machineLock) = false;
  // Bytes read that the UART has not taken yet.
  std::deque<uint8_t> in QUILLON_GUARDED_BY(machineLock);
  uint8_t controlLines QUILLON_GUARDED_BY(machineLock) = 0;
  // 115200 bit/s 8N1 until the program sets the line.
  uint16_t divisor QUILLON_GUARDED_BY(machineLock) = 1;
  uint8_t lcr QUILLON_GUARDED_BY(machineLock) = 0x03;
  bool uartSent QUILLON_GUARDED_BY(machineLock) = false;  // the UART has sent a byte on the line
  // Bytes that were still to go when the line hung up.
  size_t dropped QUILLON_GUARDED_BY(machineLock) = 0;
  // Paced: the UART's bytes waiting for their character time, from pacedStart (before the
  // filters), in runs of one rate each; the UART's timing now, for the bytes it writes next.
  bool paced QUILLON_GUARDED_BY(machineLock) = false;
  std::string pacedQueue QUILLON_GUARDED_BY(machineLock);
  size_t pacedStart QUILLON_GUARDED_BY(machineLock) = 0;
  std::deque<PacedRun> pacedRuns QUILLON_GUARDED_BY(machineLock);
  std::chrono::nanoseconds characterTime QUILLON_GUARDED_BY(machineLock){};
  size_t queueCapacity QUILLON_GUARDED_BY(machineLock) = 0;
  size_t grainBytes QUILLON_GUARDED_BY(machineLock) = 1;
  TimePoint lineFreeAt QUILLON_GUARDED_BY(machineLock){};   // when the queue's first byte may go
  TimePoint lastGrainAt QUILLON_GUARDED_BY(machineLock){};  // when the last grain left
  bool controlsChanged QUILLON_GUARDED_BY(machineLock) = false;
  bool settingsChanged QUILLON_GUARDED_BY(machineLock) = false;
  int settingsError QUILLON_GUARDED_BY(machineLock) = 0;
};

}  // namespace quillon
