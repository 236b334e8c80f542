#pragma once
// The web client's far side: one GET through libcurl, with the key the sysop gave the machine
// in a header the program names. The key stays here: it is never logged and never passed on.
#include <string>

#include "platform/dos/dos.h"

namespace quillon {

// Takes the key from `keyFile` (its first line; a regular file), or else from the environment
// variable QUILLON_API_KEY, which is then cleared and removed so that neither other processes
// nor programs the door starts see it. False, with the reason, when the file cannot be read
// or holds no usable key; `warning` says when others may read the file. While a key is held
// the process is not dumpable.
bool LoadWebKey(const std::string& keyFile, std::string& error, std::string& warning);

// Installs the fetch below as DOS's web client. libcurl is loaded and set up at the first
// fetch (a fetch answers with the cause when it cannot be).
void StartWebClient();

WebAnswer FetchFromWeb(const WebRequest& request);

}  // namespace quillon
