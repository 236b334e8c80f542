#include "remote/caller_input.h"

#include <algorithm>
#include <cmath>

#include "door/door_config.h"
#include "door/exit_door.h"
#include "dropfiles/caller_session.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/cpu.h"
#include "platform/pc/whole_numbers.h"
#include "quillon/print.h"
#include "quillon/prompts.h"
#include "remote/prompt_wait.h"
#include "remote/remote_channel.h"
#include "remote/status_line.h"
#include "remote/sysop_chat.h"
#include "remote/sysop_keys.h"
#include "remote/time_limit.h"
#include "screen/control_bytes.h"

namespace quillon {

std::string answerText;
float keyboardTimeout = 0;
int promptColumn = 1;

namespace {

constexpr float secondsPerDay = 86400;
constexpr float halfDay = secondsPerDay / 2;
// Below this many minutes left every pass checks the time limit, so the warnings come while
// nobody types.
constexpr float closeToTimeLimit = 7;
constexpr int callerChatColour = lightCyan;
constexpr int sysopChatColour = lightGreen;
// The last column a prompt and its key may take: the window breaks the line on the 80th, and
// a prompt is wiped by backspaces, which cannot go back over a line break.
constexpr int lastPromptColumn = 79;
// How long the rest of a key's escape sequence may take to follow its ESC.
constexpr double sequenceWaitSeconds = 0.25;
constexpr size_t longestSequence = 16;

// A caller's byte taken while looking for the end of an escape sequence that was none.
std::string heldCallerKey;
uint64_t answersCompleted = 0;

float SecondsNow() { return float(WholeBelow(TimeOfDaySeconds())); }

// Most terminals send DEL for their Backspace key, so DEL erases in typed text; a single key
// is taken as typed, DEL like any other.
bool ErasesKey(const PromptWait& wait, const std::string& key) {
  const uint8_t byte = uint8_t(key[0]);
  return byte == backspace || (byte == rubout && wait.maximumLength != singleKey);
}

// A key that would act on a terminal rather than show on it.
bool IsControlKey(const std::string& key) {
  return uint8_t(key[0]) < ' ' || uint8_t(key[0]) == rubout;
}

// The caller's next byte, waited for a short while: the rest of a key's sequence comes with
// its ESC, or not at all.
std::string FollowingCallerKey() {
  const double start = TimeOfDaySeconds();
  for (;;) {
    std::string key = GetCallerKey();
    if (!key.empty()) return key;
    const double now = TimeOfDaySeconds();
    if (now < start || now - start >= sequenceWaitSeconds) return {};
    GiveUpTimeSlice();
  }
}

bool SequenceParameter(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

// After a caller's ESC that answered a prompt: the rest of a function or cursor key's
// sequence (CSI or SS3, the Linux console's ESC [ [ x too) is taken, so that it neither shows
// nor answers the next prompt. A byte that starts no such rest is kept for the next read.
void SkipSequenceRest() {
  std::string key = FollowingCallerKey();
  if (key == "O") {
    FollowingCallerKey();
    return;
  }
  if (key != "[") {
    heldCallerKey = key;
    return;
  }
  key = FollowingCallerKey();
  if (key == "[") {
    FollowingCallerKey();
    return;
  }
  for (size_t taken = 0; !key.empty() && taken < longestSequence; ++taken) {
    if (!SequenceParameter(uint8_t(key[0]))) return;  // the final byte
    key = FollowingCallerKey();
  }
}

// The prompt as it fits beside what its row holds already, with room for its key: leading
// blanks, which only centre it on a line of its own, give way first; a prompt that still does
// not fit starts on the next line.
std::string FittedPrompt(const std::string& wholePrompt, bool roomForKey) {
  const int keyRoom = roomForKey ? 1 : 0;
  const int column = LocalCursorColumn();
  if (column == 1) return wholePrompt;
  std::string prompt = wholePrompt;
  int over = column + int(VisibleText(prompt).size()) + keyRoom - 1 - lastPromptColumn;
  const size_t blanks = std::min(prompt.find_first_not_of(' '), prompt.size());
  const size_t dropped = std::min(blanks, size_t(std::max(over, 0)));
  prompt.erase(0, dropped);
  over -= int(dropped);
  if (over <= 0) return prompt;
  NewLines(1);
  return wholePrompt;
}

// Colour on the current background, locally and for the caller.
void SwitchBothSides(int colour) {
  SendToCaller(ColourSequence(colour, outputState.currentBackground));
}

// A carriage return, or the one key of a single-key answer. True when InputAnswer returns.
bool CompleteAnswer(const PromptWait& wait) {
  if (wait.chatActive) {
    // Chat lines do not count towards a page.
    answerText.clear();
    outputState.lineCount -= 1;
    NewLines(1);
    return false;
  }
  ++answersCompleted;
  if (wait.bareKey) return true;
  if (outputState.suppressInputNewline == 0) NewLines(1);
  outputState.suppressInputNewline = 0;
  return true;
}

// The shell's messages have ended the line the caller was on: the wait goes on below them, the
// prompt not shown again; in a chat, a new chat line starts.
void AfterShell(PromptWait& wait) {
  if (wait.chatActive) answerText.clear();
  else promptColumn = LocalCursorColumn();
}

// The keys of the local keyboard that never reach the answer. True when the key was one.
bool TakeSysopOnlyKey(PromptWait& wait, const std::string& key) {
  if (IsExtendedKey(key)) {
    if (ScanCode(key) == scanF10 && !wait.chatActive) {
      StartChat(wait);
    } else {
      HandleSysopKey(key, wait.deadline);
      if (ScanCode(key) == scanF5) AfterShell(wait);
    }
    return true;
  }
  if (key[0] == escape && wait.chatActive) {
    // Only the local ESC ends a chat; the caller's is a character of it.
    EndChat(wait);
    return true;
  }
  return false;
}

// What one pass of the wait did: found nothing to do, took a key or the like (more may be
// waiting, so the next pass comes at once), or completed the answer.
enum class Pass { idle, busy, answered };

Pass Answered(bool complete) { return complete ? Pass::answered : Pass::busy; }

bool KeyAllowed(const PromptWait& wait, const std::string& key) {
  if (wait.allowedKeys.empty()) return true;
  return wait.allowedKeys.find(UpperCase(key)) != std::string::npos;
}

double SecondsWaited(const PromptWait& wait) {
  double waited = TimeOfDaySeconds() - wait.started;
  if (waited < 0) waited += secondsPerDay;
  return waited;
}

// A key the wait got, from the caller or from the sysop's keyboard.
Pass TakeKey(PromptWait& wait, const std::string& key, bool sysopKey) {
  if (wait.bareKey && !wait.chatActive) {
    answerText = key;
    wait.answeredBySysop = sysopKey;
    return Answered(CompleteAnswer(wait));
  }
  if (wait.maximumLength == singleKey && !wait.chatActive && !KeyAllowed(wait, key)) {
    if (!sysopKey && uint8_t(key[0]) == escape) SkipSequenceRest();
    return Pass::busy;
  }

  if (key[0] == carriageReturn) return Answered(CompleteAnswer(wait));
  if (ErasesKey(wait, key)) {
    EraseLastKey(answerText);
    return Pass::busy;
  }
  if (wait.maximumLength == singleKey) {
    answerText = wait.allowedKeys.empty() ? key : UpperCase(key);
    // A control key or an escape sequence would act on the caller's terminal, not show.
    if (!IsControlKey(key)) EchoKey(answerText);
    else if (!sysopKey && uint8_t(key[0]) == escape) SkipSequenceRest();
    return Answered(CompleteAnswer(wait));
  }
  if (wait.maximumLength > 0 && int(answerText.size()) >= wait.maximumLength) return Pass::busy;
  if (wait.chatActive) SwitchBothSides(sysopKey ? sysopChatColour : callerChatColour);
  answerText += key;
  wait.deadline = KeyboardDeadline();
  EchoKey(key);
  return Pass::busy;
}

Pass WaitPass(PromptWait& wait) {
  callerSession.minutesLeft = MinutesLeftNow();
  if (callerSession.minutesLeft < closeToTimeLimit) CheckTimeLimit(callerSession.minutesLeft);
  if (KeyboardDeadlineReached(wait.deadline)) {
    PrintText("Sorry, but your keyboard time has expired!", 1, 1, lightRed);
    ExitDoor(DoorEnd::keyboardTimeOut);
  }
  // A line that had no blank to wrap at was emptied and runs on: its next keys are read.
  if (wait.chatActive && LocalCursorColumn() == chatWrapColumn && !answerText.empty()) {
    WrapChatLine();
    return Pass::busy;
  }
  std::string clock = TimeOfDayText().substr(0, 5);
  if (clock != wait.clockShown || callerSession.minutesLeft != wait.minutesShown) {
    wait.clockShown = clock;
    wait.minutesShown = callerSession.minutesLeft;
    DrawStatusLine();
  }

  // Hot keys are looked for only in what the local keyboard gave: the caller's bytes are
  // characters, whatever they are.
  std::string key;
  const bool sysopKey = KeyPressed(key);
  if (sysopKey && TakeSysopOnlyKey(wait, key)) return Pass::busy;
  if (!sysopKey) key = GetCallerKey();
  if (key.empty()) {
    if (wait.bareKey && !wait.chatActive && wait.giveUpSeconds >= 0 &&
        SecondsWaited(wait) >= wait.giveUpSeconds)
      return Pass::answered;
    return Pass::idle;
  }
  return TakeKey(wait, key, sysopKey);
}

}  // namespace

void PrintFittedPrompt(const std::string& prompt, bool roomForKey, int colour) {
  const std::string fitted = FittedPrompt(prompt, roomForKey);
  promptColumn = LocalCursorColumn();
  PrintText(fitted, 0, 0, colour);
}

void ShowPrompt(const PromptWait& wait) {
  if (wait.bareKey) return;  // the door's own screen stays as it is
  outputState.lineCount = 0;
  // An empty prompt (a page prompt prints its own text) leaves the column where that began.
  if (!wait.prompt.empty())
    PrintFittedPrompt(wait.prompt, wait.maximumLength == singleKey && wait.lines <= 0, wait.colour);
  if (wait.lines > 0) NewLines(wait.lines);
  // What was typed so far, by the caller or in a chat: shown, never obeyed.
  PrintLiteral(answerText, 0, 0, wait.answerColour);
  SwitchBothSides(wait.answerColour);
}

void ShowPromptAgain(const PromptWait& wait) {
  promptColumn = LocalCursorColumn();
  ShowPrompt(wait);
}

// Whole seconds, so the subtractions are exact: the remainder fmod would give.
float KeyboardDeadline() {
  float deadline = SecondsNow() + keyboardTimeout;
  while (deadline >= secondsPerDay) deadline -= secondsPerDay;
  return deadline;
}

bool KeyboardDeadlineReached(float deadline) {
  // The deadline may lie past midnight while the time of day has not got there, or the time
  // of day may have passed midnight since; within half a day either way the nearer reading
  // is the right one.
  float ahead = deadline - SecondsNow();
  if (ahead < -halfDay) ahead += secondsPerDay;
  if (ahead > halfDay) ahead -= secondsPerDay;
  return ahead <= 0;
}

void InputAnswer(const std::string& prompt, int lines, int maximumLength, int colour) {
  PromptWait wait;
  wait.prompt = prompt;
  wait.lines = lines;
  wait.maximumLength = maximumLength;
  wait.colour = colour;
  wait.deadline = KeyboardDeadline();
  RunPromptWait(wait);
}

void RunPromptWait(PromptWait& wait) {
  answerText.clear();
  if (doorConfig.checkOnly) return;  // nobody is there to answer
  wait.started = TimeOfDaySeconds();
  ShowPrompt(wait);
  for (Pass pass = WaitPass(wait); pass != Pass::answered; pass = WaitPass(wait))
    if (pass == Pass::idle) GiveUpTimeSlice();
}

uint64_t AnswersCompleted() { return answersCompleted; }

std::string GetCallerKey() {
  std::string key;
  key.swap(heldCallerKey);
  if (!key.empty()) return key;
  if (!LocalSession() && RemoteKeysWaiting() > 0) ReadCallerKey(key);
  return key;
}

void EchoKey(const std::string& key) { PrintLiteral(key, 0, 0, keepColours); }

void EraseLastKey(std::string& text) {
  if (text.empty()) return;
  text.pop_back();
  EraseBack(1);
}

}  // namespace quillon
