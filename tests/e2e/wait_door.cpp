// A door that waits for keys in a loop on WaitForKey, as a game or a chat door does: each key
// shown, Q ends it. Built on the installed headers' modern layer alone.
#include <chrono>
#include <string>

#include "quillon/api.h"

namespace {

using namespace std::chrono_literals;

[[noreturn]] void WaitForKeys() {
  quillon::StartDoor();
  quillon::Print("Waiting for keys.", {.colour = quillon::Colour::yellow, .newLines = 1});
  for (;;) {
    const std::optional<quillon::Key> key = quillon::WaitForKey(100ms);
    if (!key) continue;
    if (key->character == 'q') break;
    quillon::PrintLiteral(std::string("Key ") + key->character + ".",
                          {.colour = quillon::Colour::lightGreen, .newLines = 1});
  }
  quillon::Print("Done.", {.newLines = 1});
  quillon::ExitDoor();
}

}  // namespace

int main(int argc, char** argv) {
  return quillon::RunDoor(argc, argv, {"Wait Door", "2.5"}, WaitForKeys);
}
