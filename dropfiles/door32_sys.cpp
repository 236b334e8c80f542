#include "dropfiles/door32_sys.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "door/start_up.h"
#include "dropfiles/caller_session.h"
#include "platform/pc/far_side.h"

namespace quillon {

Door32Connection door32Connection;

namespace {

constexpr int callerPort = 1;                // a handed-over connection is always COM1
constexpr int32_t unknownSpeed = 38400;      // for a speed of 0 or none at all
constexpr float firstGraphicsEmulation = 1;  // ANSI; Avatar, RIP and beyond draw with it too
constexpr std::string_view telnetFreeBbs = "SYNCHRONET";

// A name line without the blanks around it: a line of blanks names nobody.
std::string NameLine(DropTextFile& file) {
  std::string name = file.WholeLine();
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

float TakeDoor32Lines(DropTextFile& file) {
  CallerSession& s = callerSession;
  int16_t comm;
  file.ReadItem(comm);
  file.ReadItem(door32Connection.handle);
  int32_t& speed = door32Connection.speed;
  file.ReadItem(speed);
  std::string bbs = file.WholeLine();  // the BBS's name and version
  bbs.erase(0, bbs.find_first_not_of(" \t"));
  std::transform(bbs.begin(), bbs.end(), bbs.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  door32Connection.telnetFramed = bbs.rfind(telnetFreeBbs, 0) != 0;
  file.ReadItem(s.userRecordNumber);
  const std::string realName = NameLine(file);
  const std::string alias = NameLine(file);
  file.ReadItem(s.securityLevel);
  float allowance;
  file.ReadItem(allowance);
  float emulation;
  file.ReadItem(emulation);
  file.ReadItem(s.nodeNumber);

  s.realName = realName;
  s.alias = alias;
  s.userName = alias.empty() ? realName : alias;
  s.graphicsMode = emulation >= firstGraphicsEmulation ? 1 : 0;
  // A comm type the layout does not know has no port to talk through: the caller is local.
  door32Connection.comm = comm == int16_t(Door32Comm::serial)   ? Door32Comm::serial
                          : comm == int16_t(Door32Comm::telnet) ? Door32Comm::telnet
                                                                : Door32Comm::local;
  SetDoor32Remote(door32Connection.comm != Door32Comm::local);
  return allowance;
}

void SetDoor32Remote(bool remote) {
  CallerSession& s = callerSession;
  if (!remote) {
    s.baudRate = 1;
    s.comPort = 0;
  } else {
    s.baudRate = door32Connection.speed > 0 ? door32Connection.speed : unknownSpeed;
    s.comPort = callerPort;
  }
}

void ReadDoor32Sys(const std::string& irqOption, const std::string& addressOption) {
  const float allowance = ReadDropLines(TakeDoor32Lines);
  SplitFirstName();
  const Door32Connection& line = door32Connection;
  LineHandOver given;
  given.kind = line.comm == Door32Comm::telnet   ? StarterLine::connection
               : line.comm == Door32Comm::serial ? StarterLine::serialPort
                                                 : StarterLine::none;
  given.handle = line.handle;
  given.telnetFramed = line.telnetFramed;
  // A comm type 0 file may still have its caller on a line: Linux BBSes write it for a door
  // they run on the caller's pty or socket. The host knows where the caller really is.
  std::string why;
  switch (HandOverLine(callerPort, given, why)) {
    case HandOverAnswer::local: SetDoor32Remote(false); break;
    case HandOverAnswer::line: SetDoor32Remote(true); break;
    case HandOverAnswer::noLine:
      FailStartUp("Serial port of the caller not given: name its device with --line");
    case HandOverAnswer::failed:
      FailStartUp("The caller's connection (DOOR32.SYS line 2: " + std::to_string(line.handle) +
                      ") cannot be used",
                  why);
  }
  CompleteSession(allowance, irqOption, addressOption);
}

}  // namespace quillon
