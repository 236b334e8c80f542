// The 8259 pair, programmed through its ports, with requests raised on the IRQ lines.
#include <vector>

#include "tests/platform/pc/machine_fixture.h"

namespace quillon {

namespace {

using PicTest = MachineTest;

// Raises IRQ lines and follows each request through the two interrupt controllers: latched,
// masked, ranked, in service and acknowledged. Handlers from the fixture append their IRQ number
// to a shared list, which the cases compare with the expected order. A request is taken at a safe
// point, and a port write or enabling interrupts is one as well, so expectations can follow such a
// step directly. Clearing sendEoi keeps a request in service until the case acknowledges it.
struct PriorityCase {
  std::vector<int> raised;
  std::vector<int> expected;
};

TEST_F(PicTest, SimultaneousRequestsAreTakenInFixedPriority) {
  const PriorityCase cases[] = {
      {{4, 3}, {3, 4}},
      {{7, 1}, {1, 7}},
      {{4, 9, 1}, {1, 9, 4}},  // the slave's lines rank where IRQ 2 does
      {{15, 8, 14}, {8, 14, 15}},
  };
  UnmaskAll();
  for (const auto& test : cases) {
    taken.clear();
    // With the flag clear nothing is taken until all lines are up, so the order of raising cannot
    // decide the result.
    DisableInterrupts();
    for (int irq : test.raised) Line(irq, true);
    EnableInterrupts();
    EXPECT_EQ(taken, test.expected);
    // Lowers the lines so that the next case's raise is a new rising edge.
    for (int irq : test.raised) Line(irq, false);
  }
}

TEST_F(PicTest, MaskedRequestWaitsInIrrUntilUnmasked) {
  Out(masterPicBase + picData, 0xFF);
  Line(5, true);
  SafePoint();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(ReadIrr(masterPicBase) & (1 << 5), 1 << 5);
  EXPECT_EQ(In(masterPicBase + picData), 0xFF);

  // The write is itself a safe point, so the waiting request is taken during it and no SafePoint
  // call follows.
  Out(masterPicBase + picData, 0xFF & ~(1 << 5));
  EXPECT_EQ(taken, std::vector<int>{5});
  EXPECT_EQ(ReadIrr(masterPicBase) & (1 << 5), 0);
}

TEST_F(PicTest, InServiceBlocksLowerPrioritiesUntilEoi) {
  UnmaskAll();
  // The handlers now return without an EOI, which leaves their in-service bits set.
  sendEoi = false;
  Line(4, true);
  SafePoint();
  Line(5, true);
  SafePoint();
  EXPECT_EQ(taken, (std::vector<int>{4})) << "5 ranks below 4, still in service";
  Line(3, true);
  SafePoint();
  EXPECT_EQ(taken, (std::vector<int>{4, 3})) << "3 ranks above 4";
  // 18h is bits 3 and 4: both requests are in service, 3 nested over 4.
  EXPECT_EQ(ReadIsr(masterPicBase), 0x18);

  // Ending 4 leaves 3 in service, which still holds back 5. Once 3 ends too, 5 is taken within
  // that port write.
  Out(masterPicBase + picCommand, ocw2Eoi | ocw2Specific | 4);  // specific EOI: 4 only
  EXPECT_EQ(ReadIsr(masterPicBase), 0x08);
  EXPECT_EQ(taken.size(), 2u) << "3 is still in service";
  Out(masterPicBase + picCommand, nonSpecificEoi);  // the highest in service: 3
  EXPECT_EQ(taken, (std::vector<int>{4, 3, 5}));
}

TEST_F(PicTest, SlaveRequestsCascadeThroughIrq2) {
  Out(slavePicBase + picData, 0xFF & ~(1 << 2));  // IRQ 10
  Out(masterPicBase + picData, 0xFF);
  sendEoi = false;
  Line(10, true);
  SafePoint();
  EXPECT_TRUE(taken.empty()) << "the cascade line is masked at the master";
  EXPECT_EQ(ReadIrr(slavePicBase), 1 << 2);

  Out(masterPicBase + picData, 0xFF & ~(1 << cascadeIrq));
  EXPECT_EQ(taken, std::vector<int>{10});
  EXPECT_EQ(GetVector(0x72), RecordIrq<10>);
  EXPECT_EQ(ReadIsr(masterPicBase), 1 << cascadeIrq);
  EXPECT_EQ(ReadIsr(slavePicBase), 1 << 2);

  // One slave request occupies a bit in both controllers, so each needs its own EOI.
  Out(slavePicBase + picCommand, nonSpecificEoi);
  Out(masterPicBase + picCommand, nonSpecificEoi);
  EXPECT_EQ(ReadIsr(masterPicBase), 0);
  EXPECT_EQ(ReadIsr(slavePicBase), 0);
}

TEST_F(PicTest, RequestsAreLatchedOnRisingEdges) {
  UnmaskAll();
  Line(3, true);
  SafePoint();
  SafePoint();
  EXPECT_EQ(taken, std::vector<int>{3}) << "a line held high raises one request";
  Line(3, false);
  Line(3, true);
  SafePoint();
  EXPECT_EQ(taken, (std::vector<int>{3, 3}));

  // A request latched while the CPU has interrupts off survives the line's fall; two pulses
  // before it is taken merge.
  taken.clear();
  DisableInterrupts();
  for (int pulse = 0; pulse < 2; ++pulse) {
    MachineGuard guard;
    PulseIrq(6);
  }
  EnableInterrupts();
  EXPECT_EQ(taken, std::vector<int>{6});
  Line(3, false);
}

TEST_F(PicTest, InitialisationSequenceSetsVectorBaseAndClearsMask) {
  // The handler must be a plain function without captures, so the value it pushes by reference has
  // to be static. No IRQ has the number -1.
  static constexpr int reprogrammed = -1;
  SetVector(0x51, [](Registers&) {
    taken.push_back(reprogrammed);
    Out(masterPicBase + picCommand, nonSpecificEoi);
  });
  Out(masterPicBase + picCommand, icw1Select | icw1NeedIcw4);
  // After ICW1 the data port takes the rest of the sequence instead of a mask. A base of 50h puts
  // IRQ 1 on vector 51h, where the handler above waits.
  Out(masterPicBase + picData, 0x50);  // ICW2
  Out(masterPicBase + picData, 0x04);  // ICW3: the slave on IR2
  Out(masterPicBase + picData, 0x01);  // ICW4: 8086 mode
  EXPECT_EQ(In(masterPicBase + picData), 0) << "ICW1 clears the mask";
  Line(1, true);
  SafePoint();
  EXPECT_EQ(taken, std::vector<int>{reprogrammed});
  Line(1, false);
}

}  // namespace

}  // namespace quillon
