#include "door/desqview.h"

#include "platform/dos/dos.h"

namespace quillon {

namespace {

// INT 21h 2Bh with CX:DX = "DESQ" is DESQview's entry; plain DOS takes it as an invalid set-date.
constexpr uint16_t desqviewCheck = 0x2B01;
constexpr uint16_t desqviewGetBuffer = 0x2B04;
constexpr uint16_t desqviewSignatureCx = 0x4445;  // "DE"
constexpr uint16_t desqviewSignatureDx = 0x5351;  // "SQ"
constexpr uint16_t desqviewVersionTwo = 2;        // what DESQview 2.00 answers in BX

struct Desqview {
  bool asked = false;
  uint16_t version = 0;
};

Desqview desqview;

}  // namespace

uint16_t DesqviewVersion() {
  if (desqview.asked) return desqview.version;
  Registers regs;
  regs.ax = desqviewCheck;
  regs.cx = desqviewSignatureCx;
  regs.dx = desqviewSignatureDx;
  Interrupt(dosFunctionInterrupt, regs);
  if (Low(regs.ax) == dosSetDateInvalid) {
    desqview.version = 0;
  } else if (regs.bx == desqviewVersionTwo) {
    desqview.version = 200;
  } else {
    desqview.version = uint16_t(High(regs.bx) * 100 + Low(regs.bx));
  }
  desqview.asked = true;
  return desqview.version;
}

uint16_t DesqviewVideoBuffer() {
  if (DesqviewVersion() == 0) return 0;
  Registers regs;
  regs.ax = desqviewGetBuffer;
  regs.cx = desqviewSignatureCx;
  regs.dx = desqviewSignatureDx;
  Interrupt(dosFunctionInterrupt, regs);
  return regs.dx;
}

}  // namespace quillon
