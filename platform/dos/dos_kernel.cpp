// The DOS dispatcher and the small interrupts beside it. Every handler here is a plain entry
// of the vector table, so a program that hooks INT 20h or 21h and chains to the previous
// handler reaches them.
#include "platform/dos/dos_kernel.h"

#include "platform/dos/dos.h"

namespace quillon {

namespace {

std::string commandTail;
std::string writtenCommandTail;
uint16_t lastError = dosOk;
std::string lastErrorCause;

// DOS enables interrupts from its entry on, as the real one does; the caller's interrupt
// flag comes back with the IRET.
class InterruptsOnInDos {
 public:
  InterruptsOnInDos() : callerEnabled(InterruptsEnabled()) { EnableInterrupts(); }
  ~InterruptsOnInDos() {
    if (!callerEnabled) DisableInterrupts();
  }
  InterruptsOnInDos(const InterruptsOnInDos&) = delete;
  InterruptsOnInDos& operator=(const InterruptsOnInDos&) = delete;

 private:
  bool callerEnabled;
};

// The carry convention of the handle functions: AX the result, or AX the error with carry.
void Answer(Registers& regs, uint16_t error, uint16_t value) {
  regs.carry = error != dosOk;
  regs.ax = regs.carry ? error : value;
}

void OpenFileService(Registers& regs) {
  uint16_t handle = 0;
  const uint16_t error = DosOpen(regs.dsDx ? regs.dsDx : "", Low(regs.ax), handle);
  Answer(regs, error, handle);
}

void IoctlService(Registers& regs) {
  if (Low(regs.ax) == ioctlDeviceInformation) {
    DeviceInformationService(regs);
    return;
  }
  if (Low(regs.ax) != ioctlSharingRetry) {
    Answer(regs, dosInvalidFunction, 0);
    return;
  }
  StoreSharingRetries(regs.dx, regs.cx);
  regs.carry = false;
}

}  // namespace

void InstallDos(const std::string& tail, const std::vector<DosDrive>& drives,
                const std::string& writtenTail) {
  commandTail = tail;
  writtenCommandTail = writtenTail.empty() ? tail : writtenTail;
  SetDriveTable(drives);
  ResetSharingRetries();
  ResetClock();
  ResetProcessState();
  lastError = dosOk;
  lastErrorCause.clear();
  SetVector(dosTerminateInterrupt, DosTerminateService);
  SetVector(dosFunctionInterrupt, DosFunctionService);
  SetVector(criticalErrorInterrupt, CriticalErrorService);
  SetVector(multiplexInterrupt, MultiplexService);
}

std::string CommandTail() { return commandTail; }
std::string CommandTailAsWritten() { return writtenCommandTail; }

uint16_t NoteError(uint16_t code, const std::string& cause) {
  lastError = code;
  lastErrorCause = cause;
  return code;
}

void DosFunctionService(Registers& regs) {
  InterruptsOnInDos interrupts;
  switch (High(regs.ax)) {
    case dosTerminateProgram: EndProgramService(0); break;
    case dosSetVector: SetVector(Low(regs.ax), regs.vector); break;
    case dosGetDate: GetDateService(regs); break;
    case dosSetDate: SetDateService(regs); break;
    case dosGetTime: GetTimeService(regs); break;
    case dosGetVersion:
      regs.ax = Word(dosVersionMinor, dosVersionMajor);
      regs.bx = 0;
      regs.cx = 0;
      break;
    case dosGetVector: regs.vector = GetVector(Low(regs.ax)); break;
    case dosOpenFile: OpenFileService(regs); break;
    case dosCloseFile: Answer(regs, DosClose(regs.bx), regs.ax); break;
    case dosIoctl: IoctlService(regs); break;
    case dosExec: ExecService(regs); break;
    case dosExit: EndProgramService(Low(regs.ax)); break;
    case dosGetReturnCode: regs.ax = Word(0, LastChildExitCode()); break;
    case dosGetExtendedError:
      regs.ax = lastError;
      regs.esBx = lastErrorCause.c_str();
      break;
    default: Answer(regs, dosInvalidFunction, 0); break;
  }
}

void DosTerminateService(Registers&) {
  InterruptsOnInDos interrupts;
  EndProgramService(0);
}

// No one to ask: the failing call fails, and the program sees the error code.
void CriticalErrorService(Registers& regs) { SetLow(regs.ax, criticalFail); }

// SHARE and the run log answer here; any other multiplex request finds nobody installed
// (AL kept).
void MultiplexService(Registers& regs) {
  if (regs.ax == multiplexShareCheck) SetLow(regs.ax, multiplexInstalled);
  if (High(regs.ax) == High(multiplexRunLogCheck)) RunLogService(regs);
}

void DosSetVector(uint8_t number, InterruptHandler handler) {
  Registers regs;
  regs.ax = Word(dosSetVector, number);
  regs.vector = handler;
  Interrupt(dosFunctionInterrupt, regs);
}

InterruptHandler DosGetVector(uint8_t number) {
  Registers regs;
  regs.ax = Word(dosGetVector, number);
  Interrupt(dosFunctionInterrupt, regs);
  return regs.vector;
}

std::string DosErrorCause() {
  Registers regs;
  SetHigh(regs.ax, dosGetExtendedError);
  Interrupt(dosFunctionInterrupt, regs);
  return regs.esBx ? regs.esBx : "";
}

}  // namespace quillon
