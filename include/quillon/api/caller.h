#pragma once
/// @file
/// The caller as a value: who is on line, from where, on which node, with how much time.
#include <string>

namespace quillon {

/// What the door knows of the caller at one moment, read from the drop file (or the local
/// logon): a copy, so changing nothing of the call.
class Caller {
 public:
  /// The caller as the door knows them now; call it after StartDoor.
  static Caller Now();

  /// The caller's name as the BBS gives it (DOOR32.SYS line 6, DOOR.SYS line 10, ...).
  const std::string& Name() const { return name; }
  /// The caller's handle (DOOR32.SYS line 7); the name where the drop file gives none.
  const std::string& Alias() const { return alias; }
  /// Where the caller is from, without the blanks around it; empty when not given.
  const std::string& City() const { return city; }
  /// The BBS's node the caller is on.
  int Node() const { return node; }
  /// Whole minutes the caller has left; 0 once the time is up.
  int MinutesLeft() const { return minutesLeft; }
  /// The caller's security level on the BBS.
  int SecurityLevel() const { return securityLevel; }
  /// The caller's terminal takes ANSI colour sequences.
  bool Ansi() const { return ansi; }
  /// The caller sits at the sysop's console: nothing goes to a line.
  bool Local() const { return local; }

  // The BBS's switches, which the sysop toggles with hot keys and the drop file carries back.
  /// The caller's output goes to the printer too (F3).
  bool PrinterOn() const { return printerOn; }
  /// The sysop hears the caller's page bell (F4).
  bool PageBell() const { return pageBell; }
  /// The sysop is alerted when this caller logs on (F7).
  bool CallerAlarm() const { return callerAlarm; }
  /// The BBS ends after this call (Alt-X).
  bool ExitToDos() const { return exitToDos; }
  /// The sysop takes the next call (Alt-N).
  bool SysopNext() const { return sysopNext; }
  /// The BBS shows the call on its screen.
  bool DisplayOn() const { return displayOn; }

 private:
  Caller() = default;

  std::string name;
  std::string alias;
  std::string city;
  int node = 0;
  int minutesLeft = 0;
  int securityLevel = 0;
  bool ansi = false;
  bool local = false;
  bool printerOn = false;
  bool pageBell = false;
  bool callerAlarm = false;
  bool exitToDos = false;
  bool sysopNext = false;
  bool displayOn = false;
};

}  // namespace quillon
