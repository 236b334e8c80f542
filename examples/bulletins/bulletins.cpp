// A bulletin reader for callers, built on the quillon door framework's modern layer. Its
// configuration file holds the framework's four lines (drop file, board name, sysop's first
// and last name), then the menu's text file, then one bulletin file per line:
//
//   C:\PCB\NODE1\PCBOARD.SYS
//   The Quill & Anchor
//   Ada
//   Lovelace
//   C:\DOORS\BULLETIN\MENU
//   C:\DOORS\BULLETIN\BULLET1
//   C:\DOORS\BULLETIN\BULLET2
//
// The caller sees the menu, picks a bulletin by its number, reads it page by page and comes
// back to the menu; Enter or Q goes back to the BBS.
#include <string>
#include <vector>

#include "quillon/api.h"

namespace {

constexpr size_t longestAnswer = 4;

struct Settings {
  std::string menuPath;
  std::vector<std::string> bulletinPaths;  // bulletin 1 first
};

// Line 5 names the menu; every later line that is not blank names the next bulletin.
Settings ReadSettings() {
  const std::vector<std::string>& lines = quillon::ConfigurationLines();
  if (lines.empty()) {
    quillon::FailDoor("Configuration file ( " + quillon::ConfigurationName() +
                      " ) ends before line 5!");
  }
  Settings settings{lines[0], {}};
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!lines[i].empty()) settings.bulletinPaths.push_back(lines[i]);
  }
  return settings;
}

// The bulletin an answer names, from 1; 0 for anything that is not a number in range.
size_t ChosenBulletin(const std::string& answer, size_t count) {
  if (answer.empty()) return 0;
  size_t number = 0;
  for (const char c : answer) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + size_t(c - '0');
  }
  return number <= count ? number : 0;
}

std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The bulletin the caller picks, asked again below the menu until the number is one; 0 for
// Enter or Q.
size_t AskForBulletin(const std::string& question, size_t count) {
  for (;;) {
    quillon::Print("", {.newLines = 1});
    // What the caller typed is never printed back: only the door's own texts are shown.
    const std::string answer =
        Trimmed(quillon::Ask(question, longestAnswer, quillon::Colour::yellow));
    if (answer.empty() || answer == "Q" || answer == "q") return 0;
    const size_t chosen = ChosenBulletin(answer, count);
    if (chosen != 0) return chosen;
    quillon::Print(count == 0 ? std::string("There are no bulletins yet.")
                              : "There is no such bulletin: choose a number from 1 to " +
                                    std::to_string(count) + ".",
                   {.colour = quillon::Colour::lightRed, .newLines = 1, .bell = true});
  }
}

void ReadBulletins() {
  quillon::StartDoor();
  const Settings settings = ReadSettings();
  const size_t count = settings.bulletinPaths.size();
  const std::string question =
      "@X0EBulletin to read (@X0F1-" + std::to_string(count) + "@X0E), or @X0FQ@X0E to quit? ";
  for (;;) {
    // The menu's codes and macros are the sysop's; an ANSI caller gets MENUG. when there is one.
    quillon::ShowFile(settings.menuPath);
    const size_t chosen = AskForBulletin(question, count);
    if (chosen == 0) break;
    // More prompts every page, the abort keys, and a key to press before the menu comes back.
    quillon::ShowFile(settings.bulletinPaths[chosen - 1], {.pressAnyKeyAfter = true});
  }
  quillon::Print("Back to @BOARDNAME@...", {.colour = quillon::Colour::lightCyan, .newLines = 1});
  quillon::ExitDoor();
}

}  // namespace

int main(int argc, char** argv) {
  return quillon::RunDoor(argc, argv, {"Quillon Bulletins", "1.0"}, ReadBulletins);
}
