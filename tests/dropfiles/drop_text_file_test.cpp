/*
 * Reads and writes small text files through DOS paths and checks what each call yields. The
 * reading tests make a file, open it and take items and lines in order from one shared position,
 * so each expectation depends on the calls before it. The writing test creates a file and compares
 * its bytes once it is closed.
 */
#include "dropfiles/drop_text_file.h"

#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

using namespace std::string_literals;
using DropText = DoorTest;

TEST_F(DropText, ItemsLinesAndNumbers) {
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
  ASSERT_TRUE(file.OpenInput("C:\\door.sys"));
  std::string text;
  file.ReadItem(text);
  EXPECT_EQ(text, "COM1:");
  file.ReadItem(text);
  EXPECT_EQ(text, "SMITH") << "a comma ends an unquoted item";
  file.ReadItem(text);
  EXPECT_EQ(text, "JOHN");
  // This item starts at a quote, so the comma inside it is text. After the closing quote, " tail"
  // is skipped up to the comma, which leaves NEXT for the following call.
  file.ReadItem(text);
  EXPECT_EQ(text, "DOE, JANE") << "quotes keep the comma; the rest up to the comma is skipped";
  file.ReadItem(text);
  EXPECT_EQ(text, "NEXT");
  int32_t speed;
  file.ReadItem(speed);
  EXPECT_EQ(speed, 2400);
  float bits;
  file.ReadItem(bits);
  EXPECT_EQ(bits, 8);
  file.ReadItem(speed);
  EXPECT_EQ(speed, 19200) << "text after the blanks is the next item";
  file.ReadLine(text);
  EXPECT_EQ(text, "Rest of a line, kept whole");
  int16_t number;
  file.ReadItem(number);
  EXPECT_EQ(number, -150);
  FixedText<5> field;
  file.ReadItem(field);
  EXPECT_EQ(field.Text(), "ab   ") << "zero bytes are dropped";
  file.ReadLine(text);
  EXPECT_EQ(text, "last");
  file.Close();
}

TEST_F(DropText, WritesLinesAndNumbersWithCrLf) {
  DropTextFile file;
  ASSERT_TRUE(file.Create("C:\\OUT.SYS"));
  FixedText<13> phone;
  phone = "555-1234";
  file.WriteLine("COM2:");
  file.WriteNumber(8.0f);
  file.WriteNumber(-1.0f);
  file.WriteNumber(1234567.0);
  file.WriteLine(phone);
  file.Close();
  // A number takes a leading blank or its minus sign, then a trailing blank: 8 gives " 8 ". The
  // phone is written at its full width of 13, so five blanks follow its eight characters.
  EXPECT_EQ(Content("OUT.SYS"), "COM2:\r\n 8 \r\n-1 \r\n 1234567 \r\n555-1234     \r\n");
}

TEST_F(DropText, CopiedLinesAreByteForByteAndARereadSeesTheEnd) {
  const std::string longLine(300, 'x');
  Make("DORINFO1.DEF", "1,rest\r\n" + longLine + "\na\0b  \r\n"s);
  DropTextFile file;
  ASSERT_TRUE(file.OpenForRereading("C:\\DORINFO1.DEF"));
  float number;
  file.ReadItem(number);
  std::string text;
  file.CopyLine(text);
  EXPECT_EQ(text, "rest") << "the rest of a line an item stopped in";
  file.CopyLine(text);
  EXPECT_EQ(text, longLine);
  EXPECT_EQ(file.lineNumber, 2);
  EXPECT_FALSE(file.AtEnd());
  file.CopyLine(text);
  EXPECT_EQ(text, "a\0b  "s);
  EXPECT_TRUE(file.AtEnd());
  // AtEnd already tells that nothing is left, while endReached is still false: the flag is raised
  // by reading on, not by taking the last line. In this mode such reads give empty text and 0.
  EXPECT_FALSE(file.endReached);
  file.ReadItem(text);
  EXPECT_EQ(text, "");
  file.ReadItem(number);
  EXPECT_EQ(number, 0);
  EXPECT_TRUE(file.endReached);
  file.Close();
}

TEST_F(DropText, ReadingPastTheEndEndsTheProgram) {
  // The machine runs threads of its own: the child starts afresh rather than as a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Make("SHORT.SYS", "only line\r\n");
  // The second ReadLine finds nothing after the one line, and a file opened with OpenInput then
  // ends the process with code 1 instead of returning.
  EXPECT_EXIT(
      {
        DropTextFile file;
        file.OpenInput("C:\\SHORT.SYS");
        std::string text;
        file.ReadLine(text);
        file.ReadLine(text);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace quillon
