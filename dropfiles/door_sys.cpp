#include "dropfiles/door_sys.h"

#include <vector>

#include "door/door_config.h"
#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_value.h"

namespace quillon {

namespace {

// Lines up to this number are written from named values; the writer copies those from 32 on. It
// must match the number of lines that TakeDoorSysLines reads.
constexpr int linesOwned = 31;
constexpr int32_t lockedPortSpeed = 19200;  // line 5 "Y"

constexpr float flagOn = -1;
constexpr float flagOff = 0;

float YesFlag(DropTextFile& file) { return file.Item() == "Y" ? flagOn : flagOff; }

// Only exactly -1 counts as on; any other value is written as N.
const char* YesOrNo(float flag) { return flag == flagOn ? "Y" : "N"; }

const char* GraphicsWord() {
  if (callerSession.graphicsMode == 1) return "GR";
  return callerSession.dataBits == 7 ? "7E" : "NG";
}

}  // namespace

float TakeDoorSysLines(DropTextFile& file) {
  CallerSession& s = callerSession;
  const std::string port = file.Item();
  // The fourth character is the port's digit: COM2: gives 2.
  s.comPort = float(DigitValueAt(port, 3));
  const bool local = port.starts_with("COM0");
  if (local) {
    s.baudRate = 1;
    s.comPort = 0;
  }
  int32_t speed;
  file.ReadItem(speed);
  if (!local) s.baudRate = speed;
  file.ReadItem(s.dataBits);
  file.ReadItem(s.nodeNumber);
  if (file.Item() == "Y" && !local) s.baudRate = lockedPortSpeed;

  s.displayOn = YesFlag(file);
  s.printerOn = YesFlag(file);
  s.pageBell = YesFlag(file);
  s.callerAlarm = YesFlag(file);
  file.ReadItem(s.userName);
  s.city = file.WholeLine();  // a city may hold commas
  file.ReadItem(s.homePhone);
  file.ReadItem(s.dataPhone);
  file.ReadItem(s.password);
  file.ReadItem(s.securityLevel);
  file.ReadItem(s.timesOn);
  file.ReadItem(s.lastDateOn);
  float secondsLeft;
  file.ReadItem(secondsLeft);
  float allowance;
  file.ReadItem(allowance);
  s.graphicsMode = file.Item() == "GR" ? 1 : 0;

  file.ReadItem(s.pageLength);
  file.ReadItem(s.expertMode);
  // BBSes write the conferences as a comma list (WWIV: "1,2,3"): read whole, as the city.
  s.conferences = file.WholeLine();
  file.ReadItem(s.conferenceNumber);
  file.ReadItem(s.expirationDate);
  file.ReadItem(s.userRecordNumber);
  file.ReadItem(s.defaultProtocol);
  file.ReadItem(s.uploadFiles);
  file.ReadItem(s.downloadFiles);
  file.ReadItem(s.downloadBytes);
  file.ReadItem(s.byteLimit);
  return allowance;
}

void ReadDoorSys(const std::string& irqOption, const std::string& addressOption) {
  const float allowance = ReadDropLines(TakeDoorSysLines);
  SplitFirstName();
  CompleteSession(allowance, irqOption, addressOption);
}

std::string WriteDoorSys() {
  CallerSession& s = callerSession;
  DropTextFile old;
  if (!old.OpenForRereading(doorConfig.dropFilePath)) return RereadCause(old.refusal);
  std::string port, portLocked, node;
  int32_t speed;
  old.ReadItem(port);
  old.ReadItem(speed);
  old.ReadItem(s.dataBits);
  old.ReadItem(node);
  old.ReadItem(portLocked);
  std::vector<std::string> kept;
  while (!old.AtEnd()) {
    std::string text;
    old.CopyLine(text);
    if (old.lineNumber > linesOwned) kept.push_back(text);
  }
  const bool changedMeanwhile = old.endReached;
  old.Close();
  // Decided before Create, so that this return leaves the old file untouched.
  if (changedMeanwhile) return lostLinesCause;

  DropTextFile out;
  if (!out.Create(doorConfig.dropFilePath)) return FailureCause();
  out.WriteLine(port);
  out.WriteNumber(double(speed));
  out.WriteNumber(s.dataBits);
  out.WriteNumber(s.nodeNumber);
  out.WriteLine(portLocked);
  out.WriteLine(YesOrNo(s.displayOn));
  out.WriteLine(YesOrNo(s.printerOn));
  out.WriteLine(YesOrNo(s.pageBell));
  out.WriteLine(YesOrNo(s.callerAlarm));
  out.WriteLine(s.userName);
  out.WriteLine(s.city);
  out.WriteLine(s.homePhone);
  out.WriteLine(s.dataPhone);
  out.WriteLine(s.password);
  out.WriteNumber(float(s.securityLevel));
  out.WriteNumber(float(s.timesOn));
  out.WriteLine(s.lastDateOn);
  // Asked once for both lines, so that a minute passing in between cannot make them disagree: 12
  // minutes left gives 720 and 12.
  const float minutesLeft = MinutesLeftAtExit();
  out.WriteNumber(minutesLeft * 60);
  out.WriteNumber(minutesLeft);
  out.WriteLine(GraphicsWord());
  out.WriteNumber(float(s.pageLength));
  out.WriteLine(s.expertMode);
  out.WriteLine(s.conferences);
  out.WriteNumber(float(s.conferenceNumber));
  out.WriteLine(s.expirationDate);
  out.WriteNumber(s.userRecordNumber);
  out.WriteLine(s.defaultProtocol);
  out.WriteNumber(float(s.uploadFiles));
  out.WriteNumber(float(s.downloadFiles));
  out.WriteNumber(s.downloadBytes);
  out.WriteNumber(s.byteLimit);
  for (const std::string& text : kept) out.WriteLine(text);
  return out.CloseWritten();
}

}  // namespace quillon
