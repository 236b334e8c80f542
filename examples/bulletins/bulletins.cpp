// A bulletin reader for callers, built on the quillon door framework. Its configuration file
// holds the framework's four lines (drop file, board name, sysop's first and last name), then
// the menu's text file, then one bulletin file per line:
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

#include "quillon/api/fail_door.h"
#include "quillon/quillon.h"

using namespace quillon;

namespace {

constexpr int firstOwnLine = 5;  // the configuration lines before it are the framework's
constexpr int longestAnswer = 4;

struct BulletinSettings {
  std::string menuPath;
  std::vector<std::string> bulletinPaths;  // bulletin 1 first
};

// Line 5 names the menu; every later line that is not blank names the next bulletin.
BulletinSettings ReadSettings() {
  BulletinSettings settings;
  std::string line;
  if (!ReadTextLine(doorConfig.configFile, line)) {
    quillon::FailDoor("Configuration file ( " + doorConfig.configName + " ) ends before line " +
                      std::to_string(firstOwnLine) + "!");
  }
  settings.menuPath = Trim(line);
  while (ReadTextLine(doorConfig.configFile, line)) {
    if (!Trim(line).empty()) settings.bulletinPaths.push_back(Trim(line));
  }
  CloseText(doorConfig.configFile);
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

// The bulletin the caller picks, asked again below the menu until the number is one; 0 for
// Enter or Q.
size_t AskForBulletin(const std::string& question, size_t count) {
  for (;;) {
    NewLines(1);
    InputAnswer(question, 0, longestAnswer, yellow);
    // What the caller typed is never printed back: only the door's own texts are shown.
    const std::string answer = UpperCase(Trim(answerText));
    if (answer.empty() || answer == "Q") return 0;
    const size_t chosen = ChosenBulletin(answer, count);
    if (chosen != 0) return chosen;
    PrintText(count == 0 ? std::string("There are no bulletins yet.")
                         : "There is no such bulletin: choose a number from 1 to " +
                               std::to_string(count) + ".",
              1, 1, lightRed);
  }
}

[[noreturn]] void ReadBulletins() {
  StartDoor();
  doorConfig.doorName = "Quillon Bulletins";
  doorConfig.doorVersion = "1.0";
  const BulletinSettings settings = ReadSettings();
  const size_t count = settings.bulletinPaths.size();
  const std::string question =
      "@X0EBulletin to read (@X0F1-" + std::to_string(count) + "@X0E), or @X0FQ@X0E to quit? ";
  for (;;) {
    // The menu's codes and macros are the sysop's; an ANSI caller gets MENUG. when there is one.
    DisplayFile(settings.menuPath, 1, 1, 0);
    const size_t chosen = AskForBulletin(question, count);
    if (chosen == 0) break;
    // More prompts every page, the abort keys, and a key to press before the menu comes back.
    DisplayFile(settings.bulletinPaths[chosen - 1], 1, 1, 1);
  }
  PrintText("Back to @BOARDNAME@...", 0, 1, lightCyan);
  ExitDoor();
}

}  // namespace

int main(int argc, char** argv) { return RunDoorProgram(argc, argv, ReadBulletins); }
