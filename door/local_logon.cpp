/*
 * Fills callerSession from two questions at the local keyboard and from fixed values, in place of
 * a BBS's drop file. LocalLogon checks for a keyboard, clears both windows, then asks through Ask,
 * which prints the question in colour and reads the reply with ReadLocalLine. CompleteSession is
 * called once the name, graphics mode and port are set.
 */
#include "door/local_logon.h"

#include "door/command_line.h"
#include "door/door_config.h"
#include "door/start_up.h"
#include "dropfiles/caller_session.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/cpu.h"
#include "quillon/print.h"
#include "screen/control_bytes.h"
#include "screen/text_window.h"

namespace quillon {

namespace {

constexpr size_t longestAnswer = 60;
constexpr float localAllowance = 500;  // minutes
constexpr float flagOn = -1;
constexpr float flagOff = 0;

std::string Ask(const std::string& question, int colour) {
  SetLocalColour(colour, black);
  LocalWrite(question + "? ", false);
  return ReadLocalLine();
}

}  // namespace

std::string ReadLocalLine() {
  std::string answer;
  for (;;) {
    std::string key;
    if (!KeyPressed(key)) {
      GiveUpTimeSlice();
      continue;
    }
    const auto character = uint8_t(key[0]);
    if (character == carriageReturn) break;
    // Enter and Backspace are tested before the length limit, so a full line of 60 can still be
    // ended or shortened.
    if (character == backspace) {
      if (answer.empty()) continue;
      answer.pop_back();
      LocalWrite("\b \b", false);
      continue;
    }
    // Extended keys (a zero byte first) and control keys edit nothing.
    if (character < ' ' || character == rubout || answer.size() >= longestAnswer) continue;
    answer += key;
    LocalWrite(key, false);
  }
  LocalWrite("", true);
  // Blanks are dropped only now, so those typed around the answer have used up part of the 60.
  return Trim(answer);
}

void LocalLogon() {
  CallerSession& s = callerSession;
  s.dataBits = 8;
  s.sysopName = doorConfig.sysopFirstName + " " + doorConfig.sysopLastName;
  // ExitDoor leaves the port alone when the rate is 1.
  s.baudRate = 1;
  s.memorizedMessage = 0;
  s.byteLimit = 999;
  s.wildcatLine9 = 0;
  s.userRecordNumber = 0;

  // Nobody could ever answer the questions: waiting for them would never end.
  if (!DosKeyboardAttached()) {
    FailStartUp("Local mode needs someone at the sysop's keyboard!",
                "there is no console to type at");
  }
  int16_t status;
  ClearWindow(CallerWindow, status);
  ClearWindow(StatusWindow, status);
  s.userName = UpperCase(Ask("Please enter your full complete name", yellow));
  SplitFirstName();
  const std::string graphics = Ask("Do you want ANSI graphics (Y/N)", lightGreen);
  // Just the first letter counts: yes gives 1, while an empty answer gives an empty substr and so
  // 0.
  s.graphicsMode = UpperCase(graphics.substr(0, 1)) == "Y" ? 1 : 0;

  s.comPort = 0;
  CompleteSession(localAllowance, "", "");  // a local session opens no port
  s.pageBell = flagOn;
  s.callerAlarm = flagOn;
  s.displayOn = flagOff;
  s.printerOn = flagOff;
  s.nodeNumber = 1;
  s.conferenceNumber = 0;
}

}  // namespace quillon
