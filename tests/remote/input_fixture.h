#pragma once
// The output tests' machine with a scripted sysop console: every keyboard check of the input
// loop (one per pass) runs the script's next step first, so a step can press a key, move the
// DOS clock or look at the screen between two passes. A remote session puts the caller on
// COM1 through a buffer wire held by the test.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "output/print_text.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/cpu.h"
#include "platform/pc/uart8250.h"
#include "remote/caller_input.h"
#include "remote/remote_channel.h"
#include "remote/serial/driver_state.h"
#include "tests/output/output_fixture.h"
#include "tests/support/buffer_wire.h"

namespace quillon {

using ConsoleStep = std::function<void()>;

// Passes the console stays idle after its script before it presses Enter and fails the test,
// so that a wait that never ends cannot hang the suite.
constexpr int idlePassLimit = 100;

inline std::deque<ConsoleStep> consoleScript;
inline int idlePasses = 0;
inline double clockOffsetSeconds = 0;
inline BufferWire* callerLine = nullptr;
inline bool promptTaken = false;

// Moves the DOS clock on (across midnight too).
inline void MoveClock(double seconds) {
  clockOffsetSeconds += seconds;
  SetClockOffset(clockOffsetSeconds);
}

inline void SetClockTo(double seconds) {
  SetClockOffset(0);
  clockOffsetSeconds = seconds - TimeOfDaySeconds();
  SetClockOffset(clockOffsetSeconds);
}

inline ConsoleStep Press(char character) {
  return [character] { PushKey(uint8_t(character), 0); };
}
inline ConsoleStep PressExtended(uint8_t scanCode) {
  return [scanCode] { PushKey(0, scanCode); };
}
inline ConsoleStep After(double seconds) {
  return [seconds] { MoveClock(seconds); };
}
inline ConsoleStep Idle() {
  return [] {};
}

inline void RunConsoleStep() {
  if (callerLine && !promptTaken) {
    // What the caller got before the first pass is the prompt; tests look at what follows.
    DrainOutput();
    callerLine->TakeSent();
    promptTaken = true;
  }
  if (!consoleScript.empty()) {
    ConsoleStep step = consoleScript.front();
    consoleScript.pop_front();
    step();
  } else if (++idlePasses > idlePassLimit) {
    ADD_FAILURE() << "the input loop was still waiting after its script";
    idlePasses = 0;
    PushKey('\r', 0);
  }
}

inline void ScriptedKeyboard(Registers& regs) {
  if (High(regs.ax) == keyboardCheck) RunConsoleStep();
  BiosKeyboardService(regs);
}

class InputTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    ResetSerialDriver();
    SetVector(biosKeyboardInterrupt, ScriptedKeyboard);
    consoleScript.clear();
    idlePasses = 0;
    callerLine = nullptr;
    promptTaken = false;
    // Far enough from a minute's end that the status line only changes when a test says so.
    SetClockTo(10 * 3600 + 20 * 60 + 10);
    StartSessionClock();
    callerSession.endMinute = SessionMinute() + 100;
    callerSession.userName = "A CALLER";
    keyboardTimeout = 300;
    answerText.clear();
  }
  void TearDown() override {
    line.reset();
    callerLine = nullptr;
    OutputTest::TearDown();
  }

  // The caller on COM1 at 2400 bit/s, 8 data bits, on line.
  void StartRemoteSession() {
    line.emplace();
    callerLine = &*line;
    AttachWire(1, *line);
    line->SetLines(modemAllUp);
    callerSession.baudRate = 2400;
    callerSession.comPort = 1;
    callerSession.comPortName = "COM1:";
    callerSession.dataBits = 8;
    OpenRemotePort("", "");
  }

  // The caller types; returns once the door's receive buffer holds every byte.
  void CallerTypes(const std::string& bytes) {
    int before = RemoteKeysWaiting();
    line->Send(bytes);
    for (int slice = 0; slice < 200 && RemoteKeysWaiting() < before + int(bytes.size()); ++slice) {
      GiveUpTimeSlice();
    }
    ASSERT_EQ(RemoteKeysWaiting(), before + int(bytes.size()));
  }

  // What the caller received since the prompt.
  std::string CallerReceived() {
    DrainOutput();
    return line->TakeSent();
  }

  static void Script(std::initializer_list<ConsoleStep> steps) {
    consoleScript.assign(steps.begin(), steps.end());
  }

  std::optional<BufferWire> line;
};

}  // namespace quillon
