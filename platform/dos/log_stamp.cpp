#include "platform/dos/log_stamp.h"

namespace quillon {

namespace {

constexpr int64_t secondsPerDay = 86400;

// The civil date of a day count from 1970-01-01 (proleptic Gregorian).
void CivilDate(int64_t days, int64_t& year, int64_t& month, int64_t& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

char* PutDigits(char* at, int64_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    at[i] = char('0' + value % 10);
    value /= 10;
  }
  return at + count;
}

}  // namespace

char* PutLogStamp(char* out, int64_t localSeconds) {
  int64_t days = localSeconds / secondsPerDay;
  int64_t seconds = localSeconds % secondsPerDay;
  if (seconds < 0) {
    seconds += secondsPerDay;
    --days;
  }
  int64_t year, month, day;
  CivilDate(days, year, month, day);
  char* at = out;
  at = PutDigits(at, year, 4);
  *at++ = '-';
  at = PutDigits(at, month, 2);
  *at++ = '-';
  at = PutDigits(at, day, 2);
  *at++ = ' ';
  at = PutDigits(at, seconds / 3600, 2);
  *at++ = ':';
  at = PutDigits(at, seconds / 60 % 60, 2);
  *at++ = ':';
  return PutDigits(at, seconds % 60, 2);
}

}  // namespace quillon
