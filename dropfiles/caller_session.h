#pragma once
// Everything the door knows about the caller and the call; one instance for the whole run.
// Flags are -1 (on) or 0 (off); a local session has `baudRate` 1.
#include <cstdint>
#include <string>

#include "dropfiles/fixed_text.h"

struct CallerSession {
  // The caller.
  std::string userName;
  std::string firstName;
  std::string sysopName;
  FixedText<24> city;
  FixedText<12> password;
  FixedText<13> dataPhone;
  FixedText<13> homePhone;
  FixedText<20> lastDateOn;
  FixedText<5> lastTimeOn;
  FixedText<1> expertMode;
  FixedText<5> defaultProtocol;
  float userRecordNumber = 0;

  // Account and statistics.
  int16_t securityLevel = 0;
  int16_t timesOn = 0;
  int16_t pageLength = 0;
  int16_t uploadFiles = 0;
  int16_t downloadFiles = 0;
  double downloadBytes = 0;
  double byteLimit = 0;
  double bytesLeft = 0;
  double uploadBytes = 0;
  FixedText<20> expiryText;
  FixedText<10> expirationDate;
  FixedText<50> conferences;
  int16_t conferenceNumber = 0;
  int32_t memorizedMessage = 0;
  FixedText<5> timeOn;

  // Carried from CALLINFO.BBS to the rewritten CALLINFO.BBS.
  int16_t wildcatLine9 = 0;
  int16_t wildcatLine13 = 0;
  double wildcatLine14 = 0;
  FixedText<10> wildcatLine21;
  int16_t wildcatLine24 = 0;

  // The connection.
  int32_t baudRate = 0;
  float comPort = 0;
  std::string comPortName;
  float dataBits = 0;
  float graphicsMode = 0;  // 0 none, 1 ANSI, 2 AVATAR
  float nodeNumber = 0;

  // Switches of the BBS.
  float displayOn = 0;
  float printerOn = 0;
  float pageBell = 0;
  float callerAlarm = 0;
  float sysopNext = 0;
  float exitToDos = 0;

  // The caller's time, in minutes.
  std::string startTime;
  float endMinute = 0;       // from the midnight that began `sessionDay`; may pass 1440
  float minutesLeft = 0;
  float timeAdjustment = 0;
  int32_t sessionDay = 0;    // day number of the date on which the session started
};

extern CallerSession callerSession;

// The minute of the day now: 0 to 1439.
float CurrentMinute();
// The minute now, counted from the midnight before the session started: each midnight since
// adds 1440.
float SessionMinute();
// The caller's minutes left at this moment; 0 or less once the end has passed.
float MinutesLeftNow();

// Makes today the session's day; start-up does this before the reader runs, and
// CompleteSession again when it fixes `endMinute`.
void StartSessionClock();

// The common end of every drop-file reader: opens the remote link unless local, fixes the
// caller's end of time from the allowance and starts the session's clock.
void CompleteSession(float allowance, const std::string& irqOption,
                     const std::string& addressOption);

// The common start of every drop-file reader: 8 data bits, the sysop's name from the
// configuration, and the drop file's existence (CheckDropFile).
void BeginReader();

// The minutes left that a writer gives the BBS back: MinutesLeftNow, never below none.
float MinutesLeftAtExit();

// Returns only when the drop file of `doorConfig` exists; otherwise the program ends with a
// message on the local screen.
void CheckDropFile();

// `firstName` from `userName`: the text before the first blank, or the whole name.
void SplitFirstName();
