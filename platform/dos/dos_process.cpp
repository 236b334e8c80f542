// The program's end and its children: terminate with the end routines, and exec of a host
// program while DOS remembers that a child runs, so that the child's end, issued through the
// vector table, returns to exec instead of ending us.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_errors.h"
#include "platform/pc/far_side.h"
#include "platform/pc/power.h"

namespace quillon {

namespace {

constexpr const char* fallbackInterpreter = "/bin/sh";
constexpr int signalExitBase = 128;  // a child killed by signal n ends with 128 + n, as in sh
constexpr uint8_t lostChildExitCode = 0xFF;

std::vector<void (*)()> endRoutines;
bool childRunning = false;
uint8_t childExitCode = 0;

[[noreturn]] void EndThisProgram(uint8_t exitCode) {
  // An end routine may itself terminate; each routine still runs once.
  while (!endRoutines.empty()) {
    auto routine = endRoutines.back();
    endRoutines.pop_back();
    routine();
  }
  ProgramEnded();
  DosLogLine("exit code " + std::to_string(exitCode));
  PowerOff(exitCode);
}

std::vector<std::string> ChildArguments(const std::string& hostProgram, bool interpreter,
                                        const std::string& tail) {
  std::vector<std::string> arguments{hostProgram};
  if (interpreter) {
    if (!tail.empty()) {
      arguments.push_back("-c");
      arguments.push_back(tail);
    }
    return arguments;
  }
  size_t pos = 0;
  while (pos < tail.size()) {
    const size_t start = tail.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = tail.find_first_of(" \t", start);
    if (end == std::string::npos) end = tail.size();
    arguments.push_back(tail.substr(start, end - start));
    pos = end;
  }
  return arguments;
}

uint8_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return uint8_t(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return uint8_t(signalExitBase + WTERMSIG(status));
  return lostChildExitCode;
}

// While a child has the terminal, Ctrl-C and Ctrl-\ are its own, as system() arranges.
// Only what was changed is put back: a refused change saved nothing.
struct TerminalSignalsIgnored {
  struct sigaction savedInterrupt {
  }, savedQuit{};
  bool interruptIgnored = false, quitIgnored = false;
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    interruptIgnored = sigaction(SIGINT, &ignore, &savedInterrupt) == 0;
    quitIgnored = sigaction(SIGQUIT, &ignore, &savedQuit) == 0;
  }
  ~TerminalSignalsIgnored() {
    if (interruptIgnored) sigaction(SIGINT, &savedInterrupt, nullptr);
    if (quitIgnored) sigaction(SIGQUIT, &savedQuit, nullptr);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;
};

uint16_t SpawnError(int error, const std::string& hostProgram) {
  switch (error) {
    case ENOENT: return dosFileNotFound;
    case ENOTDIR: return dosPathNotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC: return dosAccessDenied;
    default: ReportHostError("start", hostProgram, error); return dosAccessDenied;
  }
}

// Runs the child to its end. Interrupts are still taken while it runs (the program's timer
// hook keeps counting), as on DOS, where resident code runs under a child.
uint16_t RunChild(const std::string& program, const std::string& tail, uint8_t& exitCode) {
  const std::string interpreter = CommandInterpreter();
  const bool isInterpreter = program.empty() || program == interpreter;
  std::string hostProgram = interpreter;
  if (!isInterpreter) {
    uint16_t error;
    hostProgram = HostPath(program, error);
    if (error != dosOk) return error;
    // Started by the place it really is: a program only from inside the drives.
    char letter;
    if (!DriveLetter(program, letter)) letter = DosCurrentDrive();
    DrivePlace place;
    const InsideOpen opened =
        OpenInsideDrives(hostProgram, letter, O_RDONLY | O_NONBLOCK, 0, place);
    if (opened.failure == leadsOutside) return dosAccessDenied;
    if (opened.failure != 0) return SpawnError(opened.failure, hostProgram);
    hostProgram = place.folder->PathOf(place.name);
  }
  std::vector<std::string> arguments = ChildArguments(hostProgram, isInterpreter, tail);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, noneBlocked;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The child runs on the sysop's terminal, never on the door's own standard input and
  // output, which may be the caller's line.
  OwnedFd childTerminal(OpenChildTerminal());
  const int terminal = childTerminal.Get();
  posix_spawn_file_actions_t descriptors;
  posix_spawn_file_actions_init(&descriptors);
  if (terminal >= 0) {
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      posix_spawn_file_actions_adddup2(&descriptors, terminal, standard);
  } else {
    posix_spawn_file_actions_addopen(&descriptors, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&descriptors, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }

  TerminalSignalsIgnored ignored;
  ChildStarts();
  pid_t child;
  const int spawned =
      posix_spawn(&child, hostProgram.c_str(), &descriptors, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&descriptors);
  childTerminal.Reset();  // the child has its own
  if (spawned != 0) {
    ChildEnded();
    return SpawnError(spawned, hostProgram);
  }
  exitCode = lostChildExitCode;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) {
      exitCode = ExitCodeOf(status);
      break;
    }
    if (ended < 0 && errno != EINTR) {
      ReportHostError("wait for", hostProgram, errno);
      break;
    }
    GiveUpTimeSlice();
  }
  ChildEnded();
  return dosOk;
}

}  // namespace

void ResetProcessState() {
  endRoutines.clear();
  childRunning = false;
  childExitCode = 0;
}

void AddEndRoutine(void (*routine)()) { endRoutines.push_back(routine); }

void EndProgramService(uint8_t exitCode) {
  if (childRunning) {
    childExitCode = exitCode;
    return;
  }
  EndThisProgram(exitCode);
}

uint8_t LastChildExitCode() { return childExitCode; }

void DosTerminate(uint8_t exitCode) {
  Registers regs;
  regs.ax = Word(dosExit, exitCode);
  Interrupt(dosFunctionInterrupt, regs);
  // A hook that did not chain, or a vector table without DOS: the program ends all the same.
  EndThisProgram(exitCode);
}

void ExecService(Registers& regs) {
  if (Low(regs.ax) != execLoadAndRun) {
    regs.ax = dosInvalidFunction;
    regs.carry = true;
    return;
  }
  const std::string program = regs.dsDx ? regs.dsDx : "";
  const std::string tail = regs.esBx ? regs.esBx : "";
  childRunning = true;
  uint8_t exitCode = 0;
  const uint16_t error = RunChild(program, tail, exitCode);
  if (error == dosOk) {
    Registers end;
    end.ax = Word(dosExit, exitCode);
    Interrupt(dosFunctionInterrupt, end);
  }
  childRunning = false;
  regs.carry = error != dosOk;
  if (regs.carry) regs.ax = error;
}

uint16_t DosExec(const std::string& program, const std::string& commandTail) {
  Registers regs;
  regs.ax = Word(dosExec, execLoadAndRun);
  regs.dsDx = program.c_str();
  regs.esBx = commandTail.c_str();
  Interrupt(dosFunctionInterrupt, regs);
  return regs.carry ? regs.ax : dosOk;
}

uint8_t DosChildExitCode() {
  Registers regs;
  regs.ax = Word(dosGetReturnCode, 0);
  Interrupt(dosFunctionInterrupt, regs);
  return Low(regs.ax);
}

std::string CommandInterpreter() {
  const char* shell = std::getenv("SHELL");
  struct stat status;
  if (shell && *shell && stat(shell, &status) == 0 && S_ISREG(status.st_mode) &&
      access(shell, X_OK) == 0) {
    return shell;
  }
  return fallbackInterpreter;
}

}  // namespace quillon
