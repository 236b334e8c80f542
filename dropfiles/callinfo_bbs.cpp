#include "dropfiles/callinfo_bbs.h"

#include <map>

#include "door/door_config.h"
#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"

namespace {

constexpr int lineCopiedInside = 11;
constexpr int firstLineCopied = 29;

// Line 2's speed codes.
constexpr int32_t speedOfCode[] = {2400, 300, 1200, 9600, 19200, 38400};
// Synchronet writes 6 for 38400 and 7 for any other rate; a remote caller with a code the
// table lacks gets the port at this speed, as DOOR32.SYS's rule for a speed of 0 does.
constexpr int32_t unknownCodeSpeed = 38400;

}  // namespace

float TakeCallinfoLines(DropTextFile& file) {
  CallerSession& s = callerSession;
  file.readItem(s.userName);
  float code;
  file.readItem(code);
  bool codeKnown = false;
  for (size_t k = 0; k < std::size(speedOfCode); ++k) {
    if (code == float(k)) {
      s.baudRate = speedOfCode[k];
      codeKnown = true;
    }
  }
  s.city = file.wholeLine();  // a city may hold commas
  file.readItem(s.securityLevel);
  float allowance;
  file.readItem(allowance);
  s.graphicsMode = file.item() == "COLOR" ? 1 : 0;
  file.readItem(s.password);
  file.readItem(s.userRecordNumber);
  file.readItem(s.wildcatLine9);
  file.readItem(s.timeOn);
  file.item();  // line 11 is Wildcat's own; the writer copies it
  file.readItem(s.conferences);
  file.readItem(s.wildcatLine13);
  file.readItem(s.wildcatLine14);
  file.readItem(s.byteLimit);
  file.readItem(s.downloadBytes);
  file.readItem(s.homePhone);
  file.readItem(s.lastDateOn);
  s.expertMode = file.item() == "NOVICE" ? "N" : "Y";
  file.readItem(s.defaultProtocol);
  file.readItem(s.wildcatLine21);
  file.readItem(s.timesOn);
  file.readItem(s.pageLength);
  file.readItem(s.wildcatLine24);
  file.readItem(s.uploadFiles);
  file.readItem(s.downloadFiles);
  s.dataBits = file.item() == "7" ? 7 : 8;
  const bool local = file.item() == "LOCAL";
  const std::string port = file.item();
  s.comPort = port.empty() ? 0 : float(DigitValueAt(port, port.size() - 1));
  if (local) {
    s.baudRate = 1;
    s.comPort = 0;
  } else if (!codeKnown) {
    s.baudRate = unknownCodeSpeed;
    std::string codeText = NumberText(code);
    if (codeText[0] == ' ') codeText.erase(0, 1);
    ReportWarning("CALLINFO.BBS line 2 has speed code " + codeText +
                  ", which the Wildcat table lacks, so the port opens at " +
                  std::to_string(unknownCodeSpeed));
  }
  return allowance;
}

void ReadCallinfoBbs(const std::string& irqOption, const std::string& addressOption) {
  const float allowance = ReadDropLines(TakeCallinfoLines);
  SplitFirstName();
  CompleteSession(allowance, irqOption, addressOption);
  callerSession.pageBell = 0;
  callerSession.callerAlarm = 0;
  callerSession.nodeNumber = 1;
}

std::string WriteCallinfoBbs() {
  CallerSession& s = callerSession;
  DropTextFile old;
  if (!old.openForRereading(doorConfig.dropFilePath)) return RereadCause();
  std::string text;
  old.readLine(text);
  float code;
  old.readItem(code);
  std::map<int, std::string> copied;  // by line number
  while (!old.atEnd()) {
    old.copyLine(text);
    if (old.lineNumber == lineCopiedInside || old.lineNumber >= firstLineCopied) {
      copied[old.lineNumber] = text;
    }
  }
  const bool changedMeanwhile = old.endReached || old.lineNumber < firstLineCopied;
  old.close();
  if (changedMeanwhile) return lostLinesCause;

  DropTextFile out;
  if (!out.create(doorConfig.dropFilePath)) return FailureCause();
  out.writeLine(s.userName);
  out.writeNumber(code);
  out.writeLine(s.city);
  out.writeNumber(float(s.securityLevel));
  out.writeNumber(MinutesLeftAtExit());
  out.writeLine(s.graphicsMode == 1 ? "COLOR" : "MONO");
  out.writeLine(s.password);
  out.writeNumber(s.userRecordNumber);
  out.writeNumber(float(s.wildcatLine9));
  out.writeLine(s.timeOn);
  out.writeLine(copied[lineCopiedInside]);
  out.writeLine(s.conferences);
  out.writeNumber(float(s.wildcatLine13));
  out.writeNumber(s.wildcatLine14);
  out.writeNumber(s.byteLimit);
  out.writeNumber(s.downloadBytes);
  out.writeLine(s.homePhone);
  out.writeLine(s.lastDateOn);
  out.writeLine(s.expertMode.Text() == "N" ? "NOVICE" : "EXPERT");
  out.writeLine(s.defaultProtocol);
  out.writeLine(s.wildcatLine21);
  out.writeNumber(float(s.timesOn));
  out.writeNumber(float(s.pageLength));
  out.writeNumber(float(s.wildcatLine24));
  out.writeNumber(float(s.uploadFiles));
  out.writeNumber(float(s.downloadFiles));
  out.writeLine(NumberText(s.dataBits));
  // A caller whose carrier dropped is no local caller, though the session has no port left.
  out.writeLine(s.baudRate == 1 && s.comPort == 0 ? "LOCAL" : "REMOTE");
  for (const auto& [number, line] : copied) {
    if (number >= firstLineCopied) out.writeLine(line);
  }
  return out.closeWritten();
}
