/*
 * Reads one terminfo entry into a TerminalCaps of plain strings, numbers and flags.
 * LoadTerminalCaps sets the `terminfo` pointer and selects the entry before it calls a helper,
 * because the helpers use that pointer unchecked and query whatever terminal is current. Strings
 * from Capability belong to the library, so they are copied, stripped of padding, into `caps`
 * before the terminal is freed. The order of the fields matters too: FillColours looks at
 * `caps.bold`, which must be settled by then.
 */
#include "platform/host/console/terminal_caps.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/host/console/terminfo_library.h"

namespace quillon {

namespace {

// The library's calls while an entry is loaded.
const TerminfoCalls* terminfo = nullptr;

// SGR colour numbers run red-green-blue; the PC's (and setf's) run blue-green-red.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

const char* Capability(const char* name) {
  char* value = terminfo->getString(name);
  // terminfo answers (char*)-1 for a name that is no string capability.
  if (value == nullptr || reinterpret_cast<intptr_t>(value) == -1) return nullptr;
  return value;
}

bool Flag(const char* name) { return terminfo->getFlag(name) > 0; }

int Number(const char* name) {
  int value = terminfo->getNumber(name);
  return value > 0 ? value : 0;
}

// "$<5>" and the like ask for a delay that only a real serial terminal ever needed.
std::string WithoutPadding(const char* bytes) {
  std::string out;
  if (bytes == nullptr) return out;
  for (const char* at = bytes; *at; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at + 2;
      while (*end && *end != '>') ++end;
      if (*end == '>') {
        // Leaves `at` on the '>' so that the loop's own step passes it: "a$<5>b" gives "ab".
        // Without a closing '>' the bytes are copied as they are.
        at = end;
        continue;
      }
    }
    out += *at;
  }
  return out;
}

std::string Plain(const char* name) { return WithoutPadding(Capability(name)); }

std::string Expanded(const char* format, int first, int second = 0) {
  if (format == nullptr) return "";
  // The library may reuse its buffer on the next expansion, so the result is copied at once.
  return WithoutPadding(terminfo->expand(format, first, second));
}

// n columns at a time with the parameterised form, or the one-column form n times; the
// shorter of the two.
void FillMoves(std::vector<std::string>& moves, const char* many, const char* one) {
  moves.assign(textColumns, std::string());
  std::string single = WithoutPadding(one);
  // Entry 0 stays empty. With a one-byte backspace against the CSI form, 3 columns left take 3
  // bytes against 4, so the repeats win; at 4 columns the sizes tie and the parameterised form is
  // taken.
  for (int count = 1; count < textColumns; ++count) {
    std::string byCount = Expanded(many, count);
    std::string repeated;
    if (!single.empty())
      for (int i = 0; i < count; ++i) repeated += single;
    if (byCount.empty() || (!repeated.empty() && repeated.size() < byCount.size()))
      moves[size_t(count)] = repeated;
    else moves[size_t(count)] = byCount;
  }
}

void FillColours(TerminalCaps& caps) {
  const char* setaf = Capability("setaf");
  const char* setab = Capability("setab");
  const char* setf = Capability("setf");
  const char* setb = Capability("setb");
  int colours = Number("colors");
  bool ansi = setaf && setab;
  // Foreground and background must come from the same pair, as the two pairs number colours
  // differently. With neither pair complete `colour` stays false, and the painter falls back on
  // reverse and bold.
  if (colours < 8 || (!ansi && !(setf && setb))) return;
  caps.colour = true;
  auto number = [ansi](int pcColour) { return ansi ? ansiColour[pcColour] : pcColour; };
  caps.brightColours = colours >= 16;
  caps.brightIsBold = !caps.brightColours && !caps.bold.empty();
  for (int colour = 0; colour < 16; ++colour) {
    int dark = number(colour & attributeForeground);
    // Bright red, PC colour 12, has the dark number 1 under setaf: it becomes 9 with 16 colours
    // and stays 1 with 8, where bold may mark it instead.
    int shade = caps.brightColours && (colour & attributeBright) ? dark + 8 : dark;
    caps.foreground[colour] = Expanded(ansi ? setaf : setf, shade);
  }
  for (int colour = 0; colour < 8; ++colour)
    caps.background[colour] = Expanded(ansi ? setab : setb, number(colour));
}

}  // namespace

bool LoadTerminalCaps(const char* name, TerminalCaps& caps, std::string& problem) {
  caps = TerminalCaps{};
  const char* type = name ? name : std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    problem = "TERM is not set";
    return false;
  }
  terminfo = Terminfo(problem);
  if (terminfo == nullptr) return false;
  int error = 0;
  // Given an error pointer, setupterm returns its failure instead of printing a message and ending
  // the program.
  if (terminfo->setupTerm(type, STDERR_FILENO, &error) != 0) {
    problem = "TERM=" + std::string(type) + ": no terminfo entry";
    return false;
  }
  const char* cup = Capability("cup");
  if (cup == nullptr || Flag("hc")) {
    problem = "TERM=" + std::string(type) + ": the terminal cannot address the cursor";
    FreeCurrentTerminal(*terminfo);
    return false;
  }
  // Row 25 is included because ReleaseSequence puts the prompt there, just below the page.
  caps.cursorAddress.resize(addressedRows);
  for (int row = 0; row < addressedRows; ++row)
    for (int column = 0; column < textColumns; ++column)
      caps.cursorAddress[size_t(row)][size_t(column)] = Expanded(cup, row, column);
  caps.home = Plain("home");
  caps.carriageReturn = Plain("cr");
  caps.down = Plain("cud1");
  FillMoves(caps.forward, Capability("cuf"), Capability("cuf1"));
  FillMoves(caps.backward, Capability("cub"), Capability("cub1"));
  caps.clearScreen = Plain("clear");
  caps.clearToEnd = Plain("el");
  caps.reset = Plain("sgr0");
  caps.bold = Plain("bold");
  caps.blink = Plain("blink");
  caps.reverse = Plain("rev");
  // Without sgr0 an attribute, once on, could never be turned off again.
  if (caps.reset.empty()) caps.bold = caps.blink = caps.reverse = "";
  FillColours(caps);
  caps.hideCursor = Plain("civis");
  caps.showCursor = Plain("cnorm");
  // A cursor hidden with no way to show it would stay hidden after release, so hiding is given up
  // as well.
  if (caps.showCursor.empty()) caps.hideCursor = "";
  caps.autoMarginsOff = Plain("rmam");
  caps.autoMarginsOn = Plain("smam");
  if (caps.autoMarginsOff.empty() || caps.autoMarginsOn.empty())
    caps.autoMarginsOff = caps.autoMarginsOn = "";
  caps.autoMargins = Flag("am");
  caps.eatsNewline = Flag("xenl");
  caps.movesInStandout = Flag("msgr");
  caps.backColourErase = Flag("bce");
  caps.entryLines = Number("lines");
  caps.entryColumns = Number("cols");
  FreeCurrentTerminal(*terminfo);
  return true;
}

}  // namespace quillon
