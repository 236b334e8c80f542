/*
 * Carries a Wildcat caller from CALLINFO.BBS into the caller session and back again at the door's
 * end. The reader takes the values strictly in line order, since each read moves the file on, and
 * then settles port and clock through CompleteSession. The writer first reads the old file again
 * for what the session does not hold, and only then creates the new one under the same path.
 */
#include "dropfiles/callinfo_bbs.h"

#include <map>

#include "door/door_config.h"
#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"

namespace quillon {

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
  file.ReadItem(s.userName);
  float code;
  file.ReadItem(code);
  bool codeKnown = false;
  for (size_t k = 0; k < std::size(speedOfCode); ++k) {
    if (code == float(k)) {
      s.baudRate = speedOfCode[k];
      codeKnown = true;
    }
  }
  s.city = file.WholeLine();  // a city may hold commas
  file.ReadItem(s.securityLevel);
  float allowance;
  file.ReadItem(allowance);
  s.graphicsMode = file.Item() == "COLOR" ? 1 : 0;
  file.ReadItem(s.password);
  file.ReadItem(s.userRecordNumber);
  file.ReadItem(s.wildcatLine9);
  file.ReadItem(s.timeOn);
  // The value is dropped, but the read must stay, or every later field would take the line before
  // its own.
  file.Item();  // line 11 is Wildcat's own; the writer copies it
  file.ReadItem(s.conferences);
  file.ReadItem(s.wildcatLine13);
  file.ReadItem(s.wildcatLine14);
  file.ReadItem(s.byteLimit);
  file.ReadItem(s.downloadBytes);
  file.ReadItem(s.homePhone);
  file.ReadItem(s.lastDateOn);
  s.expertMode = file.Item() == "NOVICE" ? "N" : "Y";
  file.ReadItem(s.defaultProtocol);
  file.ReadItem(s.wildcatLine21);
  file.ReadItem(s.timesOn);
  file.ReadItem(s.pageLength);
  file.ReadItem(s.wildcatLine24);
  file.ReadItem(s.uploadFiles);
  file.ReadItem(s.downloadFiles);
  s.dataBits = file.Item() == "7" ? 7 : 8;
  const bool local = file.Item() == "LOCAL";
  const std::string port = file.Item();
  // The last character is the port's digit, so COM2 gives 2. An empty line is caught first because
  // size() - 1 would wrap round to a huge index.
  s.comPort = port.empty() ? 0 : float(DigitValueAt(port, port.size() - 1));
  // This comes after the speed code because a local caller's file may still carry a valid code;
  // the 1 set here must win, as CompleteSession opens a port for any other speed.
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
  // None of these three has a line in this layout, so they get fixed values; the run log's start
  // line will therefore name node 1.
  callerSession.pageBell = 0;
  callerSession.callerAlarm = 0;
  callerSession.nodeNumber = 1;
}

std::string WriteCallinfoBbs() {
  CallerSession& s = callerSession;
  DropTextFile old;
  if (!old.OpenForRereading(doorConfig.dropFilePath)) return RereadCause(old.refusal);
  std::string text;
  old.ReadLine(text);
  float code;
  // The old code is written back rather than worked out from the speed: a code of 7 runs at 38400,
  // which would otherwise go back as 5.
  old.ReadItem(code);
  std::map<int, std::string> copied;  // by line number
  while (!old.AtEnd()) {
    old.CopyLine(text);
    // After CopyLine the line number is that of the line just copied, so it serves as the key.
    if (old.lineNumber == lineCopiedInside || old.lineNumber >= firstLineCopied) {
      copied[old.lineNumber] = text;
    }
  }
  // A file cut to 20 lines since the start ends with line number 20, below 29. The return comes
  // before Create, so such a file is left as it is.
  const bool changedMeanwhile = old.endReached || old.lineNumber < firstLineCopied;
  old.Close();
  if (changedMeanwhile) return lostLinesCause;

  DropTextFile out;
  if (!out.Create(doorConfig.dropFilePath)) return FailureCause();
  out.WriteLine(s.userName);
  out.WriteNumber(code);
  out.WriteLine(s.city);
  out.WriteNumber(float(s.securityLevel));
  out.WriteNumber(MinutesLeftAtExit());
  out.WriteLine(s.graphicsMode == 1 ? "COLOR" : "MONO");
  out.WriteLine(s.password);
  out.WriteNumber(s.userRecordNumber);
  out.WriteNumber(float(s.wildcatLine9));
  out.WriteLine(s.timeOn);
  out.WriteLine(copied[lineCopiedInside]);
  out.WriteLine(s.conferences);
  out.WriteNumber(float(s.wildcatLine13));
  out.WriteNumber(s.wildcatLine14);
  out.WriteNumber(s.byteLimit);
  out.WriteNumber(s.downloadBytes);
  out.WriteLine(s.homePhone);
  out.WriteLine(s.lastDateOn);
  out.WriteLine(s.expertMode.Text() == "N" ? "NOVICE" : "EXPERT");
  out.WriteLine(s.defaultProtocol);
  out.WriteLine(s.wildcatLine21);
  out.WriteNumber(float(s.timesOn));
  out.WriteNumber(float(s.pageLength));
  out.WriteNumber(float(s.wildcatLine24));
  out.WriteNumber(float(s.uploadFiles));
  out.WriteNumber(float(s.downloadFiles));
  out.WriteLine(NumberText(s.dataBits));
  // A caller whose carrier dropped is no local caller, though the session has no port left.
  out.WriteLine(s.baudRate == 1 && s.comPort == 0 ? "LOCAL" : "REMOTE");
  for (const auto& [number, line] : copied) {
    if (number >= firstLineCopied) out.WriteLine(line);
  }
  return out.CloseWritten();
}

}  // namespace quillon
