#include "dropfiles/door_sys.h"

#include <vector>

#include "door/door_config.h"
#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_value.h"

namespace {

constexpr int linesOwned = 31;
constexpr int32_t lockedPortSpeed = 19200;  // line 5 "Y"

constexpr float flagOn = -1;
constexpr float flagOff = 0;

float YesFlag(DropTextFile& file) { return file.item() == "Y" ? flagOn : flagOff; }

const char* YesOrNo(float flag) { return flag == flagOn ? "Y" : "N"; }

const char* GraphicsWord() {
  if (callerSession.graphicsMode == 1) return "GR";
  return callerSession.dataBits == 7 ? "7E" : "NG";
}

}  // namespace

float TakeDoorSysLines(DropTextFile& file) {
  CallerSession& s = callerSession;
  const std::string port = file.item();
  s.comPort = float(DigitValueAt(port, 3));
  const bool local = port.starts_with("COM0");
  if (local) {
    s.baudRate = 1;
    s.comPort = 0;
  }
  int32_t speed;
  file.readItem(speed);
  if (!local) s.baudRate = speed;
  file.readItem(s.dataBits);
  file.readItem(s.nodeNumber);
  if (file.item() == "Y" && !local) s.baudRate = lockedPortSpeed;

  s.displayOn = YesFlag(file);
  s.printerOn = YesFlag(file);
  s.pageBell = YesFlag(file);
  s.callerAlarm = YesFlag(file);
  file.readItem(s.userName);
  s.city = file.wholeLine();  // a city may hold commas
  file.readItem(s.homePhone);
  file.readItem(s.dataPhone);
  file.readItem(s.password);
  file.readItem(s.securityLevel);
  file.readItem(s.timesOn);
  file.readItem(s.lastDateOn);
  float secondsLeft;
  file.readItem(secondsLeft);
  float allowance;
  file.readItem(allowance);
  s.graphicsMode = file.item() == "GR" ? 1 : 0;

  file.readItem(s.pageLength);
  file.readItem(s.expertMode);
  file.readItem(s.conferences);
  file.readItem(s.conferenceNumber);
  file.readItem(s.expirationDate);
  file.readItem(s.userRecordNumber);
  file.readItem(s.defaultProtocol);
  file.readItem(s.uploadFiles);
  file.readItem(s.downloadFiles);
  file.readItem(s.downloadBytes);
  file.readItem(s.byteLimit);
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
  if (!old.openForRereading(doorConfig.dropFilePath)) return RereadCause();
  std::string port, portLocked, node;
  int32_t speed;
  old.readItem(port);
  old.readItem(speed);
  old.readItem(s.dataBits);
  old.readItem(node);
  old.readItem(portLocked);
  std::vector<std::string> kept;
  while (!old.atEnd()) {
    std::string text;
    old.copyLine(text);
    if (old.lineNumber > linesOwned) kept.push_back(text);
  }
  const bool changedMeanwhile = old.endReached;
  old.close();
  if (changedMeanwhile) return lostLinesCause;

  DropTextFile out;
  if (!out.create(doorConfig.dropFilePath)) return FailureCause();
  out.writeLine(port);
  out.writeNumber(double(speed));
  out.writeNumber(s.dataBits);
  out.writeNumber(s.nodeNumber);
  out.writeLine(portLocked);
  out.writeLine(YesOrNo(s.displayOn));
  out.writeLine(YesOrNo(s.printerOn));
  out.writeLine(YesOrNo(s.pageBell));
  out.writeLine(YesOrNo(s.callerAlarm));
  out.writeLine(s.userName);
  out.writeLine(s.city);
  out.writeLine(s.homePhone);
  out.writeLine(s.dataPhone);
  out.writeLine(s.password);
  out.writeNumber(float(s.securityLevel));
  out.writeNumber(float(s.timesOn));
  out.writeLine(s.lastDateOn);
  const float minutesLeft = MinutesLeftAtExit();
  out.writeNumber(minutesLeft * 60);
  out.writeNumber(minutesLeft);
  out.writeLine(GraphicsWord());
  out.writeNumber(float(s.pageLength));
  out.writeLine(s.expertMode);
  out.writeLine(s.conferences);
  out.writeNumber(float(s.conferenceNumber));
  out.writeLine(s.expirationDate);
  out.writeNumber(s.userRecordNumber);
  out.writeLine(s.defaultProtocol);
  out.writeNumber(float(s.uploadFiles));
  out.writeNumber(float(s.downloadFiles));
  out.writeNumber(s.downloadBytes);
  out.writeNumber(s.byteLimit);
  for (const std::string& text : kept) out.writeLine(text);
  return out.closeWritten();
}
