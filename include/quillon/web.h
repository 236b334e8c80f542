#pragma once
/// \file
/// The machine's web client, a resident service (a PC's network card with its TCP/IP stack):
/// one GET of an http:// or https:// URL, done on the far side while the program waits in time
/// slices given up, so that interrupts are taken as usual. Text from the web is UTF-8:
/// quillon/code_page.h turns it into the PC's characters.
#include <chrono>
#include <cstddef>
#include <string>

namespace quillon {

/// One GET for DosWebGet.
struct WebRequest {
  std::string url;  ///< An http:// or https:// URL.
  /// When not empty, the header that carries the key the machine was given (the
  /// --api-key-file host option, or the environment variable QUILLON_API_KEY); the program
  /// never sees the key.
  std::string keyHeader;
  std::chrono::milliseconds limit{2000};  ///< The most the whole request may take.
  size_t largestBody = 1 << 20;           ///< A longer body is not kept: the request fails.
};

/// What came of a WebRequest.
struct WebAnswer {
  int status = 0;        ///< The HTTP status; 0 when no answer came, and `cause` says why.
  std::string body;      ///< The answer's body, as it came.
  std::string cause;     ///< In words: "connection refused", "no answer within 2 seconds".
  bool keySent = false;  ///< The request carried the key.
  /// The machine itself could not serve the request (no thread, no memory): the door cannot
  /// go on, whatever the board would have said.
  bool machineFailed = false;
};

/// Makes the request, waiting for it in time slices given up.
WebAnswer DosWebGet(const WebRequest& request);

}  // namespace quillon
