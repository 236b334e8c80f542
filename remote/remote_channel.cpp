#include "remote/remote_channel.h"

#include <algorithm>
#include <string_view>

#include "door/door_config.h"
#include "door/exit_door.h"
#include "door/run_report.h"
#include "door/session_failure.h"
#include "door/start_up.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/cpu.h"
#include "quillon/print.h"
#include "remote/port_failure.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

namespace {

constexpr size_t irqValueStart = 4;      // after "IRQ="
constexpr size_t addressValueStart = 5;  // after "ADDR=", so "&H2F8" reads as hexadecimal
constexpr std::string_view hexPrefix = "&H";
constexpr uint32_t largestOptionNumber = 0xFFFF;

// Rates that do not fit 16 bits have codes of their own: the rate divided by 100, negated.
struct RateCode {
  int32_t rate;
  int16_t code;
};
constexpr RateCode rateCodes[] = {{38400, -384}, {57600, -576}, {115200, -1152}};

struct LineSettings {
  int16_t parity, stopBits, dataBits;
};
constexpr LineSettings sevenEvenOne = {parityEven, 1, 7};
constexpr LineSettings eightNoneOne = {parityNone, 1, 8};
// Refused by the driver (BadStopBits), which the open reports.
constexpr LineSettings noSettings = {parityNone, 0, 0};

constexpr double secondsPerDay = 86400;
constexpr int notADigit = 16;  // above the largest digit of either base
constexpr float ansiGraphics = 1;
constexpr int clearByFormFeed = 0;
constexpr int clearByHomeAndErase = 1;  // ESC [H ESC [2J

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return notADigit;
}

// The number at the start of an option's value: blanks skipped, then decimal digits, or
// hexadecimal ones after "&H"; reading stops at the first other character, and no digits
// read as 0. Held at FFFFh, since neither an IRQ nor an address goes higher.
uint32_t OptionNumber(const std::string& option, size_t start) {
  std::string_view text = std::string_view(option).substr(std::min(start, option.size()));
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  int base = 10;
  if (text.substr(0, hexPrefix.size()) == hexPrefix) {
    base = 16;
    text.remove_prefix(hexPrefix.size());
  }
  uint32_t value = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) break;
    value = std::min(value * uint32_t(base) + uint32_t(digit), largestOptionNumber);
  }
  return value;
}

int16_t BaudCode(int32_t rate) {
  for (const RateCode& entry : rateCodes)
    if (entry.rate == rate) return entry.code;
  return int16_t(uint16_t(rate));
}

LineSettings LineSettingsFor(float dataBits) {
  if (dataBits == 7) return sevenEvenOne;
  if (dataBits == 8) return eightNoneOne;
  return noSettings;
}

void MovePort(int16_t port, const std::string& irqOption, const std::string& addressOption) {
  const uint32_t irq = irqOption.empty() ? 0 : OptionNumber(irqOption, irqValueStart);
  const uint32_t address =
      addressOption.empty() ? 0 : OptionNumber(addressOption, addressValueStart);
  if (irq == 0 || address == 0) return;
  int16_t result = PortOk;
  SetPortAddress(port, uint16_t(address), int16_t(irq), result);
  if (result != PortOk) {
    const std::string cause = PortFailureCause(result, irqOption);
    LocalWrite("Not able to set new IRQ and Address", true);
    LocalWrite(LiteralText(cause), true);  // it quotes the command tail
    ReportFailure({"Not able to set new IRQ and Address", cause});
    doorConfig.exitCode = doorFailedExitCode;
    DosTerminate(doorConfig.exitCode);
  }
}

// A port whose interrupt never comes moves only on the timer tick's service: the caller would
// wait minutes for a table, and a hang-up be seen only once the queue has drained. Nothing
// more is sent, so the exit does not wait for that queue either; the driver puts the UART back
// as the program ends.
void CheckPortInterrupts() {
  bool silent = false;
  int16_t result = PortOk;
  GetIrqSilent(CallerPort(), silent, result);
  if (!silent) return;
  const std::string place = PortPlace();
  callerSession.baudRate = 1;
  SetLocalColour(lightRed, black);
  LocalWrite("", true);
  FailDoor("No interrupt from the comm port", "No interrupt came while bytes waited at " + place);
}

uint16_t QueuedForCaller() {
  uint16_t sent = 0, queued = 0;
  int16_t result = PortOk;
  GetTransmitCounts(CallerPort(), sent, queued, result);
  return queued;
}

double SecondsSince(double start) {
  double elapsed = TimeOfDaySeconds() - start;
  if (elapsed < 0) elapsed += secondsPerDay;
  return elapsed;
}

// Waits until at most `limit` bytes are queued. A line whose queue does not shrink for a
// minute with the carrier present is one whose far side has stopped taking data (CTS held
// low, a stuck modem): the caller is as good as gone.
void WaitUntilQueuedAtMost(int limit) {
  uint16_t queued = QueuedForCaller();
  double lastProgress = TimeOfDaySeconds();
  while (queued > limit) {
    GiveUpTimeSlice();
    if (CarrierPresent() == 0) HandleCarrierLoss();
    CheckPortInterrupts();
    const uint16_t nowQueued = QueuedForCaller();
    if (nowQueued < queued) {
      lastProgress = TimeOfDaySeconds();
    } else if (SecondsSince(lastProgress) >= stalledLineSeconds) {
      HandleCarrierLoss();
    }
    queued = nowQueued;
  }
}

}  // namespace

bool LocalSession() { return callerSession.baudRate == 1; }

int16_t CallerPort() { return RoundToInt16(callerSession.comPort); }

void OpenRemotePort(const std::string& irqOption, const std::string& addressOption) {
  const int16_t port = CallerPort();
  MovePort(port, irqOption, addressOption);
  if (doorConfig.lockedBaud != 0) callerSession.baudRate = doorConfig.lockedBaud;
  const LineSettings settings = LineSettingsFor(callerSession.dataBits);
  int16_t result = PortOk;
  OpenPort(port, BaudCode(callerSession.baudRate), settings.parity, settings.stopBits,
           settings.dataBits, result);
  int16_t flowResult = PortOk;
  SetCtsFlow(port, true, flowResult);
  if (result != PortOk) {
    FailStartUp("Error " + NumberText(float(result)) + " opening comm port",
                PortFailureCause(result, irqOption));
  }
  // A BBS starts a door for a caller who is on line: a port without carrier is one that
  // leads nowhere, and the door will end at its first word.
  if (CarrierPresent() == 0 && !doorConfig.checkOnly) {
    ReportWarning("COM" + Trim(NumberText(callerSession.comPort)) +
                  " has no carrier as the door starts: no caller's line leads to it");
  }
  // Callers' terminals today (an xterm's telnet, SyncTERM, NetRunner) clear on home and
  // erase, and an xterm not on a form feed; a caller without ANSI keeps the form feed.
  outputState.clearStyle =
      callerSession.graphicsMode == ansiGraphics ? clearByHomeAndErase : clearByFormFeed;
}

void SendToCaller(const std::string& text) {
  if (LocalSession()) return;
  if (CarrierPresent() == 0) HandleCarrierLoss();
  size_t at = 0;
  do {
    const std::string piece = text.substr(at, serialBufferSize);
    WaitUntilQueuedAtMost(serialBufferSize - int(piece.size()));
    int16_t result = PortOk;
    WritePort(CallerPort(), piece, result);
    at += piece.size();
  } while (at < text.size());
}

int CarrierPresent() {
  if (LocalSession()) return 1;
  int16_t dcd = 0, ri = 0, dsr = 0, cts = 0, deltaDcd = 0, trailingEdgeRi = 0, deltaDsr = 0,
          deltaCts = 0, result = PortOk;
  GetModemStatus(CallerPort(), dcd, ri, dsr, cts, deltaDcd, trailingEdgeRi, deltaDsr, deltaCts,
                 result);
  return dcd;
}

void HandleCarrierLoss() {
  SetLocalColour(lightRed, black);
  LocalWrite("", true);
  LocalWrite("Carrier Dropped...", true);
  callerSession.baudRate = 1;
  ExitDoor(DoorEnd::carrierLost);
}

int RemoteKeysWaiting() {
  if (LocalSession()) return 0;
  if (CarrierPresent() == 0) HandleCarrierLoss();
  uint16_t count = 0;
  int16_t result = PortOk;
  GetReceiveCount(CallerPort(), count, result);
  return count;
}

void ReadCallerKey(std::string& key) {
  if (LocalSession()) return;
  if (CarrierPresent() == 0) HandleCarrierLoss();
  uint16_t count = 0;
  int16_t result = PortOk;
  GetReceiveCount(CallerPort(), count, result);
  if (count > 0) key = ReadPort(CallerPort(), 1, result);
}

void DrainCallerOutput() {
  if (LocalSession()) return;
  WaitUntilQueuedAtMost(0);
  // A fast line may have drained on the tick's service alone before the wait looked.
  CheckPortInterrupts();
}

void CloseRemotePort() {
  int16_t result = PortOk;
  SetCtsFlow(CallerPort(), false, result);
  ClosePort(CallerPort(), result);
}

}  // namespace quillon
