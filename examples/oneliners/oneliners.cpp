// One-liners for callers, built on the quillon door framework's modern layer. The caller sees
// the last one-liners of the board, may add one of their own, and goes back to the BBS. Its
// configuration file holds the framework's four lines (drop file, board name, sysop's first
// and last name), then its own:
//
//   C:\PCB\NODE1\PCBOARD.SYS
//   The Quill & Anchor
//   Ada
//   Lovelace
//   C:\DOORS\ONELINER\ONELINER.DAT    the one-liners, shared by every node
//   10                                how many are shown (1 to 20; 10 when the line is absent)
//
// ONELINER.DAT is a text file, one one-liner a line: the caller's alias, a tab, the text.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "quillon/api.h"

namespace {

constexpr int defaultShown = 10;
constexpr int mostShown = 20;
// An alias and its one-liner fit one row of 80 columns: "ALIAS: TEXT".
constexpr size_t longestAlias = 20;
constexpr size_t longestOneLiner = 56;
// Another node holds the file only while it appends one line; tries are far enough apart that
// a busy board's doors take turns, and enough of them that a line is never lost to a crowd.
constexpr int appendTries = 40;
constexpr auto appendPause = std::chrono::milliseconds(50);

struct Settings {
  std::string path;
  int shown = defaultShown;
};

struct OneLiner {
  std::string alias;
  std::string text;
};

Settings ReadSettings() {
  const std::vector<std::string>& lines = quillon::ConfigurationLines();
  if (lines.empty() || lines[0].empty()) {
    quillon::FailDoor("Configuration file ( " + quillon::ConfigurationName() +
                      " ) names no one-liners file on line 5!");
  }
  Settings settings{lines[0]};
  if (lines.size() > 1 && !lines[1].empty()) {
    const std::string& count = lines[1];
    const bool number = count.size() <= 2 && std::all_of(count.begin(), count.end(), [](char c) {
                          return c >= '0' && c <= '9';
                        });
    settings.shown = number ? std::stoi(count) : 0;
    if (settings.shown < 1 || settings.shown > mostShown) {
      quillon::FailDoor("Configuration file ( " + quillon::ConfigurationName() + " ) line 6 (" +
                        count + ") is not a count from 1 to " + std::to_string(mostShown) + "!");
    }
  }
  return settings;
}

// What a caller typed or a file holds, as one line of printable text: a tab or a control byte
// would break the file's layout (the text is shown literally either way).
std::string OneLine(std::string_view text, size_t longest) {
  std::string line;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) line += c;
  }
  line.erase(0, line.find_first_not_of(' '));
  line.erase(line.find_last_not_of(' ') + 1);
  return line.substr(0, longest);
}

std::vector<OneLiner> ReadOneLiners(const std::string& path) {
  auto file = quillon::File::Open(path, quillon::Access::read, quillon::Sharing::denyNone);
  if (!file) {
    if (file.GetError().IsMissing()) return {};
    quillon::FailDoor("One-liners file ( " + path +
                      " ) cannot be read: " + file.GetError().Message());
  }
  auto bytes = file.Value().ReadToEnd();
  if (!bytes) {
    quillon::FailDoor("One-liners file ( " + path +
                      " ) cannot be read: " + bytes.GetError().Message());
  }
  std::vector<OneLiner> oneLiners;
  std::string_view rest = bytes.Value();
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    OneLiner oneLiner{OneLine(line.substr(0, tab), longestAlias),
                      OneLine(line.substr(tab + 1), longestOneLiner)};
    if (!oneLiner.text.empty()) oneLiners.push_back(oneLiner);
  }
  return oneLiners;
}

void ShowOneLiners(const Settings& settings) {
  const std::vector<OneLiner> oneLiners = ReadOneLiners(settings.path);
  quillon::Print("@CLS@@X0BOne-liners on @BOARDNAME@", {.newLines = 2});
  if (oneLiners.empty()) {
    quillon::Print("Nobody has written one yet.",
                   {.colour = quillon::Colour::white, .newLines = 1});
  }
  const size_t first = oneLiners.size() - std::min(oneLiners.size(), size_t(settings.shown));
  for (size_t i = first; i < oneLiners.size(); ++i) {
    // Both were typed by callers: shown, never obeyed.
    quillon::PrintLiteral(oneLiners[i].alias, {.colour = quillon::Colour::yellow});
    quillon::Print(": ", {.colour = quillon::Colour::darkGrey});
    quillon::PrintLiteral(oneLiners[i].text,
                          {.colour = quillon::Colour::brightWhite, .newLines = 1});
  }
  quillon::Print("", {.newLines = 1});
}

// Two nodes adding at once both keep theirs: the file is held for writing by one door at a
// time (deny-write), and a door that meets the other's hold tries again shortly.
quillon::Result<void> AppendOneLiner(const std::string& path, const OneLiner& oneLiner) {
  const std::string line = oneLiner.alias + "\t" + oneLiner.text + "\r\n";
  for (int tried = 1;; ++tried) {
    auto file =
        quillon::File::OpenOrCreate(path, quillon::Access::write, quillon::Sharing::denyWrite);
    if (!file) {
      if (file.GetError().IsSharingConflict() && tried < appendTries) {
        quillon::Pause(appendPause);
        continue;
      }
      return file.GetError();
    }
    if (auto appended = file.Value().Append(line); !appended) return appended;
    return file.Value().Close();
  }
}

void OfferToAdd(const Settings& settings) {
  if (!quillon::AskYesNo("Add a one-liner of your own (y/N)? ", false,
                         quillon::Colour::lightGreen)) {
    return;
  }
  const quillon::Caller caller = quillon::Caller::Now();
  const std::string text =
      OneLine(quillon::Ask("Your one-liner: ", longestOneLiner, quillon::Colour::brightWhite),
              longestOneLiner);
  if (text.empty()) {
    quillon::Print("Nothing added.", {.colour = quillon::Colour::white, .newLines = 1});
    return;
  }
  const OneLiner oneLiner{OneLine(caller.Alias(), longestAlias), text};
  if (auto added = AppendOneLiner(settings.path, oneLiner); !added) {
    quillon::FailDoor("One-liners file ( " + settings.path +
                      " ) cannot be added to: " + added.GetError().Message());
  }
  ShowOneLiners(settings);
}

void RunOneLiners() {
  quillon::StartDoor();
  const Settings settings = ReadSettings();
  ShowOneLiners(settings);
  OfferToAdd(settings);
  quillon::Print("Back to @BOARDNAME@...", {.colour = quillon::Colour::lightCyan, .newLines = 1});
  quillon::ExitDoor();
}

}  // namespace

int main(int argc, char** argv) {
  return quillon::RunDoor(argc, argv, {"Quillon One-liners", "1.0"}, RunOneLiners);
}
