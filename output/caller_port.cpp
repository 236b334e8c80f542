#include "output/caller_port.h"

// Until the serial driver is in, the caller's side is silent: nothing is queued and nothing
// waits to be sent.

void WritePortCharacter(char) {}

int TransmitBytesWaiting() { return 0; }
