#pragma once
// The door's settings: the command line, the configuration file's first four lines, and the
// values the application and the exit sequence share. One instance for the whole run.
#include <cstdint>
#include <string>

#include "platform/dos/text_file.h"

// Which drop-file layout is read at start-up and written back at exit.
enum class BbsType { LOCAL, PCB14, PCB121, PCB122, DOORSYS, WILDCAT, RBBS, DOOR32 };

struct DoorConfig {
  std::string dropFilePath;     // configuration line 1, or the drop file the host handed over
  bool dropFileHanded = false;  // the host named the drop file ("DROPFILE=")
  std::string boardName;        // line 2
  std::string sysopFirstName;   // line 3
  std::string sysopLastName;    // line 4
  BbsType bbsType = BbsType::PCB14;
  std::string irqOption;        // the whole "IRQ=" word, or empty
  std::string addressOption;    // the whole "ADDR=&H" word, or empty
  int32_t lockedBaud = 0;       // 0 = keep the drop file's speed
  bool fileSharing = false;     // SHARE loaded or NETWORK given
  bool pauseAtEnd = false;      // PAUSE: the door's last screen waits for a key
  // A check of the set-up (quillon --check): everything is read, nothing written, nobody
  // waited for, and failures and warnings go into the report on standard output.
  bool checkOnly = false;
  std::string doorName;         // set by the application
  std::string doorVersion;
  uint8_t exitCode = 0;

  // The configuration file, left open after line 4 for the application's own lines.
  std::string configPath;
  TextFile configFile;

  // Defaults start-up sets for the status line and the file display.
  float localTextColour = 0;    // restored after the status line is drawn
  float morePromptLength = 0;   // the length the More prompt passes to the caller input
  std::string fileNotFoundText; // shown for a text file that cannot be displayed
};

extern DoorConfig doorConfig;
