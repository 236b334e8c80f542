/*
 * Checks DropTextFile on files in the temporary drive C: reading items, lines and numbers, writing
 * them with CR LF, and what happens at the end. Reads move one shared position through the file,
 * so each expectation depends on the reads before it. A file opened with openForRereading survives
 * reading past its end, while one opened with openInput ends the program.
 */
#include "door_fixture.h"
#include "dropfiles/drop_text_file.h"

namespace {

using namespace std::string_literals;
using DropText = DoorTest;

TEST_F(DropText, ItemsLinesAndNumbers) {
  // The s after the literal keeps the zero byte in "a\0b"; a plain C string would stop there.
  Make("DOOR.SYS",
       "COM1:\r\n"
       "SMITH, JOHN\r\n"
       "\"DOE, JANE\" tail,NEXT\n"
       "  2400   \r\n"
       "8 19200\r\n"
       "Rest of a line, kept whole\r\n"
       "-1.5E2\r\n"
       "a\0b\r\n"
       "last"s);
  DropTextFile file;
  ASSERT_TRUE(file.openInput("C:\\door.sys"));
  std::string text;
  file.readItem(text);
  EXPECT_EQ(text, "COM1:");
  file.readItem(text);
  EXPECT_EQ(text, "SMITH") << "a comma ends an unquoted item";
  file.readItem(text);
  EXPECT_EQ(text, "JOHN");
  file.readItem(text);
  EXPECT_EQ(text, "DOE, JANE") << "quotes keep the comma; the rest up to the comma is skipped";
  file.readItem(text);
  EXPECT_EQ(text, "NEXT");
  int32_t speed;
  file.readItem(speed);
  EXPECT_EQ(speed, 2400);
  float bits;
  file.readItem(bits);
  EXPECT_EQ(bits, 8);
  file.readItem(speed);
  EXPECT_EQ(speed, 19200) << "text after the blanks is the next item";
  file.readLine(text);
  EXPECT_EQ(text, "Rest of a line, kept whole");
  int16_t number;
  file.readItem(number);
  EXPECT_EQ(number, -150);
  FixedText<5> field;
  file.readItem(field);
  EXPECT_EQ(field.Text(), "ab   ") << "zero bytes are dropped";
  file.readLine(text);
  EXPECT_EQ(text, "last");
  file.close();
}

TEST_F(DropText, WritesLinesAndNumbersWithCrLf) {
  DropTextFile file;
  ASSERT_TRUE(file.create("C:\\OUT.SYS"));
  // Eight characters in a field of 13 are written with five blanks after them.
  FixedText<13> phone;
  phone = "555-1234";
  file.writeLine("COM2:");
  // A positive number gets a blank where the minus sign would stand, and every number has a blank
  // after it.
  file.writeNumber(8.0f);
  file.writeNumber(-1.0f);
  file.writeNumber(1234567.0);
  file.writeLine(phone);
  file.close();
  EXPECT_EQ(Content("OUT.SYS"), "COM2:\r\n 8 \r\n-1 \r\n 1234567 \r\n555-1234     \r\n");
}

TEST_F(DropText, CopiedLinesAreByteForByteAndARereadSeesTheEnd) {
  const std::string longLine(300, 'x');
  Make("DORINFO1.DEF", "1,rest\r\n" + longLine + "\na\0b  \r\n"s);
  DropTextFile file;
  ASSERT_TRUE(file.openForRereading("C:\\DORINFO1.DEF"));
  float number;
  // Takes "1" and its comma, which leaves the copy at "rest".
  file.readItem(number);
  std::string text;
  file.copyLine(text);
  EXPECT_EQ(text, "rest") << "the rest of a line an item stopped in";
  file.copyLine(text);
  EXPECT_EQ(text, longLine);
  EXPECT_EQ(file.lineNumber, 2);
  EXPECT_FALSE(file.atEnd());
  file.copyLine(text);
  EXPECT_EQ(text, "a\0b  "s);
  EXPECT_TRUE(file.atEnd());
  // Standing at the end is not yet reading past it: endReached is still false here and true after
  // the two reads below.
  EXPECT_FALSE(file.endReached);
  file.readItem(text);
  EXPECT_EQ(text, "");
  file.readItem(number);
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(file.endReached);
  file.close();
}

TEST_F(DropText, ReadingPastTheEndEndsTheProgram) {
  // The machine runs threads of its own: the child starts afresh rather than as a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Make("SHORT.SYS", "only line\r\n");
  EXPECT_EXIT(
      {
        DropTextFile file;
        file.openInput("C:\\SHORT.SYS");
        std::string text;
        file.readLine(text);
        file.readLine(text);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
