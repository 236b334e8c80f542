#pragma once
// The door's view of the caller's modem line. In local mode nothing is sent or read.
#include <cstdint>
#include <string>

// Opens the port of the session (`comPort`, `baudRate` or `lockedBaud`, `dataBits`) with CTS
// flow control. The option words "IRQ=n" and "ADDR=&Hhhh" (either may be empty) move the
// port first when both give a number. A port that cannot be opened ends the program with a
// message on the local screen and nothing written back.
void OpenRemotePort(const std::string& irqOption, const std::string& addressOption);

// Queues the text for the caller, waiting for room in the transmit buffer; a text longer than
// the buffer goes in pieces.
void SendToCaller(const std::string& text);
// 1 while the caller is on line (always 1 in local mode).
int CarrierPresent();
// Tells the sysop, switches to local mode and ends the door; does not return.
[[noreturn]] void HandleCarrierLoss();
// Received bytes waiting.
int RemoteKeysWaiting();
// One received byte into `key`; `key` stays as it was when none waits.
void ReadCallerKey(std::string& key);

// Waits until everything queued for the caller has gone out. A caller found gone, or a line
// that takes nothing for a minute, ends the door through HandleCarrierLoss.
void DrainCallerOutput();
// Switches CTS flow control off and closes the port; the results are not looked at.
void CloseRemotePort();

// A local session (`baudRate` 1) has no serial port: nothing is sent to or read from a caller.
bool LocalSession();
// The driver's port number: `comPort` rounded.
int16_t CallerPort();

// How long the transmit buffer may stay full, with the carrier present, before the caller
// counts as gone.
constexpr double stalledLineSeconds = 60;
