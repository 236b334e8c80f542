#include "platform/dos/log_stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

std::string Stamp(int64_t localSeconds) {
  char text[logStampLength + 1] = {};
  const char* end = PutLogStamp(text, localSeconds);
  EXPECT_EQ(end - text, ptrdiff_t(logStampLength));
  return text;
}

// Around the ends of a 32-bit count of seconds, where a long on 32-bit ARM wraps.
TEST(LogStamp, DatesOnBothSidesOf2038) {
  const struct {
    int64_t seconds;
    const char* stamp;
  } cases[] = {
      {0, "1970-01-01 00:00:00"},          {-1, "1969-12-31 23:59:59"},
      {951782400, "2000-02-29 00:00:00"},  {2147483647, "2038-01-19 03:14:07"},
      {2147483648, "2038-01-19 03:14:08"}, {4294967296, "2106-02-07 06:28:16"},
      {4102444799, "2099-12-31 23:59:59"}, {2240611200, "2041-01-01 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Stamp(c.seconds), c.stamp) << c.seconds;
}

}  // namespace
}  // namespace quillon
