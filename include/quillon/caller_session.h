#pragma once
// Everything the door knows about the caller and the call, filled by StartDoor from the drop
// file (or the local logon) and written back by ExitDoor; one instance for the whole run.
// Flags are -1 (on) or 0 (off); a local session has `baudRate` 1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// A text field of exactly n bytes: zero bytes until first assigned, then blank-padded or cut.
template <size_t n>
struct FixedText {
  std::array<char, n> bytes{};

  FixedText& operator=(std::string_view text) {
    for (size_t i = 0; i < n; ++i) bytes[i] = i < text.size() ? text[i] : ' ';
    return *this;
  }
  // All n bytes, padding included.
  std::string Text() const { return std::string(bytes.data(), n); }
};

struct CallerSession {
  // The caller.
  std::string userName;
  // Where the drop file gives the caller's real name and a handle apart (DOOR32.SYS lines 6
  // and 7), both as given; userName is then the handle, or the real name without one.
  std::string realName;
  std::string alias;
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
  float endMinute = 0;  // from the midnight that began `sessionDay`; may pass 1440
  float minutesLeft = 0;
  float timeAdjustment = 0;
  int32_t sessionDay = 0;  // day number of the date on which the session started
};

extern CallerSession callerSession;

// The minute of the day now: 0 to 1439.
float CurrentMinute();
// The minute now, counted from the midnight before the session started: each midnight since
// adds 1440.
float SessionMinute();
// The caller's minutes left at this moment; 0 or less once the end has passed.
float MinutesLeftNow();

// The system's one number-to-text form: a blank before zero and positive values, a minus sign
// before negative ones, no decimal point for whole values, no digit before the point below 1
// (" .5"). Singles show at most 7 significant digits and doubles 16; a value that needs more
// takes the exponent form (" 1.234568E+07", "-1D-17").
std::string NumberText(float value);
std::string NumberText(double value);

// The number value of a text: the decimal number at its start, blanks anywhere in it ignored
// (optional sign, digits, optional decimal point, optional E or D exponent); 0 when the text
// does not start with a number. "-1" gives -1, " 0" gives 0, "Local" gives 0.
double NumberValue(std::string_view text);

}  // namespace quillon
