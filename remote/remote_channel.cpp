#include "remote/remote_channel.h"

#include "door/exit_door.h"
#include "dropfiles/caller_session.h"
#include "output/print_text.h"

// Until the serial driver is in, the caller's side is silent: nothing is sent, the carrier is
// always there and no key ever arrives.

bool LocalSession() { return callerSession.baudRate == 1; }

void SendToCaller(const std::string&) {}

int CarrierPresent() { return 1; }

void HandleCarrierLoss() {
  SetLocalColour(12, 0);
  LocalWrite("", true);
  LocalWrite("Carrier Dropped...", true);
  callerSession.baudRate = 1;
  ExitDoor();
}

int RemoteKeysWaiting() { return 0; }

void ReadCallerKey(std::string&) {}
