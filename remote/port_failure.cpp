/*
 * Puts a serial driver refusal into words: the setting at fault, its value and where that value
 * was read. The drop-file type in doorConfig selects a row of the source table, and the result
 * code decides which of its texts joins the value held in callerSession. Nothing is printed or
 * ended here; the callers show the text and stop the program.
 */
#include "remote/port_failure.h"

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"
#include "dropfiles/pcboard_sys.h"
#include "output/colour_codes.h"
#include "platform/dos/dos.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

namespace {

// Where each drop-file layout keeps the port settings (PCBOARD.SYS offsets count from 0).
struct SettingSources {
  BbsType type;
  const char* port;
  const char* speed;
  const char* dataBits;
};

constexpr SettingSources sources[] = {
    {BbsType::PCB14, "PCBOARD.SYS byte 125", "PCBOARD.SYS bytes 13-17 or 18-22",
     "PCBOARD.SYS byte 11"},
    {BbsType::PCB121, "the option word PCB121", "PCBOARD.SYS bytes 10-13", "none (always 8)"},
    {BbsType::PCB122, "the option word PCB122", "PCBOARD.SYS bytes 10-13", "none (always 8)"},
    {BbsType::DOORSYS, "DOOR.SYS line 1", "DOOR.SYS line 2, or 19200 by line 5", "DOOR.SYS line 3"},
    {BbsType::WILDCAT, "CALLINFO.BBS line 29", "CALLINFO.BBS line 2", "CALLINFO.BBS line 27"},
    {BbsType::RBBS, "DORINFO line 4", "DORINFO line 5", "DORINFO line 5"},
};

// Null for a type without a row; PortFailureCause then names just "the drop file".
const SettingSources* SourcesOf(BbsType type) {
  for (const SettingSources& entry : sources) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// A PCBOARD.SYS shorter than its record reads as zero bytes where it ends.
std::string ShortRecordNote() {
  if (doorConfig.bbsType != BbsType::PCB14 && doorConfig.bbsType != BbsType::PCB121 &&
      doorConfig.bbsType != BbsType::PCB122) {
    return "";
  }
  uint16_t handle;
  // Starts at the full length, so a file that cannot be opened adds no note.
  uint32_t length = pcboardRecordLength;
  if (DosOpen(doorConfig.dropFilePath, openRead | shareDenyNone, handle) == dosOk) {
    DosFileLength(handle, length);
    DosClose(handle);
  }
  if (length >= pcboardRecordLength) return "";
  return "; the file has only " + std::to_string(length) + " of its " +
         std::to_string(pcboardRecordLength) + " bytes";
}

// A setting's value as the status line shows numbers, without the blank before.
std::string Shown(float value) { return Trim(NumberText(value)); }

std::string HexAddress(uint16_t address) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // Digits come lowest first and go in at the front: 3F8h yields 8, F, 3. The test stands at the
  // end so that address 0 still gives "0h".
  do {
    text.insert(text.begin(), digits[address % 16]);
    address = uint16_t(address / 16);
  } while (address != 0);
  return text + "h";
}

}  // namespace

std::string PortPlace() {
  uint16_t address = 0;
  int16_t irq = 0, result = PortOk;
  GetPortAddress(RoundToInt16(callerSession.comPort), address, irq, result);
  return "address " + HexAddress(address) + " (IRQ " + std::to_string(irq) + ")";
}

std::string PortFailureCause(int16_t result, const std::string& irqOption) {
  const SettingSources* from = SourcesOf(doorConfig.bbsType);
  const std::string portFrom = (from ? from->port : "the drop file") + ShortRecordNote();
  std::string speedFrom = (from ? from->speed : "the drop file") + ShortRecordNote();
  // OpenRemotePort puts a locked rate over the drop file's before opening, so the option word
  // replaces both the drop-file source and its short-record note.
  if (doorConfig.lockedBaud != 0) {
    speedFrom = "the option word LOCKED:" + std::to_string(doorConfig.lockedBaud);
  }
  const std::string dataBitsFrom = from ? from->dataBits : "the drop file";
  const std::string port = "port number " + Shown(callerSession.comPort) + " (" + portFrom + ")";
  switch (result) {
    case BadPortNumber: return port + ": the driver serves ports 1 to 16";
    case NoUart: return port + ": no UART answers at " + PortPlace();
    case NoFreeSlot: return port + ": the driver serves two other ports already";
    case BadBaudRate:
      // Shows the session's rate, not the code the driver was given: 38400 goes to it as -384.
      return "port speed " + Shown(float(callerSession.baudRate)) + " (" + speedFrom +
             "): unknown to the driver";
    // Parity and stop bits are never set on their own: LineSettingsFor derives them from the data
    // bits. A value of 5 gives 0 stop bits and comes back as BadStopBits, so all three codes name
    // the data bits.
    case BadParity:
    case BadStopBits:
    case BadDataBits:
      return "data bits " + Shown(callerSession.dataBits) + " (" + dataBitsFrom +
             "): the door serves 7 or 8";
    case BadIrq: return "the option word " + irqOption + ": the driver serves IRQs 0 to 15";
    default: return "serial driver code " + Shown(float(result));
  }
}

}  // namespace quillon
