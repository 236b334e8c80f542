#pragma once
// A wire to a host descriptor (a socket, a pipe pair, a pty, a serial device). Its thread
// moves bytes between the descriptor and the UART, taking the machine lock only to hand them
// over, never while it waits.
//
// Modem lines: a connection (socket, pipe, pty) has DCD, DSR and CTS up until the far side
// hangs up (end of file, EIO, POLLHUP, ECONNRESET, EPIPE), then all down for good. A serial
// device reports its own lines (polled a few times a second) and follows the UART's DTR,
// RTS, speed and framing.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/wire/line_filter.h"
#include "platform/pc/cpu.h"
#include "platform/pc/wire.h"

class StreamWire : public Wire {
 public:
  enum class Modem { connection, device };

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
  int SettingsError() const {
    AssertMachineLockHeld();
    return settingsError;
  }

  // Before Start: a filter between the descriptor and the UART, after those added before it
  // (the first added is nearest the descriptor).
  void AddFilter(std::unique_ptr<LineFilter> filter);
  void Start();
  // Waits until what the UART sent has been written to the descriptor or the line hung up, or
  // until the descriptor has taken nothing for `limit`; answers how many bytes were left.
  size_t Flush(std::chrono::milliseconds limit);
  // Ends the thread and detaches the wire from its UART.
  void Stop();

  // True when host descriptor `fd` is the file, socket or terminal this wire reads or writes.
  bool Uses(int fd) const;

  // The caller is gone (SIGHUP, SIGTERM, SIGINT): every wire drops its line. Async-signal-safe.
  static void HangUpAll();
  // HangUpAll has been called.
  static bool HungUp();

  bool Transmit(uint8_t byte) override;
  void SetControlLines(uint8_t mcrLines) override;
  void SetLineSettings(uint16_t divisor, uint8_t lcr) override;
  void ReceiverReady() override;

 private:
  void Run();
  void ReadLine(char* buffer, size_t room);
  void WriteLine();
  void PollModem();
  void ApplyDeviceSettings();
  void DropLine();
  void Signal();

  const int readFd;
  const int writeFd;
  const Modem modem;
  const bool owned;
  bool isSocket = false;  // writes use send(), which never raises SIGPIPE
  int wakeFd = -1;
  int wakeError = 0;
  int signalSlot = -1;
  std::vector<std::unique_ptr<LineFilter>> filters;
  std::thread thread;
  pid_t threadProcess = 0;  // a forked child has no thread to wait for

  // Guarded by the machine lock.
  bool connected = true;
  bool stopping = false;
  std::string out;  // bytes from the UART not yet written, from outStart
  size_t outStart = 0;
  bool transmitRefused = false;
  std::deque<uint8_t> in;  // bytes read that the UART has not taken yet
  uint8_t controlLines = 0;
  uint16_t divisor = 0;
  uint8_t lcr = 0;
  bool controlsChanged = false;
  bool settingsChanged = false;
  int settingsError = 0;
};
