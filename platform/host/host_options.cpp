/*
 * Reads the command line into HostOptions in one pass from left to right. Each host option is
 * split into name and value, looked up in a table and applied at once; the first word that is no
 * option, or a "--", ends them, and the rest becomes the DOS command tail. Each step answers with
 * an OptionsOutcome, and anything but run stops the parsing, so the options before a failure have
 * already been stored. Messages carry the program's name, which is therefore settled before the
 * first option is read.
 */
#include "platform/host/host_options.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/pc/program_name.h"
#include "quillon/version.h"

namespace quillon {

namespace {

// Follows "usage: " and the program's name on the same line, hence the leading blank.
constexpr char usageLine[] = " [HOST OPTIONS] [--] CONFIG [DOOR OPTIONS...]\n";
constexpr char usage[] =
    "\n"
    "CONFIG is the configuration file: a host path (/srv/bbs/quillon.cfg, or a name\n"
    "in the current folder when no --drive is given), its folder reached through a\n"
    "drive that holds it or else mapped as a drive of its own; or a DOS path on a\n"
    "drive (C:\\DOORS\\QUILLON.CFG). Its DOS paths without a letter are on its drive.\n"
    "\n"
    "Host options (a value follows as the next argument or after '='):\n"
    "  --line WIRE      the wire of the COM port the drop file names: stdio, fd:N,\n"
    "                   tcp:HOST:PORT, listen:PORT, a serial device path, or none\n"
    "                   (default, unless a DOOR32.SYS hands over the caller's\n"
    "                   connection)\n"
    "  --console WHERE  the sysop's screen and keyboard: tty, a terminal device path,\n"
    "                   or none (default: the controlling terminal for a local\n"
    "                   session; none when a caller is on a line, named or handed\n"
    "                   over; never the caller's terminal)\n"
    "  --drive L:DIR    DOS drive L lives in the host directory DIR (repeatable)\n"
    "  --pace           the line keeps the speed the UART is programmed for\n"
    "  --clock-rate N   the DOS clock runs N times as fast as the host's (1 to 1000),\n"
    "                   for trying time limits and time-outs without waiting for them\n"
    "  --disk-delay MS  every write to a file takes MS milliseconds more (0 to\n"
    "                   10000), as on a slow disk, for trying what a door killed\n"
    "                   while writing leaves\n"
    "  --telnet, --no-telnet\n"
    "                   telnet framing on the line, or none (default: on for listen:\n"
    "                   and for a socket a DOOR32.SYS hands over, unless\n"
    "                   Synchronet's; off otherwise)\n"
    "  --utf8           the caller's terminal speaks UTF-8, not code page 437\n"
    "  --listen-wait S  the seconds listen: waits for its caller (default 60)\n"
    "  --log FILE       append a line for each event of the run (start, warnings, how\n"
    "                   it ended, exit code) to FILE; without it, warnings that no\n"
    "                   console or stderr shows go to the system log (tag quillon)\n"
    "  --api-key-file FILE\n"
    "                   the key for a board's web endpoint, on the first line of FILE\n"
    "                   (default: the environment variable QUILLON_API_KEY)\n"
    "  --dropfile PATH  the drop file as the BBS names it, a host path, in place of\n"
    "                   the configuration's line 1; its folder becomes a DOS drive if\n"
    "                   no drive holds it\n"
    "  --check          read everything a run reads, write nothing, and report on the\n"
    "                   configuration, the caller and the nodes (exit 0: a caller\n"
    "                   would be served)\n"
    "  --list           print the board's nodes, one line each in UTF-8, and end: no\n"
    "                   drop file, no line, nothing written (exit 0: the list was\n"
    "                   read, 1: it could not be, the cause on stderr)\n"
    "  --json           the same as one JSON document: {\"board\", \"nodes\": [{\"node\",\n"
    "                   \"active\", \"status\", \"activity\", \"user\", \"location\",\n"
    "                   \"door\"}], \"read_at\"}, or {\"error\"} with exit code 1\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "Door options (words after CONFIG, in any order and case):\n"
    "  LOCAL            a session at the console only: no drop file, no caller\n"
    "  PAUSE            the last screen waits for a key, for a BBS that clears it\n"
    "  DOORSYS          the drop file is a DOOR.SYS, whatever its name\n"
    "  DOOR32           the drop file is a DOOR32.SYS, whatever its name\n"
    "  PCB121           the drop file is PCBoard 12.1's PCBOARD.SYS\n"
    "  PCB122           the drop file is PCBoard 12.2's PCBOARD.SYS\n"
    "  RBBS             the drop file is a DORINFOn.DEF, whatever its name\n"
    "  WILDCAT          the drop file is a CALLINFO.BBS, whatever its name\n"
    "  NETWORK          files are shared and locked as on a network\n"
    "  IRQ=N            the COM port's interrupt line N (0 to 15), with ADDR=&H\n"
    "  ADDR=&HXXXX      the COM port's I/O address XXXX (hexadecimal), with IRQ=\n"
    "  PS2              the COM ports at the addresses of a PS/2\n"
    "  LOCKED:N         the port runs at N bits/s, whatever the drop file says\n"
    "Without a layout word the drop file's name gives it (DOOR.SYS, DOOR32.SYS,\n"
    "CALLINFO.BBS, DORINFOn.DEF); any other name is PCBoard 14's PCBOARD.SYS.\n"
    "\n"
    "The rest of the arguments, joined by single blanks, is the DOS command tail.\n"
    "Exit codes: 0 the session ran, 1 the door could not serve the caller or write\n"
    "the drop file back, 2 a wrong host option, 128+n ended by signal n.\n";

// What an option does, apart from how it is spelled: two spellings may share one name, as --help
// and -h do.
enum class OptionName {
  line,
  console,
  drive,
  pace,
  clockRate,
  diskDelay,
  telnet,
  noTelnet,
  utf8,
  listenWait,
  log,
  apiKeyFile,
  dropFile,
  check,
  list,
  json,
  help,
  version
};

// One accepted spelling. takesValue decides whether the next argument is used up as a value and
// whether an "=" is allowed.
struct Option {
  std::string_view text;
  OptionName name;
  bool takesValue;
};

// A new option needs an entry here, a name in OptionName and a case in ApplyOption. takesValue
// must agree with that case: a case that reads the value relies on it being present and not empty.
constexpr Option options[] = {
    {"--line", OptionName::line, true},
    {"--console", OptionName::console, true},
    {"--drive", OptionName::drive, true},
    {"--pace", OptionName::pace, false},
    {"--clock-rate", OptionName::clockRate, true},
    {"--disk-delay", OptionName::diskDelay, true},
    {"--telnet", OptionName::telnet, false},
    {"--no-telnet", OptionName::noTelnet, false},
    {"--utf8", OptionName::utf8, false},
    {"--listen-wait", OptionName::listenWait, true},
    {"--log", OptionName::log, true},
    {"--api-key-file", OptionName::apiKeyFile, true},
    {"--dropfile", OptionName::dropFile, true},
    {"--check", OptionName::check, false},
    {"--list", OptionName::list, false},
    {"--json", OptionName::json, false},
    {"--help", OptionName::help, false},
    {"--version", OptionName::version, false},
    {"-h", OptionName::help, false},
    {"-V", OptionName::version, false},
};

// The whole text has to match, in the same case: there are no abbreviations, and "-v" is not "-V".
// The result points into the constant table, so it stays valid; null means an unknown option.
const Option* FindOption(std::string_view text) {
  for (const Option& option : options)
    if (option.text == text) return &option;
  return nullptr;
}

// Returns the outcome as well as printing, so that a caller can report and leave in one statement.
OptionsOutcome Fail(const std::string& message) {
  std::fprintf(stderr, "%s%s\nTry '%s --help' for more information.\n", MessagePrefix().c_str(),
               message.c_str(), ProgramName().c_str());
  return OptionsOutcome::exitError;
}

// L:DIR, the letter in either case, DIR an existing directory.
OptionsOutcome AddDrive(std::string_view value, HostOptions& hostOptions) {
  // A string of its own, since the messages below are built by joining strings.
  std::string given(value);
  // Fewer than three characters leaves no directory after the colon, as in "C:". The cast matters
  // because isalpha is undefined for a negative char, which a byte above 127 can be.
  if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0])))
    return Fail("--drive " + given + ": expected L:DIR, a drive letter and a directory");
  // Upper case before the comparison below, so that "c:/a" and "C:/b" count as the same drive.
  char letter = char(std::toupper(static_cast<unsigned char>(value[0])));
  std::string dir(value.substr(2));
  struct stat info;
  // stat follows symbolic links, so a link to a directory is accepted. The path is stored as
  // given, not resolved.
  if (stat(dir.c_str(), &info) != 0)
    return Fail("--drive " + given + ": " + dir + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return Fail("--drive " + given + ": " + dir + ": not a directory");
  for (const DosDrive& drive : hostOptions.drives)
    if (drive.letter == letter)
      return Fail("--drive " + given + ": drive " + letter + ": given twice");
  hostOptions.drives.push_back({letter, dir});
  return OptionsOutcome::run;
}

// What a numeric host option accepts, and what its message says it expected.
struct NumberBounds {
  // The bounds are doubles for whole numbers too, so that one comparison serves both kinds.
  double lowest;
  bool lowestAllowed;  // a wait of no time at all is no wait
  double highest;
  bool whole;  // read as a decimal integer: "1e3" or "2.5" is no count of milliseconds
  const char* expected;
};

// Fractions are accepted here: 1.5 passes, while 0.5 is below the lowest rate.
constexpr NumberBounds clockRateBounds{1, true, 1000, false, "a number from 1 to 1000"};
constexpr NumberBounds diskDelayBounds{0, true, 10000, true, "milliseconds from 0 to 10000"};
// 0 is refused but 0.5 is accepted, since the lowest value itself is excluded.
constexpr NumberBounds listenWaitBounds{0, false, 86400, false,
                                        "seconds, more than 0 and at most 86400"};

// The value, a number within the option's bounds, becomes its setting; else the option fails.
// A whole number too big for strtol comes back as LONG_MAX or LONG_MIN, out of every bound.
template <typename Number>
OptionsOutcome SetNumber(std::string_view option, std::string_view value,
                         const NumberBounds& bounds, Number& setting) {
  // strtol and strtod need a terminating null, which a string_view does not promise.
  const std::string given(value);
  char* end = nullptr;
  const double number = bounds.whole ? double(std::strtol(given.c_str(), &end, 10))
                                     : std::strtod(given.c_str(), &end);
  const bool aboveLowest = bounds.lowestAllowed ? number >= bounds.lowest : number > bounds.lowest;
  // Without any digits, end stays at the start; with something after the number it stops early, at
  // the "s" of "60s" or, for a whole number, at the "." of "2.5". The bounds are tested as a
  // negated "inside", so that the "nan" strtod accepts is refused too: its comparisons are all
  // false.
  if (end == given.c_str() || *end != '\0' || !(aboveLowest && number <= bounds.highest))
    return Fail(std::string(option) + " " + given + ": expected " + bounds.expected);
  // Converted only after the bounds have held; a refused value leaves the setting as it was.
  setting = Number(number);
  return OptionsOutcome::run;
}

// The framework's own program is "quillon 0.1.0"; a door on it says what it runs on.
std::string VersionText() {
  // Two adjacent literals joined by the compiler, so QUILLON_VERSION must be a string literal. A
  // title, when there is one, takes the place of the name.
  const std::string framework = "quillon " QUILLON_VERSION;
  if (!ProgramTitle().empty()) return ProgramTitle() + " (" + framework + ")";
  return ProgramName() == "quillon" ? framework : ProgramName() + " (" + framework + ")";
}

// One option of the command line, its value given.
OptionsOutcome ApplyOption(OptionName option, std::string_view name, std::string_view value,
                           HostOptions& hostOptions) {
  // A repeated option overwrites its earlier value, so the last one counts; drives are the
  // exception and add up.
  switch (option) {
    case OptionName::line: hostOptions.line = value; break;
    case OptionName::console: hostOptions.console = value; break;
    case OptionName::drive:
      // The message is already printed by then; only the outcome is passed on.
      if (AddDrive(value, hostOptions) != OptionsOutcome::run) return OptionsOutcome::exitError;
      break;
    case OptionName::pace: hostOptions.pace = true; break;
    case OptionName::log: hostOptions.log = value; break;
    case OptionName::apiKeyFile: hostOptions.apiKeyFile = value; break;
    case OptionName::dropFile: hostOptions.dropFile = value; break;
    case OptionName::check: hostOptions.check = true; break;
    case OptionName::list: hostOptions.list = true; break;
    // Sets list as well, so that code choosing the kind of run need only test list, and the clash
    // with --check is found for --json too.
    case OptionName::json: hostOptions.list = hostOptions.json = true; break;
    case OptionName::clockRate:
      if (SetNumber(name, value, clockRateBounds, hostOptions.clockRate) != OptionsOutcome::run)
        return OptionsOutcome::exitError;
      break;
    case OptionName::diskDelay:
      if (SetNumber(name, value, diskDelayBounds, hostOptions.diskDelayMs) != OptionsOutcome::run)
        return OptionsOutcome::exitError;
      break;
    // Both spellings write the same setting, so the later one wins; with neither, it keeps the
    // value it came with.
    case OptionName::telnet: hostOptions.telnet = TelnetChoice::on; break;
    case OptionName::noTelnet: hostOptions.telnet = TelnetChoice::off; break;
    case OptionName::utf8: hostOptions.utf8 = true; break;
    case OptionName::listenWait:
      if (SetNumber(name, value, listenWaitBounds, hostOptions.listenWaitSeconds) !=
          OptionsOutcome::run)
        return OptionsOutcome::exitError;
      break;
    case OptionName::help:
      // Goes to standard output, as it was asked for and is no error. The outcome ends the parsing
      // here, so a wrong option further on is not reported.
      std::printf("usage: %s%s%s", ProgramName().c_str(), usageLine, usage);
      return OptionsOutcome::exitOk;
    case OptionName::version: std::puts(VersionText().c_str()); return OptionsOutcome::exitOk;
  }
  return OptionsOutcome::run;
}

// The option `argument` names, with its value: after its "=", or the next argument.
OptionsOutcome TakeOption(std::string_view argument, int argc, char** argv, int& next,
                          HostOptions& hostOptions) {
  std::string_view name = argument;
  std::string_view value;
  bool valueGiven = false;
  // Split at the first "=", so a value may hold more of them: "--log=a=b" gives the value "a=b".
  if (size_t equals = argument.find('='); equals != std::string_view::npos) {
    name = argument.substr(0, equals);
    value = argument.substr(equals + 1);
    // Tells "--log=" from "--log": only the second may take the next argument.
    valueGiven = true;
  }
  const Option* option = FindOption(name);
  if (!option) return Fail("unknown option '" + std::string(name) + "'");
  if (option->takesValue && !valueGiven) {
    if (next == argc) return Fail("option '" + std::string(name) + "' needs a value");
    // Taken whatever it looks like, even with a leading "-". next belongs to the caller's loop,
    // which thus goes on after the value. The view points into argv, so nothing is copied here.
    value = argv[next++];
  }
  // Even an empty value counts as given: "--pace=" is refused.
  if (!option->takesValue && valueGiven)
    return Fail("option '" + std::string(name) + "' takes no value");
  // Catches both "--log=" and an empty next argument.
  if (option->takesValue && value.empty())
    return Fail("option '" + std::string(name) + "' needs a value");
  // The name goes along as it was typed, for the messages about a wrong number.
  return ApplyOption(option->name, name, value, hostOptions);
}

}  // namespace

OptionsOutcome ParseHostOptions(int argc, char** argv, HostOptions& hostOptions) {
  // A door not named by its author goes by the name it was started as, as Linux tools do.
  if (!ProgramNamed() && argc > 0 && argv[0] != nullptr) {
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // name.
    const std::string_view started = argv[0];
    SetProgramName(std::string(started.substr(started.find_last_of('/') + 1)));
  }
  int next = 1;
  while (next < argc) {
    std::string_view argument = argv[next];
    if (argument == "--") {
      ++next;
      break;
    }
    // A lone "-" is a name; the configuration file's name may follow "--" when it starts
    // with one.
    if (argument.size() < 2 || argument[0] != '-') break;
    // Moved on before the call, because TakeOption looks for a separate value at argv[next].
    ++next;

    if (const OptionsOutcome taken = TakeOption(argument, argc, argv, next, hostOptions);
        taken != OptionsOutcome::run) {
      return taken;
    }
  }

  // Tested after the loop, so that the order of the two options makes no difference.
  if (hostOptions.check && hostOptions.list)
    return Fail("--check and --list (or --json) are two different runs: give one");
  // The tail comes from these arguments alone. With "--pace C:\DOORS\QUILLON.CFG LOCAL" the loop
  // stops at index 2 and the tail is "C:\DOORS\QUILLON.CFG LOCAL"; with no words left it is empty.
  // An argument that holds blanks itself can no longer be told from several words.
  hostOptions.commandTail.clear();
  for (int i = next; i < argc; ++i) {
    if (i > next) hostOptions.commandTail += ' ';
    hostOptions.commandTail += argv[i];
  }
  return OptionsOutcome::run;
}

}  // namespace quillon
