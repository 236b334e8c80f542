/*
 * Runs command lines through ParseHostOptions and compares the outcome, the printed text and the
 * resulting settings with table rows. Check does this for one row: it builds an argv, captures
 * both output streams around the call and compares settings when the outcome is run. The fixture
 * supplies an existing folder and file, because drive arguments are tested against the file
 * system. The last test reads the help text itself, for its width and for the words it lists.
 */
#include "platform/host/host_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "quillon/version.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

// The initial values are the settings expected from a bare command line, which the row {{}, {}}
// checks as they stand. Other rows name just what differs, so a changed default in HostOptions has
// to be changed here too.
struct Expected {
  OptionsOutcome outcome = OptionsOutcome::run;
  std::string line = {};
  std::string console = {};
  bool pace = false;
  double clockRate = 1;
  long diskDelayMs = 0;
  TelnetChoice telnet = TelnetChoice::byLine;
  bool utf8 = false;
  double listenWaitSeconds = 60;
  std::string log = {};
  std::string apiKeyFile = {};
  bool list = false;
  bool json = false;
  std::string tail = {};
  std::string drives = {};  // "C=DIR;D=DIR"
  // It is searched for in stdout followed by stderr, so a row does not say which stream carried
  // it. When empty, the search is skipped.
  std::string output = {};  // a part of what goes to stdout or stderr
};

struct Case {
  std::vector<std::string> args;
  Expected expected;
};

class HostOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = folder.Path();
    // An existing file that is no folder, so a drive on it fails as "not a directory" and not as
    // missing.
    file = dir / "plain.txt";
    std::ofstream(file) << "x";
  }

  // @DIR and @FILE in the arguments stand for the fixture's directory and file.
  std::string Expand(std::string text) const {
    // Replaces repeated marks too: with the folder /tmp/q, "C=@DIR;D=@DIR" becomes
    // "C=/tmp/q;D=/tmp/q". The search starts from the front after a replacement, so the loop ends
    // only if the path does not contain its own mark.
    for (auto [mark, path] : {std::pair{"@DIR", dir.string()}, std::pair{"@FILE", file.string()}})
      for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, std::string_view(mark).size(), path);
    return text;
  }

  void Check(const Case& c) {
    std::vector<std::string> args = {"quillon"};
    for (const std::string& arg : c.args) args.push_back(Expand(arg));
    // The pointers lead into the strings of args, which must not change or grow from here on. The
    // closing null is there as in main's argv and is not counted in the argc passed below.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    HostOptions options;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    OptionsOutcome outcome = ParseHostOptions(int(args.size()), argv.data(), options);
    // Both captures end before the first expectation, since GoogleTest prints failures to stdout
    // and they would be swallowed.
    std::string output = testing::internal::GetCapturedStdout();
    output += testing::internal::GetCapturedStderr();

    const Expected& e = c.expected;
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(outcome, e.outcome);
    if (!e.output.empty()) {
      EXPECT_NE(output.find(Expand(e.output)), std::string::npos) << output;
    }
    // After help, a version or an error the settings are not compared. A run, in contrast, must
    // have printed nothing at all.
    if (outcome != OptionsOutcome::run) return;
    EXPECT_EQ(output, "");
    EXPECT_EQ(options.line, e.line);
    EXPECT_EQ(options.console, e.console);
    EXPECT_EQ(options.pace, e.pace);
    // Exact comparison of doubles works because the table's values, such as 2.5 and 0.5, have
    // exact binary forms.
    EXPECT_EQ(options.clockRate, e.clockRate);
    EXPECT_EQ(options.diskDelayMs, e.diskDelayMs);
    EXPECT_EQ(options.telnet, e.telnet);
    EXPECT_EQ(options.utf8, e.utf8);
    EXPECT_EQ(options.listenWaitSeconds, e.listenWaitSeconds);
    EXPECT_EQ(options.log, e.log);
    EXPECT_EQ(options.apiKeyFile, e.apiKeyFile);
    EXPECT_EQ(options.list, e.list);
    EXPECT_EQ(options.json, e.json);
    EXPECT_EQ(options.commandTail, e.tail);
    // The drives are flattened in the order the parser kept them, so the rows check that order,
    // and also that the letter of "c:@DIR" comes out as a capital.
    std::string drives;
    for (const DosDrive& drive : options.drives)
      drives += (drives.empty() ? "" : ";") + std::string(1, drive.letter) + "=" + drive.hostDir;
    EXPECT_EQ(drives, Expand(e.drives));
  }

  const TempFolder folder{"quillon-options"};
  std::filesystem::path dir, file;
};

TEST_F(HostOptionsTest, CommandTailAndSettings) {
  // A lone "-" is an ordinary word and starts the tail, but "--" right after --line is that
  // option's value. --json sets list as well, and --telnet followed by --no-telnet ends as off.
  const Case cases[] = {
      {{}, {}},
      {{"DOOR.CFG"}, {.tail = "DOOR.CFG"}},
      {{"DOOR.CFG", "LOCAL", "PCB122"}, {.tail = "DOOR.CFG LOCAL PCB122"}},
      {{"--line", "tcp:bbs:23", "--console=none", "--pace", "DOOR.CFG"},
       {.line = "tcp:bbs:23", .console = "none", .pace = true, .tail = "DOOR.CFG"}},
      {{"--line=fd:3", "--console", "/dev/pts/7", "D.CFG"},
       {.line = "fd:3", .console = "/dev/pts/7", .tail = "D.CFG"}},
      // After -- and after the first word that is no host option, everything is the tail.
      {{"--pace", "--", "--line", "x"}, {.pace = true, .tail = "--line x"}},
      {{"--"}, {}},
      {{"--clock-rate", "60", "D.CFG"}, {.clockRate = 60, .tail = "D.CFG"}},
      {{"--clock-rate=2.5", "D.CFG"}, {.clockRate = 2.5, .tail = "D.CFG"}},
      {{"--disk-delay", "250", "D.CFG"}, {.diskDelayMs = 250, .tail = "D.CFG"}},
      {{"DOOR.CFG", "--pace", "--bogus"}, {.tail = "DOOR.CFG --pace --bogus"}},
      {{"--", "-x", "DOOR.CFG"}, {.tail = "-x DOOR.CFG"}},
      {{"-", "DOOR.CFG"}, {.tail = "- DOOR.CFG"}},
      {{"--log", "/var/log/quillon.log", "D.CFG"},
       {.log = "/var/log/quillon.log", .tail = "D.CFG"}},
      {{"--line", "--", "D.CFG"}, {.line = "--", .tail = "D.CFG"}},
      {{"--drive", "c:@DIR", "--drive=D:@DIR", "D.CFG"},
       {.tail = "D.CFG", .drives = "C=@DIR;D=@DIR"}},
      {{"--telnet", "--utf8", "--listen-wait", "0.5", "D.CFG"},
       {.telnet = TelnetChoice::on, .utf8 = true, .listenWaitSeconds = 0.5, .tail = "D.CFG"}},
      {{"--telnet", "--no-telnet", "--listen-wait=600", "D.CFG"},
       {.telnet = TelnetChoice::off, .listenWaitSeconds = 600, .tail = "D.CFG"}},
      {{"--api-key-file", "/etc/quillon/key", "D.CFG"},
       {.apiKeyFile = "/etc/quillon/key", .tail = "D.CFG"}},
      {{"--api-key-file=k", "D.CFG"}, {.apiKeyFile = "k", .tail = "D.CFG"}},
      {{"--list", "D.CFG"}, {.list = true, .tail = "D.CFG"}},
      {{"--json", "D.CFG"}, {.list = true, .json = true, .tail = "D.CFG"}},
      {{"--list", "--json", "D.CFG"}, {.list = true, .json = true, .tail = "D.CFG"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(HostOptionsTest, ErrorsEndWithAHint) {
  const auto error = OptionsOutcome::exitError;
  // Numbers must be numbers to their last character: "1s" is refused, and so is 2.5 for the disk
  // delay, though the clock rate accepts it. 10001 and 86401 lie just past what is accepted. An
  // empty value, as in "--console=", counts as none, and drive letters clash regardless of case.
  const Case cases[] = {
      {{"--frobnicate", "D.CFG"}, {.outcome = error, .output = "unknown option '--frobnicate'"}},
      {{"--check", "--json", "D.CFG"}, {.outcome = error, .output = "are two different runs"}},
      {{"--list=x", "D.CFG"}, {.outcome = error, .output = "option '--list' takes no value"}},
      {{"--frobnicate=1"}, {.outcome = error, .output = "Try 'quillon --help'"}},
      {{"-x", "DOOR.CFG"}, {.outcome = error, .output = "unknown option '-x'"}},
      {{"--log"}, {.outcome = error, .output = "option '--log' needs a value"}},
      {{"--line"}, {.outcome = error, .output = "option '--line' needs a value"}},
      {{"--console="}, {.outcome = error, .output = "option '--console' needs a value"}},
      {{"--pace=yes"}, {.outcome = error, .output = "option '--pace' takes no value"}},
      {{"--clock-rate", "0.5"}, {.outcome = error, .output = "expected a number from 1 to"}},
      {{"--clock-rate=fast"}, {.outcome = error, .output = "expected a number from 1 to"}},
      {{"--clock-rate=1001"}, {.outcome = error, .output = "expected a number from 1 to"}},
      {{"--disk-delay=-1"}, {.outcome = error, .output = "expected milliseconds from 0 to"}},
      {{"--disk-delay=10001"}, {.outcome = error, .output = "expected milliseconds from 0 to"}},
      {{"--disk-delay=1s"}, {.outcome = error, .output = "expected milliseconds from 0 to"}},
      {{"--disk-delay=2.5"}, {.outcome = error, .output = "expected milliseconds from 0 to"}},
      {{"--listen-wait", "0"}, {.outcome = error, .output = "expected seconds, more than 0"}},
      {{"--listen-wait=soon"}, {.outcome = error, .output = "expected seconds, more than 0"}},
      {{"--listen-wait=86401"}, {.outcome = error, .output = "at most 86400"}},
      {{"--utf8=yes"}, {.outcome = error, .output = "option '--utf8' takes no value"}},
      {{"--api-key-file"}, {.outcome = error, .output = "option '--api-key-file' needs a value"}},
      {{"--drive", "C"}, {.outcome = error, .output = "expected L:DIR"}},
      {{"--drive", "1:@DIR"}, {.outcome = error, .output = "expected L:DIR"}},
      {{"--drive", "C:@DIR/missing"}, {.outcome = error, .output = "@DIR/missing: No such file"}},
      {{"--drive", "C:@FILE"}, {.outcome = error, .output = "@FILE: not a directory"}},
      {{"--drive", "C:@DIR", "--drive", "c:@DIR"},
       {.outcome = error, .output = "drive C: given twice"}},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(HostOptionsTest, HelpAndVersion) {
  const auto ok = OptionsOutcome::exitOk;
  // Parsing stops at the help or version option: in the row with --bogus after --help the unknown
  // option is never reported.
  const Case cases[] = {
      {{"--version"}, {.outcome = ok, .output = "quillon " QUILLON_VERSION "\n"}},
      {{"--help"}, {.outcome = ok, .output = "usage: quillon [HOST OPTIONS] [--] CONFIG"}},
      {{"-V", "D.CFG"}, {.outcome = ok, .output = "quillon " QUILLON_VERSION "\n"}},
      {{"-h"}, {.outcome = ok, .output = "Exit codes: 0 the session ran"}},
      {{"--pace", "--help", "--bogus"}, {.outcome = ok, .output = "--drive L:DIR"}},
  };
  for (const Case& c : cases) Check(c);
}

// Read in an 80-column terminal, the door's own words among the host's, each on its line.
TEST_F(HostOptionsTest, HelpFitsEightyColumnsAndListsTheDoorOptionWords) {
  std::string help;
  {
    testing::internal::CaptureStdout();
    // argv holds pointers to writable characters, which string literals do not convert to, hence
    // the arrays.
    char name[] = "quillon", option[] = "--help";
    char* argv[] = {name, option, nullptr};
    HostOptions options;
    EXPECT_EQ(ParseHostOptions(2, argv, options), OptionsOutcome::exitOk);
    help = testing::internal::GetCapturedStdout();
  }
  std::vector<std::string> lines;
  // A last line without a newline ends at help.size(), which puts the next start beyond the text
  // and ends the loop. A final newline adds no empty line.
  for (size_t start = 0, end; start < help.size(); start = end + 1) {
    end = help.find('\n', start);
    if (end == std::string::npos) end = help.size();
    lines.push_back(help.substr(start, end - start));
  }
  // size() counts bytes, which equal columns as long as the help is plain ASCII.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  for (const char* word : {"LOCAL", "PAUSE", "DOORSYS", "DOOR32", "PCB121", "PCB122", "RBBS",
                           "WILDCAT", "NETWORK", "IRQ=", "ADDR=&H", "PS2", "LOCKED:"}) {
    const std::string start = std::string("  ") + word;
    bool listed = false;
    for (const std::string& line : lines) {
      // A word counts as listed when it follows two blanks at the start of a line and its
      // description begins at index 19. The length test comes first, so that line[19] exists.
      const bool here = line.starts_with(start) && line.size() > 20 && line[19] != ' ';
      // Tested before listed is updated, so the first line found passes and a second one for the
      // same word fails.
      EXPECT_FALSE(listed && here) << word << " twice";
      listed = listed || here;
    }
    EXPECT_TRUE(listed) << word;
  }
}

}  // namespace

}  // namespace quillon
