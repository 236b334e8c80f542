#pragma once
/// \file
/// Waiting for the caller, and the caller's line. InputAnswer is the one way a door waits for a
/// key: while it waits it keeps the keyboard time-out and the time limit, redraws the status
/// line and carries out the sysop's hot keys (F3 printer, F4 page bell, F5 shell, F7 caller
/// alarm, F8 back to the BBS, F10 chat, Alt-X, Alt-N), which come only from the console
/// keyboard, never from the caller's line. An answer is the caller's: show it with the literal
/// print, never as coded text.
#include <cstdint>
#include <string>

namespace quillon {

/// The answer of the last InputAnswer.
extern std::string answerText;
/// Seconds without a key before the door ends; start-up sets it.
extern float keyboardTimeout;

// Maximum lengths of InputAnswer.
constexpr int singleKey = -1;  ///< The first key accepted is the whole answer.
constexpr int noLimit = 0;     ///< Line mode, up to the carriage return.

/// Shows the prompt (and `lines` empty lines after it when above 0) and waits until the answer
/// is complete; the answer is left in answerText. Ends the door on a keyboard time-out.
void InputAnswer(const std::string& prompt, int lines, int maximumLength, int colour);

/// One key from the caller's line, or empty; always empty in local mode.
std::string GetCallerKey();

/// Shows the key on the local screen and sends it to the caller, literally: a control key shows
/// as a blank.
void EchoKey(const std::string& key);

/// Takes the last character off the text and rubs it out on both sides; an empty text stays
/// as it is and nothing is written.
void EraseLastKey(std::string& text);

// The sysop's hot keys at a prompt: extended keys of the local keyboard, never bytes from the
// caller's line, so a caller can never reach them.

// BIOS scan codes of the extended keys the door answers.
constexpr uint8_t scanF3 = 0x3D;    ///< F3: the printer switch.
constexpr uint8_t scanF4 = 0x3E;    ///< F4: the page bell.
constexpr uint8_t scanF5 = 0x3F;    ///< F5: a shell to DOS.
constexpr uint8_t scanF7 = 0x41;    ///< F7: the caller alarm.
constexpr uint8_t scanF8 = 0x42;    ///< F8: the caller back to the BBS.
constexpr uint8_t scanF10 = 0x44;   ///< F10: a chat with the caller.
constexpr uint8_t scanAltX = 0x2D;  ///< Alt-X: exit to DOS after the call.
constexpr uint8_t scanAltN = 0x31;  ///< Alt-N: the sysop takes the node next.

/// A key of the local keyboard that is an extended key: a zero byte and the scan code.
bool IsExtendedKey(const std::string& key);
/// An extended key's scan code.
uint8_t ScanCode(const std::string& key);

/// Carries out an extended key of the local keyboard; `deadline` is the prompt's keyboard
/// deadline. Keys without a meaning here do nothing.
void HandleSysopKey(const std::string& key, float& deadline);

// The door's view of the caller's modem line. In local mode nothing is sent or read.

/// Queues the text for the caller, waiting for room in the transmit buffer; a text longer than
/// the buffer goes in pieces.
void SendToCaller(const std::string& text);
/// 1 while the caller is on line (always 1 in local mode).
int CarrierPresent();
/// Tells the sysop, switches to local mode and ends the door; does not return.
[[noreturn]] void HandleCarrierLoss();
/// Received bytes waiting.
int RemoteKeysWaiting();
/// One received byte into `key`; `key` stays as it was when none waits.
void ReadCallerKey(std::string& key);

/// Waits until everything queued for the caller has gone out. A caller found gone, or a line
/// that takes nothing for a minute, ends the door through HandleCarrierLoss; a port whose
/// interrupt never came ends it as a failure.
void DrainCallerOutput();

/// A local session (`baudRate` 1) has no serial port: nothing is sent to or read from a caller.
bool LocalSession();

}  // namespace quillon
