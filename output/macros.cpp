/*
 * Turns a token such as @USER@, both "@" signs included, into text through one table of functions.
 * Value entries read the session, the configuration or the clock at the moment of the call; action
 * entries ring the bell, clear the screen or run a prompt, and return an empty string. Name casing
 * and the prompts run as utility commands, whose command, argument and result are fields of the
 * shared outputState, so expanding such a macro overwrites what was there.
 */
#include "output/macros.h"

#include <cmath>
#include <string_view>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "output/utility_commands.h"
#include "platform/dos/dos.h"
#include "platform/pc/whole_numbers.h"

namespace quillon {

namespace {

constexpr size_t clockLength = 5;  // "HH:MM" of "HH:MM:SS"
constexpr double bytesPerKilobyte = 1024;

// All n bytes, the zero bytes of a field no drop file filled included.
template <size_t n>
std::string FieldText(const FixedText<n>& field) {
  return field.Text();
}

// A command that takes an argument needs utilityArgument set before this call.
void RunCommandWord(const std::string& command) {
  outputState.utilityCommand = command;
  RunUtilityCommand();
}

// The result is read straight after the command, before another one can replace it.
std::string FirstNameInNameCase() {
  outputState.utilityArgument = callerSession.firstName;
  RunCommandWord("NAME");
  return outputState.utilityResult;
}

// A plain function pointer, so an entry cannot capture anything: it has to fetch its value when it
// is expanded.
struct Macro {
  std::string_view token;
  std::string (*expand)();
};

// Compared in this order, exactly and with case.
const Macro macros[] = {
    {"@BYTESLEFT@", [] { return NumberText(callerSession.bytesLeft); }},
    {"@BYTELIMIT@", [] { return NumberText(callerSession.byteLimit); }},
    {"@CITY@", [] { return FieldText(callerSession.city); }},
    {"@DATAPHONE@", [] { return FieldText(callerSession.dataPhone); }},
    {"@DLBYTES@", [] { return NumberText(callerSession.downloadBytes); }},
    {"@DLFILES@", [] { return NumberText(float(callerSession.downloadFiles)); }},
    {"@EXPDATE@", [] { return FieldText(callerSession.expiryText); }},
    {"@FIRST@", FirstNameInNameCase},
    {"@FIRSTU@", [] { return callerSession.firstName; }},
    {"@HOMEPHONE@", [] { return FieldText(callerSession.homePhone); }},
    {"@KBLEFT@", [] { return NumberText(WholeBelow(callerSession.bytesLeft / bytesPerKilobyte)); }},
    {"@LASTDATEON@", [] { return FieldText(callerSession.lastDateOn); }},
    {"@LASTTIMEON@", [] { return FieldText(callerSession.lastTimeOn); }},
    {"@MINLEFT@", [] { return NumberText(MinutesLeftNow()); }},
    {"@NUMTIMESON@", [] { return NumberText(float(callerSession.timesOn)); }},
    {"@SECURITY@", [] { return NumberText(float(callerSession.securityLevel)); }},
    {"@TIMELEFT@", [] { return NumberText(MinutesLeftNow()); }},
    {"@UPBYTES@", [] { return NumberText(callerSession.uploadBytes); }},
    {"@UPFILES@", [] { return NumberText(float(callerSession.uploadFiles)); }},
    {"@USER@", [] { return callerSession.userName; }},
    {"@BOARDNAME@", [] { return doorConfig.boardName; }},
    {"@NODE@", [] { return NumberText(callerSession.nodeNumber); }},
    {"@SYSDATE@", [] { return DateText(); }},
    {"@SYSTIME@", [] { return TimeOfDayText().substr(0, clockLength); }},
    // The actions show nothing; the prompts' answers are not used here.
    {"@BEEP@",
     [] {
       RingBell();
       return std::string();
     }},
    {"@CLS@",
     [] {
       // This also makes the caller window the current one and restarts the line count, so the
       // rest of the text being printed goes there.
       ClearScreen();
       return std::string();
     }},
    {"@MORE@",
     [] {
       RunCommandWord("MORE");
       return std::string();
     }},
    {"@WAIT@",
     [] {
       RunCommandWord("PRES");
       return std::string();
     }},
};

}  // namespace

// Compares without expanding, so asking has no effect on screen or state.
bool IsMacro(std::string_view token) {
  for (const Macro& macro : macros) {
    if (token == macro.token) return true;
  }
  return false;
}

// An unknown token gives an empty string just as an action does; only IsMacro tells the two apart.
// Values come back raw, and TokenText blanks their control bytes before they are shown.
std::string ExpandMacro(std::string_view token) {
  for (const Macro& macro : macros) {
    if (token == macro.token) return macro.expand();
  }
  return {};
}

}  // namespace quillon
