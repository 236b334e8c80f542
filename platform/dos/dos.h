#pragma once
// The DOS services the program uses. Calls that a resident program may hook (terminate, exec,
// get and set vector, and the rest of INT 21h that the program issues itself) go through the
// vector table; the file services (quillon/files.h) are plain calls on DOS handles.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/cpu.h"
#include "quillon/files.h"
#include "quillon/web.h"

namespace quillon {

constexpr uint8_t dosTerminateInterrupt = 0x20;
constexpr uint8_t dosFunctionInterrupt = 0x21;
constexpr uint8_t criticalErrorInterrupt = 0x24;
constexpr uint8_t multiplexInterrupt = 0x2F;

// INT 21h functions (AH) that this DOS answers.
constexpr uint8_t dosTerminateProgram = 0x00;
constexpr uint8_t dosSetVector = 0x25;      // AL number, `vector` the handler
constexpr uint8_t dosGetDate = 0x2A;        // -> CX year, DH month, DL day, AL weekday
constexpr uint8_t dosSetDate = 0x2B;        // an invalid date answers AL = FFh
constexpr uint8_t dosGetTime = 0x2C;        // -> CH hour, CL minute, DH second, DL 1/100
constexpr uint8_t dosGetVersion = 0x30;     // -> AL major, AH minor
constexpr uint8_t dosGetVector = 0x35;      // AL number -> `vector`
constexpr uint8_t dosOpenFile = 0x3D;       // AL mode, `dsDx` path -> AX handle or error
constexpr uint8_t dosCloseFile = 0x3E;      // BX handle
constexpr uint8_t dosIoctl = 0x44;          // AL 0Bh: sharing retries (DX count, CX delay)
constexpr uint8_t dosExec = 0x4B;           // AL 0, `dsDx` program, `esBx` command tail
constexpr uint8_t dosExit = 0x4C;           // AL exit code
constexpr uint8_t dosGetReturnCode = 0x4D;  // -> AL the last child's exit code, AH 0
// -> AX the error of the last call that failed; this DOS adds `esBx`, the host's words for
// its cause ("/srv/bbs/PCBOARD.SYS: Permission denied"), empty when it gave none.
constexpr uint8_t dosGetExtendedError = 0x59;

constexpr uint8_t ioctlDeviceInformation = 0x00;  // BX handle -> DX device bits
constexpr uint8_t ioctlSharingRetry = 0x0B;

// The handles every program starts with.
constexpr uint16_t standardInput = 0;
constexpr uint16_t standardOutput = 1;
constexpr uint16_t standardError = 2;
// Device bits of IOCTL 4400h.
constexpr uint16_t deviceConsoleInput = 0x01;
constexpr uint16_t deviceConsoleOutput = 0x02;
constexpr uint16_t deviceNull = 0x04;
constexpr uint16_t deviceCharacter = 0x80;
constexpr uint8_t execLoadAndRun = 0x00;

// INT 2Fh AX = 1000h: SHARE installation check, AL = FFh when installed.
constexpr uint16_t multiplexShareCheck = 0x1000;
constexpr uint8_t multiplexInstalled = 0xFF;
constexpr uint8_t dosSetDateInvalid = 0xFF;  // AL after 2Bh refused the date
// INT 2Fh AH = D7h: the run log, a resident service of this machine. AL 00h asks whether a
// log is kept (AL FFh when it is); AL 01h appends the text at `dsDx` as one line, with the
// date and time before it.
constexpr uint16_t multiplexRunLogCheck = 0xD700;
constexpr uint16_t multiplexRunLogWrite = 0xD701;

// INT 24h answers (AL).
constexpr uint8_t criticalIgnore = 0;
constexpr uint8_t criticalRetry = 1;
constexpr uint8_t criticalAbort = 2;
constexpr uint8_t criticalFail = 3;

constexpr uint8_t dosVersionMajor = 5;
constexpr uint8_t dosVersionMinor = 0;

// Boots DOS: its vectors (20h, 21h, 24h, 2Fh), the command tail and the drive table.
// `writtenTail` is the tail as the sysop wrote it, where the host put the DOS path of a host
// file in place of its host path; empty when it put none.
void InstallDos(const std::string& commandTail, const std::vector<DosDrive>& drives,
                const std::string& writtenTail = {});

// The host path a DOS path names, resolved as DOS resolves it and always inside a mapped
// drive: a path without a drive letter is on the current drive, from that drive's root after
// a separator, else from its current folder; ".." never climbs above a drive's root; `\` and
// `/` separate; a zero byte ends the path. A name that does not exist as written is matched
// ignoring case (the first match in byte order); a new name keeps its case. Symbolic links are
// followed when files are opened, and only into a drive's folder. Empty with an error for a drive
// letter without a mapping (dosInvalidDrive), the current drive's included.
std::string HostPath(std::string_view dosPath, uint16_t& error);

// The current drive (INT 21h 0Eh and 19h): C: at boot. Each drive's current folder is its
// root, unless the program was started from a host folder inside the drive. Selecting a drive
// without a mapping changes nothing and answers dosInvalidDrive.
uint16_t DosSelectDrive(char letter);
char DosCurrentDrive();  // 'A'..'Z'

// From now on every write to a file, and the commit of a replacement, first waits `delay`, as
// a slow disk would: to try what a program killed half-way through writing leaves.
void SetDiskDelay(std::chrono::milliseconds delay);

// Sharing retries (INT 21h 440Bh): how often, and how long between, a locked request is tried.
// One delay unit is one timer tick (54.925 ms).
void GetSharingRetries(uint16_t& retries, uint16_t& delayCount);

// Tests move the clock: the DOS clock runs `seconds` ahead of (or behind) the host's.
void SetClockOffset(double seconds);
// From now on the DOS clock runs `rate` times as fast as the host's, so that time limits can
// be tried without waiting for them; 0 holds it where it stands.
void SetClockRate(double rate);

std::string CommandTail();
// The command tail as the sysop wrote it, host paths and all: for messages the sysop reads,
// never for finding a file.
std::string CommandTailAsWritten();

// The command interpreter DOS names (COMSPEC): $SHELL when it names an executable, else
// /bin/sh.
std::string CommandInterpreter();

// Where the standard devices lead, set by the host before the program starts. `keyboard`:
// someone can type at the console (else standard input is NUL). `errorFd`: the host
// descriptor that standard error reaches, each line after "NAME: " (the program's name), or -1
// (none: the system log while no run log is kept, else NUL).
void SetStandardDevices(bool keyboard, int errorFd);
// Where standard output leads: a device of the host's that takes the bytes written, or NUL
// (nullptr), the default, since a BBS's door may have the caller on the host's stdout.
void SetStandardOutput(void (*device)(const char* bytes, size_t count));
// Every disk write-protected, for a program asked to look and not touch: opens for writing,
// creation, deletion and replacements answer dosAccessDenied.
void SetDisksWriteProtected(bool writeProtected);
// Opens the run log for appending (made when missing); false, with the reason in words, when
// it cannot be or is no regular file (a final link is not followed). Every line goes out in
// one write to a file opened with O_APPEND, so that several programs can keep one log.
bool OpenRunLog(const std::string& hostPath, std::string& problem);
// No run log from now on (tests start from a machine without one).
void CloseRunLog();
// The host's system log socket (a unix socket such as /dev/log), or none, the default. Lines
// written to standard error that reach no host descriptor while no run log is kept go there,
// tagged with the program's name, so that a door run with nobody watching still tells why.
void SetSystemLogSocket(const std::string& path);
// The machine's own line for the run log and standard error (host errors, the end).
void ReportToHost(const std::string& text);
// For a signal handler: the line goes to the run log only, with async-signal-safe calls.
void LogLineFromSignal(const char* text);

// The web client's far side (DosWebGet, quillon/web.h): what it does for one request; it may
// block, on a thread of its own.
using WebFetcher = WebAnswer (*)(const WebRequest&);
// Installed by the host at boot; without one, every request answers "no web client".
void InstallWebClient(WebFetcher fetcher);

// Requests that reach the vector table.
[[noreturn]] void DosTerminate(uint8_t exitCode);  // INT 21h 4Ch
// INT 21h 4B00h. The command interpreter runs with "-c TAIL", or interactively for an empty
// tail; another program gets the tail's words as its arguments. Returns once the child ended.
uint16_t DosExec(const std::string& program, const std::string& commandTail);
uint8_t DosChildExitCode();   // INT 21h 4Dh
std::string DosErrorCause();  // INT 21h 59h, see above
// IOCTL 4400h on standard input: false when it is the NUL device (nobody at a keyboard, as
// after CTTY NUL).
bool DosKeyboardAttached();
bool DosRunLogKept();                                         // INT 2Fh D700h
void DosLogLine(const std::string& text);                     // INT 2Fh D701h
void DosSetVector(uint8_t number, InterruptHandler handler);  // INT 21h 25h
InterruptHandler DosGetVector(uint8_t number);                // INT 21h 35h

}  // namespace quillon
