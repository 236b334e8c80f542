/*
 * Acts on the sysop's local hot keys: a key string is reduced to its scan code, which flips a flag
 * in the caller's session, opens a shell or ends the door. The flags live in callerSession, and
 * the status line is redrawn after each flip so the sysop sees the new state.
 */
#include "remote/sysop_keys.h"

#include "dropfiles/caller_session.h"
#include "remote/caller_input.h"
#include "remote/status_line.h"
#include "remote/sysop_shell.h"

namespace quillon {

namespace {

constexpr float flagOn = -1;
constexpr float flagOff = 0;

// Any value but on turns on, as the BBS may have left something other than -1 or 0.
void Toggle(float& flag) { flag = flag == flagOn ? flagOff : flagOn; }

}  // namespace

bool IsExtendedKey(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }

uint8_t ScanCode(const std::string& key) { return IsExtendedKey(key) ? uint8_t(key[1]) : 0; }

void HandleSysopKey(const std::string& key, float& deadline) {
  switch (ScanCode(key)) {
    case scanF8: ReturnToBbs();
    case scanF3:
      Toggle(callerSession.printerOn);
      DrawStatusLine();
      break;
    case scanF4:
      Toggle(callerSession.pageBell);
      DrawStatusLine();
      break;
    // The old deadline may have passed while the shell ran, so the wait for a key starts afresh.
    case scanF5:
      ShellToDos();
      deadline = KeyboardDeadline();
      break;
    case scanF7:
      Toggle(callerSession.callerAlarm);
      DrawStatusLine();
      break;
    case scanAltX:
      Toggle(callerSession.exitToDos);
      // Alt-X and Alt-N exclude each other: each clears the other's flag.
      callerSession.sysopNext = flagOff;
      DrawStatusLine();
      break;
    case scanAltN:
      Toggle(callerSession.sysopNext);
      callerSession.exitToDos = flagOff;
      DrawStatusLine();
      break;
    default: break;
  }
}

}  // namespace quillon
