// The web client's DOS side: the far side's fetch runs on a thread of its own while the
// program's thread gives up its time slices, so interrupts (the timer tick, the UART) are
// taken as usual during the wait.
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/pc/thread_start.h"

namespace quillon {

namespace {

std::atomic<WebFetcher> installedFetcher{nullptr};

struct Fetch {
  WebRequest request;
  WebAnswer answer;
  std::atomic<bool> done{false};
};

}  // namespace

void InstallWebClient(WebFetcher fetcher) { installedFetcher = fetcher; }

WebAnswer DosWebGet(const WebRequest& request) {
  const WebFetcher fetcher = installedFetcher;
  if (fetcher == nullptr) {
    WebAnswer none;
    none.cause = "no web client";
    return none;
  }
  Fetch fetch;
  fetch.request = request;
  // The far side keeps to the request's limit, so the wait ends by then.
  std::thread worker;
  const int error = StartThread(worker, [&fetch, fetcher] {
    fetch.answer = fetcher(fetch.request);
    fetch.done = true;
    MachineGuard guard;
    WakeMachine();
  });
  if (error != 0) {
    WebAnswer none;
    none.cause = "the web client cannot start the request: " + std::string(std::strerror(error));
    none.machineFailed = true;
    return none;
  }
  while (!fetch.done) GiveUpTimeSlice();
  worker.join();
  return fetch.answer;
}

}  // namespace quillon
