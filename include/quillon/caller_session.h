#pragma once
/// \file
/// The caller and the call as the drop file gives them, and the system's numbers as text.
/// Everything the door knows about the caller and the call is filled by StartDoor from the
/// drop file (or the local logon) and written back by ExitDoor; one instance for the whole
/// run. Flags are -1 (on) or 0 (off); a local session has `baudRate` 1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

/// A text field of exactly n bytes: zero bytes until first assigned, then blank-padded or cut.
template <size_t n>
struct FixedText {
  std::array<char, n> bytes{};  ///< The field as the drop file holds it.

  /// The text's first n bytes, blanks after it up to n.
  FixedText& operator=(std::string_view text) {
    for (size_t i = 0; i < n; ++i) bytes[i] = i < text.size() ? text[i] : ' ';
    return *this;
  }
  /// All n bytes, padding included.
  std::string Text() const { return std::string(bytes.data(), n); }
};

/// The caller and the call, as the drop file told them and as ExitDoor writes them back.
struct CallerSession {
  // The caller.
  std::string userName;  ///< The caller's full name, as the BBS knows it.
  /// The caller's real name where the drop file gives it apart from a handle (DOOR32.SYS line
  /// 6), as given; userName is then the handle, or the real name without one.
  std::string realName;
  std::string alias;      ///< The caller's handle (DOOR32.SYS line 7), as given; empty without one.
  std::string firstName;  ///< The name's first word.
  std::string sysopName;  ///< Configuration lines 3 and 4.
  FixedText<24> city;     ///< Where the caller calls from.
  FixedText<12> password;        ///< Carried back as read.
  FixedText<13> dataPhone;       ///< The caller's business or data telephone number.
  FixedText<13> homePhone;       ///< The caller's home telephone number.
  FixedText<20> lastDateOn;      ///< The date of the caller's last call.
  FixedText<5> lastTimeOn;       ///< The time of the caller's last call, "HH:MM".
  FixedText<1> expertMode;       ///< "Y" expert, "N" novice.
  FixedText<5> defaultProtocol;  ///< The caller's file-transfer protocol letter.
  float userRecordNumber = 0;    ///< The caller's record in the BBS's user file.

  // Account and statistics.
  int16_t securityLevel = 0;     ///< The caller's security level.
  int16_t timesOn = 0;           ///< Calls the caller has made.
  int16_t pageLength = 0;        ///< Lines on the caller's screen.
  int16_t uploadFiles = 0;       ///< Files the caller uploaded.
  int16_t downloadFiles = 0;     ///< Files the caller downloaded.
  double downloadBytes = 0;      ///< Bytes the caller downloaded.
  double byteLimit = 0;          ///< Bytes the caller may download a day.
  double bytesLeft = 0;          ///< Bytes the caller may still download today.
  double uploadBytes = 0;        ///< Bytes the caller uploaded.
  FixedText<20> expiryText;      ///< The subscription's end as "@EXPDATE@" shows it.
  FixedText<10> expirationDate;  ///< The subscription's end as DOOR.SYS holds it.
  FixedText<50> conferences;     ///< The conferences the caller has joined.
  int16_t conferenceNumber = 0;  ///< The conference the caller is in.
  int32_t memorizedMessage = 0;  ///< The message number the caller memorised.
  FixedText<5> timeOn;           ///< When the caller logged on, "HH:MM".

  // Carried from CALLINFO.BBS to the rewritten CALLINFO.BBS.
  int16_t wildcatLine9 = 0;     ///< CALLINFO.BBS line 9.
  int16_t wildcatLine13 = 0;    ///< CALLINFO.BBS line 13.
  double wildcatLine14 = 0;     ///< CALLINFO.BBS line 14.
  FixedText<10> wildcatLine21;  ///< CALLINFO.BBS line 21.
  int16_t wildcatLine24 = 0;    ///< CALLINFO.BBS line 24.

  // The connection.
  int32_t baudRate = 0;     ///< The line's speed; 1 for a local session.
  float comPort = 0;        ///< The caller's COM port, 0 for none.
  std::string comPortName;  ///< The port's name as the drop file gives it ("COM1").
  float dataBits = 0;       ///< 7 or 8.
  float graphicsMode = 0;   ///< 0 none, 1 ANSI, 2 AVATAR.
  float nodeNumber = 0;     ///< The BBS's node the caller is on.

  // Switches of the BBS.
  float displayOn = 0;    ///< The sysop's screen shows the caller's session.
  float printerOn = 0;    ///< The session is echoed to the printer (F3).
  float pageBell = 0;     ///< The sysop hears the caller's bells too (F4).
  float callerAlarm = 0;  ///< The BBS's caller alarm, carried back (F7).
  float sysopNext = 0;    ///< The sysop takes the node after this call (Alt-N).
  float exitToDos = 0;    ///< The BBS ends to DOS after this call (Alt-X).

  // The caller's time, in minutes.
  std::string startTime;  ///< When the door started, "HH:MM".
  /// The minute the caller's time ends, from the midnight that began `sessionDay`; may
  /// pass 1440.
  float endMinute = 0;
  float minutesLeft = 0;     ///< The caller's minutes left, as last worked out.
  float timeAdjustment = 0;  ///< Minutes given back for a sysop chat.
  int32_t sessionDay = 0;    ///< The day number of the date on which the session started.
};

/// The run's one caller session.
extern CallerSession callerSession;

/// The minute of the day now: 0 to 1439.
float CurrentMinute();
/// The minute now, counted from the midnight before the session started: each midnight since
/// adds 1440.
float SessionMinute();
/// The caller's minutes left at this moment; 0 or less once the end has passed.
float MinutesLeftNow();

/// The system's one number-to-text form: a blank before zero and positive values, a minus sign
/// before negative ones, no decimal point for whole values, no digit before the point below 1
/// (" .5"). Singles show at most 7 significant digits; a value that needs more takes the
/// exponent form (" 1.234568E+07").
std::string NumberText(float value);
/// NumberText for doubles: at most 16 significant digits, else the exponent form ("-1D-17").
std::string NumberText(double value);

/// The number value of a text: the decimal number at its start, blanks anywhere in it ignored
/// (optional sign, digits, optional decimal point, optional E or D exponent); 0 when the text
/// does not start with a number. "-1" gives -1, " 0" gives 0, "Local" gives 0.
double NumberValue(std::string_view text);

}  // namespace quillon
