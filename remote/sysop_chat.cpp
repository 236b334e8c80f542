#include "remote/sysop_chat.h"

#include <cmath>

#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/whole_numbers.h"
#include "quillon/print.h"
#include "remote/caller_input.h"
#include "remote/time_limit.h"

namespace quillon {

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
  // The names come from the drop file: codes in them are never carried out.
  const std::string greeting =
      "Hello, " + callerSession.userName + ". This is " + callerSession.sysopName + ". ";
  PrintLiteral(greeting, 0, 0, sysopColour);
  wait.answerBeforeChat = answerText;
  answerText = greeting;
  wait.maximumLengthBeforeChat = wait.maximumLength;
  wait.maximumLength = noLimit;
  wait.chatActive = true;
  wait.chatStart = int32_t(WholeBelow(TimeOfDaySeconds()));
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
  ShowPromptAgain(wait);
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
  PrintLiteral(answerText, 0, 0, keepColours);
}

}  // namespace quillon
