#include "dropfiles/pcboard_sys.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/drop_file_missing.h"
#include "dropfiles/drop_file_size.h"
#include "dropfiles/drop_text_file.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"
#include "platform/dos/text_file.h"
#include "platform/pc/whole_numbers.h"

namespace quillon {

namespace {

// Offsets shared by both layouts.
constexpr size_t displaySwitch = 0;   // flag text
constexpr size_t printerSwitch = 2;   // flag text
constexpr size_t pageBellSwitch = 4;  // flag text
constexpr size_t alarmSwitch = 6;     // flag text
constexpr size_t sysopFlag = 8;       // "N", "X" or blank
constexpr size_t flagTextWidth = 2;

// PCBoard 12.
constexpr size_t pcb12SysopFlagWidth = 2;  // letter, blank
constexpr size_t pcb12ConnectSpeed = 10;   // 4 digits, or "L..." for a local caller
constexpr size_t pcb12ConnectSpeedWidth = 4;
constexpr size_t pcb12UserName = 14;
constexpr size_t pcb12UserNameWidth = 27;
constexpr size_t pcb12Graphics = 56;     // "Y" with graphics
constexpr size_t pcb12UserRecord = 70;   // int16
constexpr size_t pcb12SecondsLeft = 76;  // single

// PCBoard 14 and 14.5.
constexpr size_t pcb14SysopFlagWidth = 1;
constexpr size_t pcb14Graphics = 11;      // "Y", or "7" for no graphics on a 7-bit line
constexpr size_t pcb14PortSpeed = 13;     // 5 digits
constexpr size_t pcb14ConnectSpeed = 18;  // 5 digits, or "L..." for a local caller
constexpr size_t pcb14SpeedWidth = 5;
constexpr size_t pcb14UserRecord = 23;  // int16
constexpr size_t pcb14Password = 40;
constexpr size_t pcb14PasswordWidth = 12;
constexpr size_t pcb14ByteLimit = 63;      // int16
constexpr size_t pcb14Conference = 65;     // byte
constexpr size_t pcb14CreditMinutes = 78;  // int16
constexpr size_t pcb14UserName = 84;
constexpr size_t pcb14UserNameWidth = 25;
constexpr size_t pcb14MinutesLeft = 109;       // int16
constexpr size_t pcb14Node = 111;              // byte
constexpr size_t pcb14MemorizedMessage = 121;  // int32
constexpr size_t pcb14ComPort = 125;           // digit; "0" or blank when local

// PutSwitches compares the session's flags with exactly this value, and it fits the two-character
// flag text as "-1".
constexpr float flagOn = -1;

// The view points into the record and is valid only as long as the record is; a value that has to
// last must be copied.
std::string_view Chars(const PcboardRecord& record, size_t offset, size_t width) {
  return {reinterpret_cast<const char*>(record.data()) + offset, width};
}

// Writes as many bytes as the text has, so the caller must bring it to the field's width first; a
// longer text would run into the next field.
void PutChars(PcboardRecord& record, size_t offset, std::string_view text) {
  std::memcpy(record.data() + offset, text.data(), text.size());
}

int16_t GetInt16(const PcboardRecord& record, size_t offset) {
  // The low byte comes first: 0x2C 0x01 is 300. The cast to int16_t brings back the sign, so 0xFF
  // 0xFF is -1.
  return int16_t(record[offset] | record[offset + 1] << 8);
}

void PutInt16(PcboardRecord& record, size_t offset, int16_t value) {
  // The unsigned copy makes the split into bytes well defined for negative values: -2 is stored as
  // 0xFE 0xFF.
  const auto bits = uint16_t(value);
  record[offset] = uint8_t(bits);
  record[offset + 1] = uint8_t(bits >> 8);
}

uint32_t GetWord32(const PcboardRecord& record, size_t offset) {
  // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would not fit
  // after moving 24 places.
  return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 |
         uint32_t(record[offset + 2]) << 16 | uint32_t(record[offset + 3]) << 24;
}

void PutWord32(PcboardRecord& record, size_t offset, uint32_t bits) {
  for (size_t i = 0; i < 4; ++i) record[offset + i] = uint8_t(bits >> (8 * i));
}

float GetSingle(const PcboardRecord& record, size_t offset) {
  const uint32_t bits = GetWord32(record, offset);
  float value;
  // Copying the bits avoids reading the record through a float pointer, which alignment and
  // aliasing rules forbid.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutSingle(PcboardRecord& record, size_t offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutWord32(record, offset, bits);
}

// Some BBSes pad the name with zero bytes instead of blanks.
std::string NameField(const PcboardRecord& record, size_t offset, size_t width) {
  std::string_view name = Chars(record, offset, width);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

float FlagField(const PcboardRecord& record, size_t offset) {
  return float(NumberValue(Chars(record, offset, flagTextWidth)));
}

// The flag's number text without its leading blank, left-aligned: -1 is "-1", 0 is "0 ".
void PutFlag(PcboardRecord& record, size_t offset, float flag) {
  std::string text = NumberText(flag);
  if (text.front() == ' ') text.erase(0, 1);
  // resize also cuts, so a longer number text cannot spill into the neighbouring switch.
  text.resize(flagTextWidth, ' ');
  PutChars(record, offset, text);
}

void TakeSwitches(const PcboardRecord& record) {
  callerSession.displayOn = FlagField(record, displaySwitch);
  callerSession.printerOn = FlagField(record, printerSwitch);
  callerSession.pageBell = FlagField(record, pageBellSwitch);
  callerSession.callerAlarm = FlagField(record, alarmSwitch);
  // The letters only switch these flags on. With a blank or another character, both keep the value
  // they had before the record was read.
  if (record[sysopFlag] == 'N') callerSession.sysopNext = flagOn;
  if (record[sysopFlag] == 'X') callerSession.exitToDos = flagOn;
}

void PutSwitches(PcboardRecord& record, size_t sysopFlagWidth) {
  PutFlag(record, pageBellSwitch, callerSession.pageBell);
  PutFlag(record, alarmSwitch, callerSession.callerAlarm);
  PutFlag(record, displaySwitch, callerSession.displayOn);
  PutFlag(record, printerSwitch, callerSession.printerOn);
  std::string flag = " ";
  if (callerSession.sysopNext == flagOn) flag = "N";
  // Tested second, so "X" wins when both flags are on.
  if (callerSession.exitToDos == flagOn) flag = "X";
  // Layout 12 gets the letter and a blank, layout 14 only the letter, so byte 9 keeps its old
  // content there.
  flag.resize(sysopFlagWidth, ' ');
  PutChars(record, sysopFlag, flag);
}

// Bytes the file does not have read as zero bytes.
PcboardRecord ReadRecord() {
  PcboardRecord record{};
  RecordFile file;
  if (OpenRecords(file, doorConfig.dropFilePath, pcboardRecordLength, openRead) != dosOk) {
    DropFileMissing();
  }
  RefuseOversizeDropFile(file.handle);
  uint16_t done;
  // One that opens but cannot be read (a pipe, an I/O error) is no record of zeros.
  if (GetRecord(file, 1, record.data(), done) != dosOk) DropFileMissing();
  CloseRecords(file);
  return record;
}

// The record and the tail a BBS may keep after it; empty when read, else why not. A file that
// has grown past any drop file since start-up is refused unread: it is no drop file now.
std::string ReadWholeRecordFile(std::string& bytes) {
  bytes.clear();
  uint16_t handle;
  if (DosOpen(doorConfig.dropFilePath, openRead | shareDenyNone, handle) != dosOk) {
    return RereadCause();
  }
  std::string refusal = OversizeCause(handle, doorConfig.dropFilePath, "drop file");
  char block[8192];
  uint16_t done = 0;
  uint16_t error = dosOk;
  while (refusal.empty() && (error = DosRead(handle, block, sizeof block, done)) == dosOk &&
         done > 0) {
    bytes.append(block, done);
    // It grows while it is read.
    if (bytes.size() > longestDropFileBytes) {
      refusal = OversizeCause(handle, doorConfig.dropFilePath, "drop file");
      if (refusal.empty()) refusal = DosHostName(doorConfig.dropFilePath) + ": grew as it was read";
    }
  }
  DosClose(handle);
  if (!refusal.empty() || error != dosOk) return RereadCause(refusal);
  return "";
}

// Rewrites the first 128 bytes; the bytes after them stay as they are. The file is replaced
// whole, so a door killed meanwhile leaves the old record or the new one. A file that has gone
// since start-up is left gone: a record made from nothing would only mislead the BBS.
std::string RewriteRecord(void (*putFields)(PcboardRecord&)) {
  std::string bytes;
  if (std::string cause = ReadWholeRecordFile(bytes); !cause.empty()) return cause;
  if (bytes.size() < pcboardRecordLength) bytes.resize(pcboardRecordLength, '\0');
  PcboardRecord record;
  std::memcpy(record.data(), bytes.data(), record.size());
  putFields(record);
  std::memcpy(bytes.data(), record.data(), record.size());
  return ReplaceWholeFile(doorConfig.dropFilePath, bytes) == dosOk ? "" : FailureCause();
}

}  // namespace

float TakePcboard12Fields(const PcboardRecord& record, BbsType type) {
  // A local caller has text in place of the speed and gets 1; a caller with "2400" gets 2400.
  callerSession.baudRate =
      record[pcb12ConnectSpeed] == 'L'
          ? 1
          : RoundToInt32(NumberValue(Chars(record, pcb12ConnectSpeed, pcb12ConnectSpeedWidth)));
  // The port comes from the configured BBS type and not from the record. The character at index 3
  // of "COM2:" then gives comPort 2.
  callerSession.comPortName = type == BbsType::PCB122 ? "COM2:" : "COM1:";
  callerSession.comPort = float(DigitValueAt(callerSession.comPortName, 3));
  callerSession.userRecordNumber = GetInt16(record, pcb12UserRecord);
  callerSession.userName = NameField(record, pcb12UserName, pcb12UserNameWidth);
  SplitFirstName();
  callerSession.graphicsMode = record[pcb12Graphics] == 'Y' ? 1 : 0;
  TakeSwitches(record);
  // The record counts seconds and the session minutes: 5400 seconds are 90 minutes.
  return WholeBelow(GetSingle(record, pcb12SecondsLeft) / 60);
}

float TakePcboard14Fields(const PcboardRecord& record) {
  double speed = NumberValue(Chars(record, pcb14PortSpeed, pcb14SpeedWidth));
  // The connect speed is used only when the port speed is blank or 0: with port speed 38400 and
  // connect speed 14400 the session gets 38400. An "L" in the connect speed overrides both and
  // gives 1.
  if (speed == 0) speed = NumberValue(Chars(record, pcb14ConnectSpeed, pcb14SpeedWidth));
  callerSession.baudRate = record[pcb14ConnectSpeed] == 'L' ? 1 : RoundToInt32(speed);
  callerSession.password = Chars(record, pcb14Password, pcb14PasswordWidth);
  callerSession.memorizedMessage = int32_t(GetWord32(record, pcb14MemorizedMessage));
  callerSession.byteLimit = GetInt16(record, pcb14ByteLimit);
  callerSession.comPortName = "COM" + std::string(1, char(record[pcb14ComPort])) + ":";
  callerSession.userName = NameField(record, pcb14UserName, pcb14UserNameWidth);
  SplitFirstName();
  callerSession.graphicsMode = record[pcb14Graphics] == 'Y' ? 1 : 0;
  // Only "7" changes dataBits; with any other character it stays as it was.
  if (record[pcb14Graphics] == '7') {
    callerSession.graphicsMode = 0;
    callerSession.dataBits = 7;
  }
  callerSession.userRecordNumber = GetInt16(record, pcb14UserRecord);
  callerSession.comPort = float(NumberValue(Chars(record, pcb14ComPort, 1)));
  // This check must come after the speed and port are taken, since it overrides both: a "0" or a
  // blank as port digit means a local caller, whatever speed the record holds.
  if (callerSession.comPortName == "COM0:" || callerSession.comPortName == "COM :") {
    callerSession.baudRate = 1;
    callerSession.comPort = 0;
  }
  TakeSwitches(record);
  // Node and conference are single bytes, so they range from 0 to 255.
  callerSession.nodeNumber = record[pcb14Node];
  callerSession.conferenceNumber = record[pcb14Conference];
  return GetInt16(record, pcb14MinutesLeft);
}

void PutPcboard12Fields(PcboardRecord& record) {
  PutSwitches(record, pcb12SysopFlagWidth);
  // This layout takes the time adjustment into the remaining time itself: 30 minutes left and an
  // adjustment of 5 give 35, stored as 2100 seconds. The session's minutesLeft is set to the same
  // sum.
  const float minutes = MinutesLeftAtExit() + callerSession.timeAdjustment;
  callerSession.minutesLeft = minutes;
  PutSingle(record, pcb12SecondsLeft, minutes * 60);
}

void PutPcboard14Fields(PcboardRecord& record) {
  const int16_t credit = GetInt16(record, pcb14CreditMinutes);
  PutWord32(record, pcb14MemorizedMessage, uint32_t(callerSession.memorizedMessage));
  PutSwitches(record, pcb14SysopFlagWidth);
  // The adjustment is added to the credit already in the record, and the minutes-left field is not
  // touched: a credit of 10 with an adjustment of -3 becomes 7. The sum is formed as a double, so
  // a total beyond the int16 range is held at the limit and does not wrap.
  PutInt16(record, pcb14CreditMinutes, RoundToInt16(double(credit) + callerSession.timeAdjustment));
  PutChars(record, pcb14Password, callerSession.password.Text());
}

void ReadPcboard12(const std::string& irqOption, const std::string& addressOption) {
  BeginReader();
  const float allowance = TakePcboard12Fields(ReadRecord(), doorConfig.bbsType);
  CompleteSession(allowance, irqOption, addressOption);
}

void ReadPcboard14(const std::string& irqOption, const std::string& addressOption) {
  BeginReader();
  // No BBS type is needed here, because this layout carries its own port digit.
  const float allowance = TakePcboard14Fields(ReadRecord());
  CompleteSession(allowance, irqOption, addressOption);
}

std::string WritePcboard12() { return RewriteRecord(PutPcboard12Fields); }

std::string WritePcboard14() { return RewriteRecord(PutPcboard14Fields); }

}  // namespace quillon
