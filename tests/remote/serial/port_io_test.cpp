// Queuing, receiving, the counts, CTS flow control, suspend and the modem status of an open
// port, with the caller on the far side of COM1.
#include <array>

#include "platform/pc/manual_clock.h"
#include "serial_fixture.h"

namespace quillon {

namespace {

// Bytes step by 7, with one more added after each 251, so the text does not repeat every 256
// bytes: byte 0 is 0, while byte 256 is 1792 + 1, cut to 1. Bytes a whole 8192-byte ring apart
// differ too, so a lap lost or sent twice shows up.
std::string Pattern(size_t length) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i) text[i] = char(i * 7 + i / 251);
  return text;
}

class PortIoTest : public SerialTest {
 protected:
  // The clock member is constructed before SetUp runs, so it already exists when the port is
  // opened.
  void SetUp() override {
    SerialTest::SetUp();
    Open();
  }

  // Many character times pass, with a safe point after them.
  void LetTimePass(std::chrono::milliseconds time) {
    clock.Advance(time);
    SafePoint();
  }

  static std::array<int16_t, 8> ModemBits() {
    std::array<int16_t, 8> bits{};  // DCD, RI, DSR, CTS, then the deltas from bit 3 down
    int16_t result = 1;
    GetModemStatus(1, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7],
                   result);
    EXPECT_EQ(result, PortOk);
    return bits;
  }

  ManualClock clock;
};

TEST_F(PortIoTest, FullReceiveBufferDropsFurtherBytes) {
  // One byte more than the buffer holds. The wait asks for an empty line as well as a full buffer,
  // so the extra byte has been taken and dropped, not left to come in once there is room.
  const std::string sent = Pattern(serialBufferSize + 1);
  line.Send(sent);
  ASSERT_TRUE(WaitFor([&] { return line.Waiting() == 0 && ReceiveCount() == serialBufferSize; }));
  LetTimePass(std::chrono::milliseconds(20));
  EXPECT_EQ(ReceiveCount(), serialBufferSize);

  EXPECT_EQ(Read(0), "");
  EXPECT_EQ(Read(-5), "");
  // A single read gives readPortLimit bytes at most, so emptying the buffer takes a loop.
  std::string got = Read(2000);
  EXPECT_EQ(got.size(), size_t(readPortLimit));
  EXPECT_EQ(ReceiveCount(), serialBufferSize - readPortLimit);
  while (ReceiveCount() != 0) got += Read(readPortLimit);
  ExpectSame(got, sent.substr(0, serialBufferSize));  // oldest first, the last one lost
  EXPECT_EQ(Read(10), "");
}

TEST_F(PortIoTest, TransmitBufferTakesAWholeTextOrNothing) {
  int16_t result = 1;
  // While the port is suspended nothing is sent, so the queue changes by the writes alone and the
  // counts can be exact.
  SuspendPort(1, result);
  const std::string text = Pattern(8200);
  ASSERT_EQ(Write(text.substr(0, 8000)), PortOk);
  EXPECT_EQ(Queued(), 8000);
  // 8000 + 200 would pass 8192, and not even the part that fits may be stored. The 192 below fill
  // the buffer exactly, after which an empty text still succeeds and a single byte is refused.
  EXPECT_EQ(Write(text.substr(8000, 200)), TransmitBufferFull);
  EXPECT_EQ(Queued(), 8000);
  EXPECT_EQ(Write(text.substr(8000, 192)), PortOk);
  EXPECT_EQ(Queued(), serialBufferSize);
  EXPECT_EQ(Write(""), PortOk);
  EXPECT_EQ(Write("x"), TransmitBufferFull);

  ResumePort(1, result);
  Tick();
  ExpectSame(Received(serialBufferSize), text.substr(0, serialBufferSize));
  EXPECT_EQ(Queued(), 0);
}

TEST_F(PortIoTest, TextsQueuedAroundTheRingEndArriveInOrder) {
  const std::string text = Pattern(3 * serialBufferSize + 123);
  std::string got;
  // The position moves on only when a piece is accepted, so a refused one is tried again after
  // more bytes have left. The text goes round the ring three times, and as 1000 does not divide
  // 8192, pieces straddle the end of the storage.
  for (size_t at = 0; at < text.size();) {
    size_t piece = std::min<size_t>(1000, text.size() - at);
    if (Write(text.substr(at, piece)) == PortOk) at += piece;
    got += line.TakeSent();
    SafePoint();
  }
  got += Received(text.size() - got.size());
  ExpectSame(got, text);
}

TEST_F(PortIoTest, TransmitCountsGiveTheSentCountOnce) {
  ASSERT_EQ(Write("hello"), PortOk);
  EXPECT_EQ(Received(5), "hello");
  // The 9 makes sure that the 0 expected for the queue was written by the call.
  uint16_t sent = 0, queued = 9;
  int16_t result = 1;
  GetTransmitCounts(1, sent, queued, result);
  EXPECT_EQ(result, PortOk);
  EXPECT_EQ(sent, 5);
  EXPECT_EQ(queued, 0);
  GetTransmitCounts(1, sent, queued, result);
  EXPECT_EQ(sent, 0);
}

TEST_F(PortIoTest, CtsHeldLowStopsSendingUntilItRises) {
  int16_t result = 1;
  SetCtsFlow(1, true, result);
  ASSERT_EQ(result, PortOk);
  // DCD and DSR stay up, so the missing CTS alone holds the bytes back.
  line.SetLines(msrDcd | msrDsr);
  ASSERT_EQ(Write("abc"), PortOk);
  for (int tick = 0; tick < 3; ++tick) Tick();
  EXPECT_EQ(Queued(), 3);
  EXPECT_EQ(line.TakeSent(), "");

  line.SetLines(modemAllUp);
  Tick();
  EXPECT_EQ(Queued(), 0) << "sending resumes within one tick";
  EXPECT_EQ(Received(3), "abc");
}

TEST_F(PortIoTest, CtsFlowOffSendsWhateverCtsSays) {
  int16_t result = 1;
  SetCtsFlow(1, true, result);
  line.SetLines(msrDcd | msrDsr);
  ASSERT_EQ(Write("held"), PortOk);
  Tick();
  EXPECT_EQ(Queued(), 4);
  // CTS is still low; switching the flow control off must also free bytes queued while it was on.
  SetCtsFlow(1, false, result);
  Tick();
  EXPECT_EQ(Received(4), "held");
}

TEST_F(PortIoTest, SuspendedPortKeepsOnlyTheLastByteAndSendsNothing) {
  int16_t result = 1;
  SuspendPort(1, result);
  ASSERT_EQ(result, PortOk);
  // The suspended driver leaves the UART unread, and its receiver keeps one byte: b replaces a, c
  // replaces b, and the tick after the resume finds c.
  line.Send("abc");
  ASSERT_EQ(Write("xyz"), PortOk);
  LetTimePass(std::chrono::milliseconds(30));
  EXPECT_EQ(ReceiveCount(), 0);
  EXPECT_EQ(line.TakeSent(), "");

  ResumePort(1, result);
  ASSERT_EQ(result, PortOk);
  Tick();
  EXPECT_EQ(Read(10), "c");
  EXPECT_EQ(Received(3), "xyz");
}

TEST_F(PortIoTest, ModemStatusIsTheLastOneTheDriverRead) {
  using Bits = std::array<int16_t, 8>;
  EXPECT_EQ(ModemBits(), (Bits{1, 0, 1, 1, 0, 0, 0, 0}));

  line.SetLines(msrDsr | msrCts);  // carrier lost
  EXPECT_TRUE(WaitFor([&] { return ModemBits()[0] == 0; }));
  // Asking does not use up the delta bits: the carrier's is still set here although the wait has
  // already fetched the status.
  EXPECT_EQ(ModemBits(), (Bits{0, 0, 1, 1, 1, 0, 0, 0}));

  // RI is raised and dropped because its delta bit marks the falling edge only. Both changes must
  // fall into one reading by the driver for the three deltas to show together.
  line.SetLines(msrRi);
  line.SetLines(0);
  EXPECT_TRUE(WaitFor([&] { return ModemBits()[5] == 1; }));
  EXPECT_EQ(ModemBits(), (Bits{0, 0, 0, 0, 0, 1, 1, 1})) << "RI fell, DSR and CTS dropped";

  {
    // With interrupts off the driver cannot take in the change, so the carrier is up on the line
    // and still 0 in the stored status.
    InterruptsOff off;
    line.SetLines(modemAllUp);
    EXPECT_EQ(ModemBits()[0], 0) << "the UART is not read";
  }
}

}  // namespace

}  // namespace quillon
