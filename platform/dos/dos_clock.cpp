// The DOS clock: the host's local time, moved by an offset that tests (and INT 21h 2Bh) set,
// and with the machine's clock when a test steps that.
#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/dos/dos_kernel.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/whole_numbers.h"

namespace quillon {

namespace {

constexpr int firstDosYear = 1980;
constexpr int lastDosYear = 2099;

double clockOffsetSeconds = 0;  // seconds the DOS clock runs ahead of the host's
double clockRate = 1;           // DOS seconds per host second, counted from rateSince
double rateSince = 0;           // host seconds since the epoch

double HostSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch() +
                                       MachineClockAhead())
      .count();
}

struct ClockReading {
  std::tm local{};
  int hundredths = 0;
  std::time_t whole = 0;
};

// The broken-down time of the last second read: the door reads the clock for every text it
// prints, and the time zone rules need not be applied again within one second.
ClockReading lastReading;

ClockReading ReadClock() {
  const double host = HostSeconds();
  const double now = rateSince + (host - rateSince) * clockRate + clockOffsetSeconds;
  ClockReading reading;
  reading.whole = std::time_t(WholeBelow(now));
  reading.hundredths = int((now - double(reading.whole)) * 100);
  if (reading.whole == lastReading.whole && lastReading.local.tm_mday != 0) {
    reading.local = lastReading.local;
  } else {
    localtime_r(&reading.whole, &reading.local);
    lastReading = reading;
  }
  return reading;
}

// Zero-padded decimal digits, built by hand: the clock's texts are read for every text the
// door prints.
void AppendDigits(std::string& text, int value, int digits) {
  char buffer[8];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = char('0' + value % 10);
    value /= 10;
  }
  text.append(buffer, size_t(digits));
}

int DaysInMonth(int year, int month) {
  static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

double TimeOfDaySeconds() {
  int year, month, day;
  double seconds;
  ReadDateAndTime(year, month, day, seconds);
  return seconds;
}

std::string TimeOfDayText() {
  const ClockReading now = ReadClock();
  std::string text;
  AppendDigits(text, now.local.tm_hour, 2);
  text += ':';
  AppendDigits(text, now.local.tm_min, 2);
  text += ':';
  AppendDigits(text, now.local.tm_sec, 2);
  return text;
}

std::string DateText() {
  const ClockReading now = ReadClock();
  std::string text;
  AppendDigits(text, now.local.tm_mon + 1, 2);
  text += '-';
  AppendDigits(text, now.local.tm_mday, 2);
  text += '-';
  AppendDigits(text, now.local.tm_year + 1900, 4);
  return text;
}

std::string UtcTimeText() {
  const ClockReading now = ReadClock();
  std::tm utc{};
  gmtime_r(&now.whole, &utc);
  std::string text;
  AppendDigits(text, utc.tm_year + 1900, 4);
  text += '-';
  AppendDigits(text, utc.tm_mon + 1, 2);
  text += '-';
  AppendDigits(text, utc.tm_mday, 2);
  text += 'T';
  AppendDigits(text, utc.tm_hour, 2);
  text += ':';
  AppendDigits(text, utc.tm_min, 2);
  text += ':';
  AppendDigits(text, utc.tm_sec, 2);
  return text + 'Z';
}

void ReadDateAndTime(int& year, int& month, int& day, double& seconds) {
  const ClockReading now = ReadClock();
  year = now.local.tm_year + 1900;
  month = now.local.tm_mon + 1;
  day = now.local.tm_mday;
  seconds =
      now.local.tm_hour * 3600 + now.local.tm_min * 60 + now.local.tm_sec + now.hundredths / 100.0;
}

int DayOfWeek() { return ReadClock().local.tm_wday; }

void SetClockOffset(double seconds) { clockOffsetSeconds = seconds; }

void SetClockRate(double rate) {
  // The clock goes on from where it stands.
  const double host = HostSeconds();
  clockOffsetSeconds += (rateSince + (host - rateSince) * clockRate) - host;
  rateSince = host;
  clockRate = rate;
}

void ResetClock() {
  clockOffsetSeconds = 0;
  clockRate = 1;
}

void GetDateService(Registers& regs) {
  const ClockReading now = ReadClock();
  regs.cx = uint16_t(now.local.tm_year + 1900);
  SetHigh(regs.dx, uint8_t(now.local.tm_mon + 1));
  SetLow(regs.dx, uint8_t(now.local.tm_mday));
  SetLow(regs.ax, uint8_t(now.local.tm_wday));
}

void GetTimeService(Registers& regs) {
  const ClockReading now = ReadClock();
  SetHigh(regs.cx, uint8_t(now.local.tm_hour));
  SetLow(regs.cx, uint8_t(now.local.tm_min));
  SetHigh(regs.dx, uint8_t(now.local.tm_sec));
  SetLow(regs.dx, uint8_t(now.hundredths));
}

// Setting the date moves only the DOS clock, keeping the time of day.
void SetDateService(Registers& regs) {
  const int year = regs.cx;
  const int month = High(regs.dx);
  const int day = Low(regs.dx);
  if (year < firstDosYear || year > lastDosYear || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    SetLow(regs.ax, dosSetDateInvalid);
    return;
  }
  const ClockReading now = ReadClock();
  std::tm wanted = now.local;
  wanted.tm_year = year - 1900;
  wanted.tm_mon = month - 1;
  wanted.tm_mday = day;
  wanted.tm_isdst = -1;
  clockOffsetSeconds += std::difftime(std::mktime(&wanted), now.whole);
  SetLow(regs.ax, 0);
}

}  // namespace quillon
