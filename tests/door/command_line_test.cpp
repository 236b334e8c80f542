/*
 * Tests how the door's command tail becomes settings. SplitCommandTail cuts the configuration name
 * from the option words; TakeDoorOptions then removes the options it knows from that rest and
 * records them in the global doorConfig, while TakeWord and TakeDropFileOption take one word for
 * their caller. The order of the calls matters, since options are matched inside longer words and
 * each call shortens the same string for the next. The tests share doorConfig, so those that check
 * it put it back to its start values first.
 */
#include "door/command_line.h"

#include <gtest/gtest.h>

#include "door/door_config.h"
#include "door/start_up.h"
#include "remote/serial/driver_state.h"

namespace quillon {

namespace {

// One command tail with the drop file path beside it, and the settings the two must lead to.
struct CommandLineCase {
  const char* tail;
  const char* dropFilePath;
  const char* configName;
  // True when something follows the name, even if it is no option: "LOCAL DOORCONF.CFG" takes
  // LOCAL as the name and leaves the file name as a further word.
  bool moreWords;
  BbsType bbsType;
  // This and the address are kept as typed, prefix included, as in IRQ=5; empty means the option
  // was not given.
  const char* irqOption;
  const char* addressOption;
  // 0 when there is no LOCKED: option.
  int32_t lockedBaud;
  bool network;
};

constexpr CommandLineCase commandLineCases[] = {
    {"DOORCONF.CFG", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", false, BbsType::PCB14, "", "", 0,
     false},
    // The name keeps the sysop's spelling; the option words are read in any case.
    {"  doorconf.cfg local", "C:\\PCB\\PCBOARD.SYS", "doorconf.cfg", true, BbsType::LOCAL, "", "",
     0, false},
    {"LOCAL", "C:\\PCB\\PCBOARD.SYS", "LOCAL", false, BbsType::PCB14, "", "", 0, false},
    {"LOCAL DOORCONF.CFG", "C:\\PCB\\PCBOARD.SYS", "LOCAL", true, BbsType::PCB14, "", "", 0, false},
    {"", "C:\\PCB\\PCBOARD.SYS", "", false, BbsType::PCB14, "", "", 0, false},
    // Of several BBS-type words the one searched last wins, whatever their order.
    {"DOORCONF.CFG WILDCAT PCB121", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::WILDCAT,
     "", "", 0, false},
    {"DOORCONF.CFG WILDCAT LOCAL", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::WILDCAT,
     "", "", 0, false},
    {"DOORCONF.CFG PCB122 PCB121", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::PCB122,
     "", "", 0, false},
    {"DOORCONF.CFG IRQ=5", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::PCB14, "IRQ=5",
     "", 0, false},
    {"DOORCONF.CFG IRQ=5 IRQ=7 ADDR=&H2F8 NETWORK", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true,
     BbsType::PCB14, "IRQ=5", "ADDR=&H2F8", 0, true},
    {"DOORCONF.CFG LOCKED:19200", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::PCB14, "",
     "", 19200, false},
    {"DOORCONF.CFG locked:38400 rbbs", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::RBBS,
     "", "", 38400, false},
    // An option is found inside a longer word, and takes everything up to the next blank.
    {"DOORCONF.CFG XDOORSYSX", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::DOORSYS, "",
     "", 0, false},
    {"DOORCONF.CFG LOCKED:2400LOCAL", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::PCB14,
     "", "", 2400, false},
    // The drop file's name chooses the type when no word does, whatever its case.
    {"DOORCONF.CFG", "c:\\bbs\\door.sys", "DOORCONF.CFG", false, BbsType::DOORSYS, "", "", 0,
     false},
    {"DOORCONF.CFG", "c:\\bbs\\Callinfo.Bbs", "DOORCONF.CFG", false, BbsType::WILDCAT, "", "", 0,
     false},
    {"DOORCONF.CFG", "c:\\bbs\\dorinfo2.def", "DOORCONF.CFG", false, BbsType::RBBS, "", "", 0,
     false},
    {"DOORCONF.CFG", "c:\\pcb\\pcboard.sys", "DOORCONF.CFG", false, BbsType::PCB14, "", "", 0,
     false},
    {"DOORCONF.CFG", "C:\\BBS\\DOOR.SYS", "DOORCONF.CFG", false, BbsType::DOORSYS, "", "", 0,
     false},
    {"DOORCONF.CFG", "C:\\WC\\CALLINFO.BBS", "DOORCONF.CFG", false, BbsType::WILDCAT, "", "", 0,
     false},
    {"DOORCONF.CFG", "C:\\RBBS\\DORINFO1.DEF", "DOORCONF.CFG", false, BbsType::RBBS, "", "", 0,
     false},
    {"DOORCONF.CFG", "C:\\DORINFO\\DOOR.SYS", "DOORCONF.CFG", false, BbsType::RBBS, "", "", 0,
     false},
    {"DOORCONF.CFG DOORSYS", "C:\\RBBS\\DORINFO1.DEF", "DOORCONF.CFG", true, BbsType::DOORSYS, "",
     "", 0, false},
    {"DOORCONF.CFG", "/srv/bbs/node1/door32.sys", "DOORCONF.CFG", false, BbsType::DOOR32, "", "", 0,
     false},
    {"DOORCONF.CFG", "C:\\DORINFO\\DOOR32.SYS", "DOORCONF.CFG", false, BbsType::DOOR32, "", "", 0,
     false},
    {"DOORCONF.CFG DOOR32 WILDCAT", "C:\\PCB\\PCBOARD.SYS", "DOORCONF.CFG", true, BbsType::DOOR32,
     "", "", 0, false},
    {"DOORCONF.CFG DOORSYS", "C:\\BBS\\DOOR32.SYS", "DOORCONF.CFG", true, BbsType::DOORSYS, "", "",
     0, false},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, NameOptionsAndBbsType) {
  const CommandLineCase& c = GetParam();
  doorConfig = DoorConfig{};
  DoorCommandLine line = SplitCommandTail(c.tail);
  EXPECT_EQ(line.configName, c.configName);
  EXPECT_EQ(line.moreWords, c.moreWords);
  // The drop file's type is set first so that a type word can overrule it: DORINFO1.DEF alone
  // gives RBBS, but with the word DOORSYS the result is DOORSYS. Folders in the path count too, so
  // C:\DORINFO\DOOR.SYS gives RBBS, while DOOR32.SYS in that same folder still gives DOOR32.
  doorConfig.bbsType = BbsTypeOfDropFile(c.dropFilePath);
  TakeDoorOptions(line.rest);
  EXPECT_EQ(doorConfig.bbsType, c.bbsType);
  EXPECT_EQ(doorConfig.irqOption, c.irqOption);
  EXPECT_EQ(doorConfig.addressOption, c.addressOption);
  EXPECT_EQ(doorConfig.lockedBaud, c.lockedBaud);
  // TakeDoorOptions leaves NETWORK in the rest, so it needs a call of its own, whose result tells
  // whether the word was there.
  EXPECT_EQ(TakeWord(line.rest, "NETWORK"), c.network);
}

INSTANTIATE_TEST_SUITE_P(Door, CommandLineTest, ::testing::ValuesIn(commandLineCases));

// Found by fuzzing: DOOR32 had no name, and the run log's start line read past the names.
TEST(CommandLine, EachBbsTypeIsNamedByTheWordThatSelectsIt) {
  for (const char* word : {"LOCAL", "PCB121", "PCB122", "DOORSYS", "RBBS", "WILDCAT", "DOOR32"}) {
    doorConfig = DoorConfig{};
    std::string line = word;
    TakeDoorOptions(line);
    EXPECT_EQ(BbsTypeName(doorConfig.bbsType), word);
  }
  // PCB14 is checked from its value, not through a word: it is the type a fresh DoorConfig already
  // holds.
  EXPECT_EQ(BbsTypeName(BbsType::PCB14), "PCB14");
}

TEST(CommandLine, FoundOptionsAreRemovedWithTheBlankAfterThem) {
  std::string line = "IRQ=4 X ADDR=&H3E8 Y LOCKED:9600 Z PCB121";
  doorConfig = DoorConfig{};
  TakeDoorOptions(line);
  // PCB121 ends the line and has no blank after it, so the blank that followed Z stays.
  EXPECT_EQ(line, "X Y Z ");
}

// TakeDropFileOption has to run before TakeDoorOptions, which would find LOCAL and PCB121 inside
// the path and choose a type by them. A line without the option gives an empty path and is left
// unchanged.
TEST(CommandLine, AHandedDropFileIsTakenBeforeTheWordsItsPathMayHold) {
  doorConfig = DoorConfig{};
  std::string line = "DROPFILE=Z:\\LOCAL\\PCB121\\DOOR.SYS NETWORK";
  EXPECT_EQ(TakeDropFileOption(line), "Z:\\LOCAL\\PCB121\\DOOR.SYS");
  TakeDoorOptions(line);
  EXPECT_EQ(line, "NETWORK");
  EXPECT_EQ(doorConfig.bbsType, BbsType::PCB14) << "no type word was left";
  std::string none = "LOCAL";
  EXPECT_EQ(TakeDropFileOption(none), "");
  EXPECT_EQ(none, "LOCAL");
}

// PS2 is cut out of the middle of a word, so X and Y close up. The serial driver's record is
// program-wide: it is reset before the test for known defaults and again after it, or later tests
// would see the moved ports. Its arrays count from 0, so index 2 is port 3.
TEST(CommandLine, Ps2MovesTheSerialPortsToThePs2Addresses) {
  ResetSerialDriver();
  std::string line = "XPS2Y";
  TakeDoorOptions(line);
  EXPECT_EQ(line, "XY");
  EXPECT_EQ(serialDriver.defaultAddress[2], 0x3220) << "port 3";
  EXPECT_EQ(serialDriver.defaultIrq[1], 3) << "port 2";
  ResetSerialDriver();
}

}  // namespace

// What the options leave is warned about word by word; a known word left over was given twice.
TEST(CommandLine, LeftOverWordsAreWarnedAbout) {
  const struct {
    const char* tail;
    std::vector<std::string> warnings;
  } cases[] = {
      {"DOOR.CFG DOORSYS PAUSE", {}},
      {"DOOR.CFG PUASE  DOORSY",
       {"Option word ( PUASE ) is unknown, so it is ignored",
        "Option word ( DOORSY ) is unknown, so it is ignored"}},
      {"DOOR.CFG LOCAL LOCAL", {"Option word ( LOCAL ) is given twice: ignored"}},
      {"DOOR.CFG IRQ=5 IRQ=7", {"Option word ( IRQ=7 ) is given twice: ignored"}},
  };
  for (const auto& c : cases) {
    doorConfig = DoorConfig{};
    DoorCommandLine line = SplitCommandTail(c.tail);
    TakeDoorOptions(line.rest);
    // PAUSE is taken by a separate call, as a caller would do, which leaves the first case with
    // nothing to warn about.
    TakeWord(line.rest, "PAUSE");
    std::vector<std::string> warnings;
    // Only the first of two equal options is taken, so the second LOCAL, or IRQ=7 after IRQ=5, is
    // still here and is reported as given twice. The double blank after PUASE yields no empty
    // word.
    for (const std::string& word : LeftOverWords(line.rest)) {
      warnings.push_back(LeftOverWordWarning(word));
    }
    EXPECT_EQ(warnings, c.warnings) << c.tail;
  }
}

}  // namespace quillon
