/*
 * Moves a twelve-line text drop file into the shared caller session at start and writes it back at
 * exit. ReadDorinfo hands TakeDorinfoLines to ReadDropLines, passes the allowance it returns to
 * CompleteSession, then sets what the lines do not carry. WriteDorinfo rereads the first ten lines
 * of the old file before it creates the new one, because creating replaces the file the kept lines
 * come from.
 */
#include "dropfiles/dorinfo.h"

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_value.h"

namespace quillon {

namespace {

// In the speed line "2400 BAUD,N,8,1" the data bits stand 8 places after the blank.
constexpr size_t dataBitsAfterBlank = 8;
constexpr std::string_view dorinfoWord = "DORINFO";

}  // namespace

float TakeDorinfoLines(DropTextFile& file) {
  CallerSession& s = callerSession;
  for (int unused = 1; unused <= 3; ++unused) file.WholeLine();  // board and sysop names
  const std::string port = file.WholeLine();
  const std::string speedLine = file.WholeLine();
  float line6;
  file.ReadItem(line6);
  s.firstName = file.WholeLine();
  const std::string lastName = file.WholeLine();
  s.city = file.WholeLine();
  file.ReadItem(s.graphicsMode);
  file.ReadItem(s.securityLevel);
  float allowance;
  file.ReadItem(allowance);

  const size_t blank = speedLine.find(' ');
  if (blank == std::string::npos) {
    // A bare speed: the settings are not there, so the data bits stay 8.
    s.baudRate = RoundToInt32(NumberValue(speedLine));
  } else {
    s.baudRate = RoundToInt32(NumberValue(std::string_view(speedLine).substr(0, blank)));
    if (blank + dataBitsAfterBlank < speedLine.size()) {
      // For "2400 BAUD,N,8,1" the blank is at 4, so the digit at index 12, "8", is taken.
      s.dataBits = float(DigitValueAt(speedLine, blank + dataBitsAfterBlank));
    }
  }
  // Index 3 is the digit of a name such as "COM2"; a character that is no digit gives port 0.
  s.comPort = float(DigitValueAt(port, 3));
  s.userName = s.firstName + " " + lastName;
  // A speed that reads as 0 becomes speed 1 on port 0, the pair the PCBoard 14 reader sets for
  // "COM0:".
  if (s.baudRate == 0) {
    s.baudRate = 1;
    s.comPort = 0;
  }
  return allowance;
}

float DorinfoNode(const std::string& path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // name.
  const std::string name = UpperCase(path.substr(path.find_last_of("\\/:") + 1));
  const size_t word = name.find(dorinfoWord);
  if (word == std::string::npos) return 1;
  float node = 0;
  for (size_t i = word + dorinfoWord.size(); i < name.size() && name[i] >= '0' && name[i] <= '9';
       ++i) {
    node = node * 10 + float(name[i] - '0');
  }
  return node > 0 ? node : 1;
}

void ReadDorinfo(const std::string& irqOption, const std::string& addressOption) {
  const float allowance = ReadDropLines(TakeDorinfoLines);
  CompleteSession(allowance, irqOption, addressOption);
  callerSession.pageBell = 0;
  callerSession.callerAlarm = 0;
  callerSession.nodeNumber = DorinfoNode(doorConfig.dropFilePath);
}

std::string WriteDorinfo() {
  CallerSession& s = callerSession;
  DropTextFile old;
  if (!old.OpenForRereading(doorConfig.dropFilePath)) return RereadCause(old.refusal);
  std::string copied[5];
  for (std::string& text : copied) old.CopyLine(text);
  float line6;
  old.ReadItem(line6);
  std::string firstName, lastName;
  old.CopyLine(firstName);
  old.CopyLine(lastName);
  old.WholeLine();  // the city comes from the session
  old.ReadItem(s.graphicsMode);
  // Nothing resets endReached, so one test after the last read covers all ten lines.
  const bool changedMeanwhile = old.endReached;
  old.Close();
  if (changedMeanwhile) return lostLinesCause;

  DropTextFile out;
  if (!out.Create(doorConfig.dropFilePath)) return FailureCause();
  for (const std::string& text : copied) out.WriteLine(text);
  out.WriteNumber(line6);
  out.WriteLine(firstName);
  out.WriteLine(lastName);
  out.WriteLine(s.city);
  out.WriteNumber(s.graphicsMode);
  out.WriteNumber(float(s.securityLevel));
  out.WriteNumber(MinutesLeftAtExit());
  return out.CloseWritten();
}

}  // namespace quillon
