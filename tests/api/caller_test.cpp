// The caller as a value: the session's fields as a door wants them.
#include "quillon/api/caller.h"

#include <gtest/gtest.h>

#include "dropfiles/caller_session.h"
#include "tests/output/output_fixture.h"

namespace quillon {

namespace {

using CallerTest = OutputTest;

// Fills the global callerSession by hand, takes a Caller from it with Caller::Now() and checks
// what the accessors make of the raw fields. The tests cover the fallbacks between the name
// fields, the trimming of the city and the turning of numbers into minutes and switches. Fields
// are set before Now() is called, and a new Caller is taken after they change.
TEST_F(CallerTest, NameAndAliasAsTheDropFileGaveThem) {
  struct Case {
    const char* name;
    std::string userName, realName, alias;
    std::string expectName, expectAlias;
  };
  // The real name wins over the user name, and an empty alias falls back to the name. In the last
  // case both are empty, so the user name serves for the two of them.
  const Case cases[] = {
      {"DOOR32.SYS with a handle", "Jdoe", "Jane Doe", "Jdoe", "Jane Doe", "Jdoe"},
      {"DOOR32.SYS without one", "Jane Doe", "Jane Doe", "", "Jane Doe", "Jane Doe"},
      {"a drop file with one name", "JANE DOE", "", "", "JANE DOE", "JANE DOE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession.userName = c.userName;
    callerSession.realName = c.realName;
    callerSession.alias = c.alias;
    const quillon::Caller caller = quillon::Caller::Now();
    EXPECT_EQ(caller.Name(), c.expectName);
    EXPECT_EQ(caller.Alias(), c.expectAlias);
  }
}

TEST_F(CallerTest, TheCityWithoutItsPadding) {
  EXPECT_EQ(quillon::Caller::Now().City(), "") << "a field no drop file filled";
  callerSession.city = "  Leith, Scotland";
  // The two leading blanks go, the one after the comma stays.
  EXPECT_EQ(quillon::Caller::Now().City(), "Leith, Scotland");
}

TEST_F(CallerTest, NumbersAndSwitches) {
  callerSession.nodeNumber = 3;
  callerSession.securityLevel = 110;
  callerSession.graphicsMode = 0;
  // A switch is on at -1, as in BASIC; those left unset below read as off.
  callerSession.pageBell = -1;
  callerSession.exitToDos = -1;
  // The spare half minute keeps the result at 12 although a little time passes before the check.
  callerSession.endMinute = SessionMinute() + 12.5f;
  const quillon::Caller caller = quillon::Caller::Now();
  EXPECT_EQ(caller.Node(), 3);
  EXPECT_EQ(caller.SecurityLevel(), 110);
  EXPECT_EQ(caller.MinutesLeft(), 12);
  EXPECT_FALSE(caller.Ansi());
  EXPECT_TRUE(caller.Local());
  EXPECT_TRUE(caller.PageBell());
  EXPECT_TRUE(caller.ExitToDos());
  EXPECT_FALSE(caller.PrinterOn());
  EXPECT_FALSE(caller.CallerAlarm());
  EXPECT_FALSE(caller.SysopNext());
  EXPECT_FALSE(caller.DisplayOn());

  callerSession.endMinute = SessionMinute() - 5;
  callerSession.baudRate = 2400;
  callerSession.graphicsMode = 1;
  const quillon::Caller late = quillon::Caller::Now();
  EXPECT_EQ(late.MinutesLeft(), 0) << "time past the end is no time left";
  EXPECT_FALSE(late.Local());
  EXPECT_TRUE(late.Ansi());
}

}  // namespace

}  // namespace quillon
