#pragma once
// The machine's web client, a resident service (a PC's network card with its TCP/IP stack):
// one GET of an http:// or https:// URL, done on the far side while the program waits in time
// slices given up, so that interrupts are taken as usual. `keyHeader`, when not empty, names a
// header that carries the key the machine was given (the --api-key-file host option, or the
// environment variable QUILLON_API_KEY); the program never sees the key. The whole request
// takes at most `limit`; a body longer than `largestBody` is not kept. Text from the web is
// UTF-8: quillon/code_page.h turns it into the PC's characters.
#include <chrono>
#include <cstddef>
#include <string>

namespace quillon {

struct WebRequest {
  std::string url;
  std::string keyHeader;
  std::chrono::milliseconds limit{2000};
  size_t largestBody = 1 << 20;
};

struct WebAnswer {
  int status = 0;  // the HTTP status; 0 when no answer came, and `cause` says why
  std::string body;
  std::string cause;  // in words: "connection refused", "no answer within 2 seconds"
  bool keySent = false;
  // The machine itself could not serve the request (no thread, no memory): the door cannot
  // go on, whatever the board would have said.
  bool machineFailed = false;
};

WebAnswer DosWebGet(const WebRequest& request);

}  // namespace quillon
