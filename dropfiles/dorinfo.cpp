#include "dropfiles/dorinfo.h"

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/run_report.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_value.h"

namespace {

// In the speed line "2400 BAUD,N,8,1" the data bits stand 8 places after the blank.
constexpr size_t dataBitsAfterBlank = 8;
constexpr std::string_view dorinfoWord = "DORINFO";

}  // namespace

float TakeDorinfoLines(DropTextFile& file) {
  CallerSession& s = callerSession;
  for (int unused = 1; unused <= 3; ++unused) file.wholeLine();  // board and sysop names
  const std::string port = file.wholeLine();
  const std::string speedLine = file.wholeLine();
  float line6;
  file.readItem(line6);
  s.firstName = file.wholeLine();
  const std::string lastName = file.wholeLine();
  s.city = file.wholeLine();
  file.readItem(s.graphicsMode);
  file.readItem(s.securityLevel);
  float allowance;
  file.readItem(allowance);

  const size_t blank = speedLine.find(' ');
  if (blank == std::string::npos) {
    // A bare speed: the settings are not there, so the data bits stay 8.
    s.baudRate = RoundToInt32(NumberValue(speedLine));
  } else {
    s.baudRate = RoundToInt32(NumberValue(std::string_view(speedLine).substr(0, blank)));
    if (blank + dataBitsAfterBlank < speedLine.size()) {
      s.dataBits = float(DigitValueAt(speedLine, blank + dataBitsAfterBlank));
    }
  }
  s.comPort = float(DigitValueAt(port, 3));
  s.userName = s.firstName + " " + lastName;
  if (s.baudRate == 0) {
    s.baudRate = 1;
    s.comPort = 0;
  }
  return allowance;
}

float DorinfoNode(const std::string& path) {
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
  if (!old.openForRereading(doorConfig.dropFilePath)) return RereadCause();
  std::string copied[5];
  for (std::string& text : copied) old.copyLine(text);
  float line6;
  old.readItem(line6);
  std::string firstName, lastName;
  old.copyLine(firstName);
  old.copyLine(lastName);
  old.wholeLine();  // the city comes from the session
  old.readItem(s.graphicsMode);
  const bool changedMeanwhile = old.endReached;
  old.close();
  if (changedMeanwhile) return lostLinesCause;

  DropTextFile out;
  if (!out.create(doorConfig.dropFilePath)) return FailureCause();
  for (const std::string& text : copied) out.writeLine(text);
  out.writeNumber(line6);
  out.writeLine(firstName);
  out.writeLine(lastName);
  out.writeLine(s.city);
  out.writeNumber(s.graphicsMode);
  out.writeNumber(float(s.securityLevel));
  out.writeNumber(MinutesLeftAtExit());
  return out.closeWritten();
}
