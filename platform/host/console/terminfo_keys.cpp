/*
 * Feeds a key decoder the byte strings that the terminal's entry gives for its function, arrow and
 * editing keys. The entry is made current, each name in the table is looked up, and the terminal
 * is freed at the end; when the library or the entry cannot be loaded the decoder is left as it
 * was.
 */
#include "platform/host/console/terminfo_keys.h"

#include <cstdint>
#include <string>

#include "platform/host/console/terminfo_library.h"

namespace quillon {

namespace {

struct Capability {
  const char* name;
  uint8_t scanCode;
};
constexpr Capability capabilities[] = {
    {"kf1", scanF1},      {"kf2", scanF1 + 1},   {"kf3", scanF1 + 2},   {"kf4", scanF1 + 3},
    {"kf5", scanF1 + 4},  {"kf6", scanF1 + 5},   {"kf7", scanF1 + 6},   {"kf8", scanF1 + 7},
    {"kf9", scanF1 + 8},  {"kf10", scanF1 + 9},  {"kcuu1", scanUp},     {"kcud1", scanDown},
    {"kcuf1", scanRight}, {"kcub1", scanLeft},   {"khome", scanHome},   {"kend", scanEnd},
    {"kpp", scanPageUp},  {"knp", scanPageDown}, {"kich1", scanInsert}, {"kdch1", scanDelete},
};

}  // namespace

void AddTerminfoKeys(KeyDecoder& decoder, int terminalFd) {
  std::string failure;
  const TerminfoCalls* terminfo = Terminfo(failure);
  int error = 0;
  if (terminfo == nullptr || terminfo->setupTerm(nullptr, terminalFd, &error) != 0) return;
  for (const Capability& capability : capabilities) {
    char* bytes = terminfo->getString(capability.name);
    // A name the entry lacks (null) or that is no string capability (-1) adds nothing.
    if (bytes && reinterpret_cast<intptr_t>(bytes) != -1)
      AddKeySequence(decoder, bytes, BiosKey{0, capability.scanCode});
  }
  FreeCurrentTerminal(*terminfo);
}

}  // namespace quillon
