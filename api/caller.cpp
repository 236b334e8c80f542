#include "quillon/api/caller.h"

#include <algorithm>
#include <cmath>

#include "dropfiles/caller_session.h"
#include "quillon/input.h"
#include "quillon/print.h"

namespace quillon {

namespace {

// The BBS's switches are -1 or 0; any value but 0 is on, as the hot keys toggle them.
bool On(float flag) { return flag != 0; }

// A fixed field holds zero bytes until a drop file fills it.
std::string FieldText(const std::string& padded) {
  return Trim(padded.substr(0, padded.find('\0')));
}

}  // namespace

Caller Caller::Now() {
  const CallerSession& s = callerSession;
  Caller caller;
  caller.name = s.realName.empty() ? s.userName : s.realName;
  caller.alias = s.alias.empty() ? caller.name : s.alias;
  caller.city = FieldText(s.city.Text());
  caller.node = int(s.nodeNumber);
  caller.minutesLeft = std::max(0, int(std::floor(MinutesLeftNow())));
  caller.securityLevel = s.securityLevel;
  caller.ansi = s.graphicsMode != 0;
  caller.local = LocalSession();
  caller.printerOn = On(s.printerOn);
  caller.pageBell = On(s.pageBell);
  caller.callerAlarm = On(s.callerAlarm);
  caller.exitToDos = On(s.exitToDos);
  caller.sysopNext = On(s.sysopNext);
  caller.displayOn = On(s.displayOn);
  return caller;
}

}  // namespace quillon
