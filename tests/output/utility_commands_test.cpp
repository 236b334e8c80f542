// The utility commands: chosen by their leading letters, the text utilities and name case.
#include "output/utility_commands.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "tests/output/output_fixture.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

using UtilityCommandsTest = OutputTest;

// Every case passes through the shared outputState. The result is seeded with "(unchanged)" so
// that a command that is not recognised, which leaves the result alone, can be told from one that
// stored an empty string.
std::string RunCommand(const std::string& command, const std::string& argument) {
  outputState.utilityCommand = command;
  outputState.utilityArgument = argument;
  outputState.utilityResult = "(unchanged)";
  RunUtilityCommand();
  return outputState.utilityResult;
}

TEST_F(UtilityCommandsTest, EachCommandByItsLeadingLetters) {
  struct Case {
    std::string command, argument, result;
  };
  const Case cases[] = {
      {"LTRIM", "  a b  ", "a b  "},
      {"ltri", "   ", ""},
      {"RTRIM", "  a b  ", "  a b"},
      {"UPPER", "abc xyz 1\xE9", "ABC XYZ 1\xE9"},
      {"lowercase", "ABC", "abc"},
      {"NAME", "  jOHN  ", "John"},
      {"NAME", "", ""},
      {"NAME", "o'brien", "O'Brien"},
      {"NAME", "mary ann", "Mary Ann"},
      {"NAME", "MARY ANN SMITH", "Mary Ann Smith"},
      // A name ending in a full stop or an apostrophe keeps that character.
      {"NAME", "john jr.", "John Jr."},
      {"NAME", "jones'", "Jones'"},
      {"EXISTS", "C:\\NO\\SUCH.FIL", "N"},
      {"REVERSECHAR", "ABCDE", "EDCBA"},
      {"REVERSECHAR", "ABCD", "DCBA"},
      {"reversechar", "", ""},
      {"REVERSEBIT", std::string("\x00\x0F\xFF", 3), std::string("\xFF\xF0\x00", 3)},
      // No key: CODE gives its argument back.
      {"CODE", "secret", "secret"},
      // REVE is neither REVERSECHAR nor REVERSEBIT; LTR is not four letters.
      {"REVE", "ABC", "(unchanged)"},
      {"LTR", " A", "(unchanged)"},
      {"", "A", "(unchanged)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.argument);
    EXPECT_EQ(RunCommand(c.command, c.argument), c.result);
    EXPECT_EQ(outputState.utilityArgument, c.argument) << "the argument is never changed";
  }
  // A run of its own, because the table's last case left the command empty.
  RunCommand("lowercase", "X");
  EXPECT_EQ(outputState.utilityCommand, "LOWERCASE") << "upper-cased in place";
}

TEST_F(UtilityCommandsTest, DayOfWeekCountsFromSunday) {
  // 2026-12-20 was a Sunday, 2026-12-26 a Saturday.
  for (auto [day, result] : {std::pair{20, " 1"}, std::pair{26, " 7"}}) {
    // Both rounds start from an offset of zero, so the second does not build on the first.
    SetClockOffset(0);
    Registers regs;
    regs.ax = Word(dosSetDate, 0);
    regs.cx = 2026;
    // The month goes in DH and the day in DL: for the 20th, DX is 0x0C14.
    regs.dx = Word(12, uint8_t(day));
    Interrupt(dosFunctionInterrupt, regs);
    // The status comes back in AL. A refused date would leave DAYOFWEEK answering for some other
    // day, so the test stops here.
    ASSERT_NE(Low(regs.ax), dosSetDateInvalid);
    EXPECT_EQ(RunCommand("DAYOFWEEK", ""), result) << day;
  }
}

TEST_F(UtilityCommandsTest, AFileThatExists) {
  const TempDosDrive drive("quillon-exists");
  drive.Write("present.txt", "x");
  // The first four letters are enough to choose the command, and the lower-case host file is found
  // by its upper-case DOS name.
  EXPECT_EQ(RunCommand("EXIS", "C:\\PRESENT.TXT"), "Y");
}

TEST_F(UtilityCommandsTest, TheKeyedTransformIsItsOwnInverse) {
  // The explicit length keeps the zero byte inside the text; a plain literal would end at it.
  const std::string text("Ada \x00\xFF Lovelace", 14);
  const std::string coded = CodeText(text, "key");
  EXPECT_NE(coded, text);
  EXPECT_EQ(coded[0], char('A' ^ 'k' ^ codeMask));
  // The key has three characters, so position 3 takes key[3 % 3], the 'k' again.
  EXPECT_EQ(coded[3], char(' ' ^ 'k' ^ codeMask)) << "the key repeats";
  // XOR with the same key and mask a second time cancels the first.
  EXPECT_EQ(CodeText(coded, "key"), text);
  EXPECT_EQ(CodeText("", "key"), "");
}

}  // namespace

}  // namespace quillon
