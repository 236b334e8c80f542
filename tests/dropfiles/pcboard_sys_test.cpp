/*
 * Checks two layouts of a 128-byte binary record, each read into the global callerSession and
 * written back from it. The builders lay known fields over a patterned record, the Take functions
 * fill the session and return the minutes allowed, and the Put functions change selected bytes of
 * a record that already exists. Later tests run the same path through a real file, where bytes
 * after the record and the file's length matter too. A test that takes several records resets
 * callerSession between them when leftovers could hide a failure.
 */
#include "dropfiles/pcboard_sys.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "dropfiles/drop_file_size.h"
#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

// A record whose every byte differs from its neighbours, so a stray write shows.
PcboardRecord PatternRecord() {
  PcboardRecord record;
  for (size_t i = 0; i < record.size(); ++i) record[i] = uint8_t(0x80 + i);
  return record;
}

// Copies just the characters given, with no terminator and no padding, so a caller spells out the
// blanks that fill a field. Offset plus length must stay within the record.
void Put(PcboardRecord& record, size_t offset, const std::string& text) {
  std::memcpy(record.data() + offset, text.data(), text.size());
}

// The low byte goes first: 417 is 0x01A1 and is stored as A1 01. The cast to unsigned keeps the
// shift free of sign bits for negative values such as -32760, stored as 08 80.
void PutInt16(PcboardRecord& record, size_t offset, int16_t value) {
  record[offset] = uint8_t(value);
  record[offset + 1] = uint8_t(uint16_t(value) >> 8);
}

void PutSingle(PcboardRecord& record, size_t offset, float value) {
  std::memcpy(record.data() + offset, &value, 4);
}

std::string Text(const PcboardRecord& record, size_t offset, size_t width) {
  return std::string(reinterpret_cast<const char*>(record.data()) + offset, width);
}

int16_t Int16(const PcboardRecord& record, size_t offset) {
  // The two bytes are joined as an int and then narrowed, which brings the sign back: 08 80 joins
  // to 0x8008 and becomes -32760.
  return int16_t(record[offset] | record[offset + 1] << 8);
}

float Single(const PcboardRecord& record, size_t offset) {
  float value;
  std::memcpy(&value, record.data() + offset, 4);
  return value;
}

// Every byte outside the written fields is as before.
void ExpectOnlyWritten(const PcboardRecord& before, const PcboardRecord& after,
                       const std::set<size_t>& written) {
  for (size_t i = 0; i < before.size(); ++i) {
    // Bytes named in the set are not compared at all, so a test has to check the values of those
    // fields itself.
    if (!written.count(i)) {
      EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
  }
}

// The flags take two characters each from byte 0, and byte 8 holds a single letter or a blank.
// Numbers here are a mix of text, such as the speeds at 13 and 18, and binary, such as the minutes
// at 109. Bytes not set here keep the pattern, so tests can tell whether they were touched.
PcboardRecord Pcboard14Record() {
  PcboardRecord record = PatternRecord();
  Put(record, 0, "-1 0-1 0 ");  // display on, printer off, bell on, alarm off, no sysop flag
  Put(record, 11, "Y");
  Put(record, 13, "19200");
  Put(record, 18, " 2400");
  PutInt16(record, 23, 417);
  Put(record, 40, "SECRET      ");
  PutInt16(record, 63, 1024);
  record[65] = 3;
  PutInt16(record, 78, 3);
  Put(record, 84, "JANE DOE                 ");
  PutInt16(record, 109, 45);
  record[111] = 2;
  const int32_t message = 123456;
  std::memcpy(record.data() + 121, &message, 4);
  Put(record, 125, "1");
  return record;
}

using Pcboard14 = DoorTest;

TEST_F(Pcboard14, RecordFillsTheSession) {
  const float allowance = TakePcboard14Fields(Pcboard14Record());
  EXPECT_EQ(allowance, 45);
  EXPECT_EQ(callerSession.baudRate, 19200) << "the port speed wins over the connect speed";
  EXPECT_EQ(callerSession.comPortName, "COM1:");
  EXPECT_EQ(callerSession.comPort, 1);
  EXPECT_EQ(callerSession.userName, "JANE DOE");
  EXPECT_EQ(callerSession.firstName, "JANE");
  EXPECT_EQ(callerSession.password.Text(), "SECRET      ");
  EXPECT_EQ(callerSession.byteLimit, 1024);
  EXPECT_EQ(callerSession.conferenceNumber, 3);
  EXPECT_EQ(callerSession.userRecordNumber, 417);
  EXPECT_EQ(callerSession.memorizedMessage, 123456);
  EXPECT_EQ(callerSession.nodeNumber, 2);
  EXPECT_EQ(callerSession.graphicsMode, 1);
  EXPECT_EQ(callerSession.displayOn, -1);
  EXPECT_EQ(callerSession.printerOn, 0);
  EXPECT_EQ(callerSession.pageBell, -1);
  EXPECT_EQ(callerSession.callerAlarm, 0);
  EXPECT_EQ(callerSession.sysopNext, 0);
  EXPECT_EQ(callerSession.exitToDos, 0);
}

TEST_F(Pcboard14, SpeedPortAndGraphicsVariants) {
  PcboardRecord record = Pcboard14Record();
  // With the port speed blank, the connect speed of 2400 is used. The graphics character "7" turns
  // graphics off and also sets 7 data bits; dataBits starts at 8 so that the change can be seen.
  Put(record, 13, "     ");
  Put(record, 18, " 2400");
  Put(record, 11, "7");
  Put(record, 8, "X");
  callerSession.dataBits = 8;
  TakePcboard14Fields(record);
  EXPECT_EQ(callerSession.baudRate, 2400);
  EXPECT_EQ(callerSession.graphicsMode, 0);
  EXPECT_EQ(callerSession.dataBits, 7);
  EXPECT_EQ(callerSession.exitToDos, -1);

  // The record still holds a connect speed of 2400 from above, yet port "0" or a blank makes the
  // speed 1. The session is cleared each time so that the 2400 read earlier cannot linger.
  for (const char* port : {"0", " "}) {
    callerSession = CallerSession{};
    Put(record, 125, port);
    TakePcboard14Fields(record);
    EXPECT_EQ(callerSession.baudRate, 1) << "port '" << port << "' is a local caller";
    EXPECT_EQ(callerSession.comPort, 0);
  }

  callerSession = CallerSession{};
  record = Pcboard14Record();
  // The port speed is 19200 again and the port is "1", but "Local" as the connect speed outranks
  // both.
  Put(record, 18, "Local");
  TakePcboard14Fields(record);
  EXPECT_EQ(callerSession.baudRate, 1);
}

TEST_F(Pcboard14, NamePaddedWithZeroBytesLosesThem) {
  PcboardRecord record = Pcboard14Record();
  // Three letters and 22 zero bytes fill the 25 bytes of the name field, so no pattern byte is
  // left to be read as part of the name.
  Put(record, 84, std::string("BOB", 3) + std::string(22, '\0'));
  TakePcboard14Fields(record);
  EXPECT_EQ(callerSession.userName, "BOB");
}

// CP437 letters above 7Fh are the name's as they stand, up to the blanks that pad it.
TEST_F(Pcboard14, ANameInCp437IsReadAsItStands) {
  PcboardRecord record = Pcboard14Record();
  Put(record, 84, std::string("J\x9aRGEN \x8e\xff\xe1") + std::string(15, ' '));
  TakePcboard14Fields(record);
  EXPECT_EQ(callerSession.userName, "J\x9aRGEN \x8e\xff\xe1");
}

TEST_F(Pcboard14, WriteBackChangesOnlyTheDoorsFields) {
  const PcboardRecord before = Pcboard14Record();
  PcboardRecord after = before;
  // The take has to come before the changes below, or it would overwrite them. It also loads the
  // bell and alarm flags, which are written back with the values they had.
  TakePcboard14Fields(after);
  callerSession.timeAdjustment = 5;
  callerSession.printerOn = -1;
  callerSession.displayOn = 0;
  callerSession.sysopNext = -1;
  callerSession.exitToDos = -1;
  callerSession.memorizedMessage = 654321;
  callerSession.password = "NEWPASS";
  PutPcboard14Fields(after);

  // Read in pairs this is "0 ", "-1", "-1", "0 " and then X. The alarm was read from " 0" and
  // comes back as "0 ", so a flag's bytes can change although its value does not.
  EXPECT_EQ(Text(after, 0, 9), "0 -1-10 X") << "flags left-aligned; X wins over N";
  // The adjustment of 5 is added to the 3 credit minutes already in the record.
  EXPECT_EQ(Int16(after, 78), 8);
  EXPECT_EQ(Int16(after, 109), 45) << "minutes left stay as the BBS wrote them";
  EXPECT_EQ(Text(after, 40, 12), "NEWPASS     ");
  int32_t message;
  std::memcpy(&message, after.data() + 121, 4);
  EXPECT_EQ(message, 654321);
  std::set<size_t> written;
  for (size_t i = 0; i < 9; ++i) written.insert(i);
  for (size_t i = 40; i < 52; ++i) written.insert(i);
  for (size_t i : {78u, 79u, 121u, 122u, 123u, 124u}) written.insert(i);
  ExpectOnlyWritten(before, after, written);
}

TEST_F(Pcboard14, CreditMinutesHoldAtTheInt16Limits) {
  PcboardRecord record = Pcboard14Record();
  // No record has been taken here, so the 32760 comes from the record's own bytes and only the 30
  // from the session. The sum of 32790 does not fit and is held at 32767.
  PutInt16(record, 78, 32760);
  callerSession.timeAdjustment = 30;
  PutPcboard14Fields(record);
  EXPECT_EQ(Int16(record, 78), 32767);
  PutInt16(record, 78, -32760);
  callerSession.timeAdjustment = -30;
  PutPcboard14Fields(record);
  EXPECT_EQ(Int16(record, 78), -32768);
}

PcboardRecord Pcboard12Record() {
  PcboardRecord record = PatternRecord();
  Put(record, 0, "-1-1 0 0N ");
  Put(record, 10, "2400");
  Put(record, 14, "JOHN SMITH                 ");
  Put(record, 56, "Y ");
  PutInt16(record, 70, 99);
  PutSingle(record, 76, 1830);  // 30.5 minutes
  return record;
}

using Pcboard12 = DoorTest;

TEST_F(Pcboard12, RecordFillsTheSession) {
  const float allowance = TakePcboard12Fields(Pcboard12Record(), BbsType::PCB122);
  EXPECT_EQ(allowance, 30);
  EXPECT_EQ(callerSession.baudRate, 2400);
  EXPECT_EQ(callerSession.comPortName, "COM2:");
  EXPECT_EQ(callerSession.comPort, 2);
  EXPECT_EQ(callerSession.userName, "JOHN SMITH");
  EXPECT_EQ(callerSession.firstName, "JOHN");
  EXPECT_EQ(callerSession.graphicsMode, 1);
  EXPECT_EQ(callerSession.userRecordNumber, 99);
  EXPECT_EQ(callerSession.displayOn, -1);
  EXPECT_EQ(callerSession.printerOn, -1);
  EXPECT_EQ(callerSession.pageBell, 0);
  EXPECT_EQ(callerSession.sysopNext, -1);
  EXPECT_EQ(callerSession.nodeNumber, 0);

  callerSession = CallerSession{};
  // The port follows the BBS type here, not a text field as in the other layout: this record gives
  // COM1: where PCB122 gave COM2:. A local caller keeps port 1. The speed field is four bytes
  // wide, so "Local" arrives cut to "Loca", and graphics "-1" counts as off.
  PcboardRecord record = Pcboard12Record();
  Put(record, 10, "Loca");
  Put(record, 56, "-1");
  TakePcboard12Fields(record, BbsType::PCB121);
  EXPECT_EQ(callerSession.baudRate, 1);
  EXPECT_EQ(callerSession.comPortName, "COM1:");
  EXPECT_EQ(callerSession.comPort, 1);
  EXPECT_EQ(callerSession.graphicsMode, 0);
}

TEST_F(Pcboard12, WriteBackGivesTheTimeLeftInSeconds) {
  SetTimeOfDay(12, 0, 30);
  const PcboardRecord before = Pcboard12Record();
  PcboardRecord after = before;
  TakePcboard12Fields(after, BbsType::PCB121);
  callerSession.baudRate = 1;
  CompleteSession(10, "", "");
  callerSession.timeAdjustment = 5;
  callerSession.sysopNext = 0;
  PutPcboard12Fields(after);
  // The 10 minutes given to CompleteSession plus the adjustment of 5 make 15 minutes, stored as
  // 900 seconds. The 1830 that was in the record plays no part.
  EXPECT_EQ(Single(after, 76), 900.0f);
  EXPECT_EQ(callerSession.minutesLeft, 15);
  EXPECT_EQ(Text(after, 0, 10), "-1-10 0   ");
  std::set<size_t> written = {76, 77, 78, 79};
  for (size_t i = 0; i < 10; ++i) written.insert(i);
  ExpectOnlyWritten(before, after, written);

  // Twenty minutes pass against an allowance of 10 with no adjustment, so the balance would be
  // negative and is held at zero.
  AdvanceClock(20 * 60);
  callerSession.timeAdjustment = 0;
  callerSession.exitToDos = -1;
  PutPcboard12Fields(after);
  EXPECT_EQ(Single(after, 76), 0.0f) << "no time left is never less than none";
  EXPECT_EQ(Text(after, 8, 2), "X ");
}

TEST_F(Pcboard12, ReadAndRewriteInPlaceKeepBytesPastTheRecord) {
  PcboardRecord record = Pcboard12Record();
  std::string file(reinterpret_cast<const char*>(record.data()), record.size());
  file += std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16);
  Make("PCBOARD.SYS", file);
  doorConfig.dropFilePath = "C:\\pcboard.sys";
  doorConfig.bbsType = BbsType::PCB121;
  ReadPcboard12("", "");
  EXPECT_EQ(callerSession.userName, "JOHN SMITH");
  WritePcboard12();
  const std::string rewritten = Content("PCBOARD.SYS");
  ASSERT_EQ(rewritten.size(), 144u);
  EXPECT_EQ(rewritten.substr(128), file.substr(128));
  // Bytes 10 to 75 lie between the flags and the time left, the two fields that the write changes.
  EXPECT_EQ(rewritten.substr(10, 66), file.substr(10, 66));
}

TEST_F(Pcboard14, AShortFileReadsZerosAndIsWrittenBackWhole) {
  PcboardRecord record = Pcboard14Record();
  Put(record, 18, "Local");  // a remote caller would have the port opened, which ends a test
  // The cut at 100 falls inside the name, which starts at 84. Its missing nine bytes read as zeros
  // and are dropped, so the name is still whole, while the message number at 121 is lost and reads
  // as 0.
  Make("PCBOARD.SYS", std::string(reinterpret_cast<const char*>(record.data()), 100));
  doorConfig.dropFilePath = "C:\\PCBOARD.SYS";
  ReadPcboard14("", "");
  EXPECT_EQ(callerSession.memorizedMessage, 0);
  EXPECT_EQ(callerSession.userName, "JANE DOE");
  WritePcboard14();
  const std::string rewritten = Content("PCBOARD.SYS");
  ASSERT_EQ(rewritten.size(), 128u);
  EXPECT_EQ(rewritten.substr(100, 21), std::string(21, '\0'));
}

// The write-back reads the record and the tail a BBS may keep after it, but a file that has
// grown past any drop file since start-up is refused unread and never rewritten.
TEST_F(Pcboard14, AFileGrownPastAnyDropFileIsLeftAsItIs) {
  PcboardRecord record = Pcboard14Record();
  Put(record, 18, "Local");
  const std::string start(reinterpret_cast<const char*>(record.data()), record.size());
  doorConfig.dropFilePath = "C:\\PCBOARD.SYS";
  const std::string host = root + "/PCBOARD.SYS";
  std::string tail;
  // The values repeat after 251 bytes, a prime, so a block moved or repeated by a power of two
  // would not match.
  for (size_t k = 0; tail.size() < longestDropFileBytes - 128; ++k) tail += char(k % 251);
  const struct {
    const char* name;
    off_t length;  // past the tail, the file is sparse
    std::string cause;
  } cases[] = {
      {"the longest drop file", off_t{longestDropFileBytes}, ""},
      {"a byte more", off_t{longestDropFileBytes} + 1,
       "it cannot be read again: " + host + ": is 1048577 bytes, more than any drop file"},
      {"4 GiB", off_t{1} << 32,
       "it cannot be read again: " + host + ": is 4294967296 bytes, more than a DOS file can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make("PCBOARD.SYS", start);
    ReadPcboard14("", "");
    // The file grows after the read, so the size is judged afresh at the write. In the longer
    // cases truncate extends the file with a hole, which is how 4 GiB can be tested without
    // filling the disk.
    Make("PCBOARD.SYS", start + tail);
    ASSERT_EQ(truncate(host.c_str(), c.length), 0);
    struct stat before, after;
    ASSERT_EQ(stat(host.c_str(), &before), 0);
    EXPECT_EQ(WritePcboard14(), c.cause);
    ASSERT_EQ(stat(host.c_str(), &after), 0);
    if (c.cause.empty()) {
      const std::string written = Content("PCBOARD.SYS");
      ASSERT_EQ(written.size(), longestDropFileBytes);
      EXPECT_EQ(written.substr(128), tail);
    } else {
      // A new file put in its place would have another inode, and data written into it would take
      // up blocks, so the two checks cover both ways of rewriting.
      EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
      EXPECT_EQ(after.st_blocks, before.st_blocks) << "still sparse";
    }
  }
}

}  // namespace

}  // namespace quillon
