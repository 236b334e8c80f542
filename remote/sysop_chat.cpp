#include "remote/sysop_chat.h"

#include <cmath>

#include "door/pc_colours.h"
#include "dropfiles/caller_session.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "remote/caller_input.h"
#include "remote/time_limit.h"

namespace {

constexpr int brightWhite = 15;
constexpr int sysopColour = lightGreen;
constexpr size_t clockLength = 5;  // "HH:MM"

std::string ClockText() { return TimeOfDayText().substr(0, clockLength); }

}  // namespace

void StartChat(PromptWait& wait) {
  NewLines(3);
  PrintText("Sysop started chat at " + ClockText(), 0, 1, brightWhite);
  NewLines(1);
  // The caller's name goes out as it stands: codes in a name are never carried out.
  PrintText("Hello, ", 0, 0, sysopColour);
  EchoKey(callerSession.userName);
  const std::string rest = ". This is " + callerSession.sysopName + ". ";
  PrintText(rest, 0, 0, sysopColour);
  wait.answerBeforeChat = answerText;
  answerText = "Hello, " + callerSession.userName + rest;
  wait.maximumLengthBeforeChat = wait.maximumLength;
  wait.maximumLength = noLimit;
  wait.chatActive = true;
  wait.chatStart = int32_t(std::floor(TimeOfDaySeconds()));
}

void EndChat(PromptWait& wait) {
  wait.chatActive = false;
  NewLines(3);
  PrintText("Sysop ended chat at " + ClockText(), 0, 1, brightWhite);
  answerText.clear();
  NewLines(2);
  wait.maximumLength = wait.maximumLengthBeforeChat;
  CreditChatTime(wait.chatStart);
  answerText = wait.answerBeforeChat;
  ShowPrompt(wait);
}

void WrapChatLine() {
  // The chat line starts at column 1, so a character's place in it is its column.
  const size_t blank = answerText.rfind(' ');
  if (blank == std::string::npos) {
    answerText.clear();
    return;
  }
  EraseToColumn(int(blank) + 1);
  NewLines(1);
  answerText.erase(0, blank + 1);
  // As typed: what the chat carries is never read as codes.
  EchoKey(answerText);
}
