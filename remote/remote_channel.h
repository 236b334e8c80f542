#pragma once
// The door's view of the caller's modem line. In local mode nothing is sent or read.
#include <string>

void SendToCaller(const std::string& text);
// 1 while the caller is on line (always 1 in local mode).
int CarrierPresent();
// Tells the sysop, switches to local mode and ends the door; does not return.
[[noreturn]] void HandleCarrierLoss();
// Received bytes waiting.
int RemoteKeysWaiting();
// One received byte into `key`; `key` stays as it was when none waits.
void ReadCallerKey(std::string& key);

// A local session (`baudRate` 1) has no serial port: nothing is sent to or read from a caller.
bool LocalSession();
