// The macros of printed texts: values of the caller's record as the number form and fixed
// fields show them, and the actions.
#include "output/macros.h"

#include <string>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "tests/output/output_fixture.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

using MacrosTest = OutputTest;

TEST_F(MacrosTest, ValuesOfTheCallersRecord) {
  callerSession.userName = "JOHN SMITH";
  callerSession.firstName = "JOHN";
  callerSession.city = "Dallas";
  callerSession.dataPhone = "214-555-0100";
  callerSession.lastTimeOn = "09:30";
  callerSession.securityLevel = 10;
  callerSession.timesOn = -3;
  callerSession.bytesLeft = 1536;
  callerSession.byteLimit = 2048.5;
  callerSession.uploadFiles = 0;
  callerSession.nodeNumber = 4;
  callerSession.endMinute = SessionMinute() + 45;
  doorConfig.boardName = "The Board";
  struct Case {
    std::string token, expansion;
  };
  const Case cases[] = {
      {"@USER@", "JOHN SMITH"},
      {"@FIRST@", "John"},
      {"@FIRSTU@", "JOHN"},
      {"@CITY@", "Dallas" + std::string(18, ' ')},
      {"@DATAPHONE@", "214-555-0100 "},
      {"@LASTTIMEON@", "09:30"},
      // A field no drop file filled: its full width of zero bytes.
      {"@HOMEPHONE@", std::string(13, '\0')},
      {"@EXPDATE@", std::string(20, '\0')},
      {"@SECURITY@", " 10"},
      {"@NUMTIMESON@", "-3"},
      {"@KBLEFT@", " 1"},
      {"@BYTESLEFT@", " 1536"},
      {"@BYTELIMIT@", " 2048.5"},
      {"@UPFILES@", " 0"},
      {"@NODE@", " 4"},
      {"@TIMELEFT@", " 45"},
      {"@MINLEFT@", " 45"},
      {"@BOARDNAME@", "The Board"},
      // Exact and with case.
      {"@user@", ""},
      {"@USER @", ""},
      {"@NOSUCH@", ""},
      {"@@", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandMacro(c.token), c.expansion) << c.token;
  }
}

// The clock is set to 13:05:09, far from midnight, so the two readings of the date agree; the
// seconds are left out of the time.
TEST_F(MacrosTest, DateAndTimeOfTheDosClock) {
  SetTimeOfDay(13 * 3600 + 5 * 60 + 9);
  EXPECT_EQ(ExpandMacro("@SYSTIME@"), "13:05");
  const std::string date = ExpandMacro("@SYSDATE@");
  EXPECT_EQ(date, DateText());
  // The length is asserted before single characters are read, so a short date ends the test here
  // and no index goes past its end.
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
}

TEST_F(MacrosTest, AnExpansionIsShownAsItStands) {
  callerSession.userName = "@X0CBAD@USER@";
  ColourSequence(14, 0);
  EmitCodedText("Hi @USER@!");
  EXPECT_EQ(RowText(1).substr(0, 18), "Hi @X0CBAD@USER@! ");
  EXPECT_EQ(Cell(1, 4).attribute, 0x0E) << "no colour change";
  EXPECT_EQ(VisibleText("Hi @USER@!"), "Hi @X0CBAD@USER@!");
  // With nobody to show it to, a macro is neither filled nor carried out.
  EXPECT_EQ(UncodedText("Hi @USER@!@CLS@ @X0Ebye"), "Hi ! bye");
}

using MacrosToTheCallerTest = InputTest;

// Zero bytes are nothing to a terminal, so a field no drop file filled goes out "(or zero
// bytes, for a field no drop file filled) included"; the other control bytes of a value go
// out as blanks, as a literal print shows them.
TEST_F(MacrosToTheCallerTest, ZeroBytesGoOutAsTheyAreOtherControlBytesAsBlanks) {
  struct Case {
    const char* name;
    std::string city, text, sent;
  } cases[] = {
      {"a time no drop file filled", "", "[@LASTTIMEON@]", std::string("[\0\0\0\0\0]", 7)},
      {"control bytes in a city", "A\x1b[2J\a\x7f", "[@CITY@]",
       "[A [2J  " + std::string(17, ' ') + "]"},
      {"a zero byte in a city", std::string("A\0B", 3), "[@CITY@]",
       std::string("[A\0B", 4) + std::string(21, ' ') + "]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    StartRemoteSession();
    callerSession.graphicsMode = 0;
    if (!c.city.empty()) callerSession.city = c.city;
    EmitCodedText(c.text);
    EXPECT_EQ(CallerReceived(), c.sent);
    // The sysop's window keeps a place for each byte, zero bytes too.
    int row, column;
    CallerCursor(row, column);
    EXPECT_EQ(column, int(c.sent.size()) + 1);
  }
}

// The text before the token is printed first and then wiped together with the old line, and what
// follows starts again at the top left.
TEST_F(MacrosTest, ClearScreenActsWhereTheTokenStands) {
  PrintText("old line", 0, 1, 7);
  EmitCodedText("gone@CLS@fresh");
  EXPECT_EQ(CallerScreen().substr(0, 6), "fresh\n");
  EXPECT_EQ(Occurrences(CallerScreen(), "old"), 0);
}

// Measuring expands the macros, so the bell rings once in CentreNextText and again when the text
// is printed. Only "Hello" counts for the width: (80 - 5) / 2 gives column 37, which find reports
// as 36, counting from 0.
TEST_F(MacrosTest, ActionsActAlsoWhileACentredTextIsMeasured) {
  callerSession.pageBell = -1;
  CentreNextText("@BEEP@Hello");
  EXPECT_EQ(bellsHeard, 1);
  EXPECT_EQ(outputState.tabColumn, 37) << "the action takes no room";
  PrintText("@BEEP@Hello", 0, 0, 14);
  EXPECT_EQ(bellsHeard, 2);
  EXPECT_EQ(RowText(1).find("Hello"), 36u);
}

}  // namespace

}  // namespace quillon
