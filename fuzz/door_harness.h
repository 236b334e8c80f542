#pragma once
// The whole door, run once per fuzz input on a freshly booted machine whose drive C is a
// scratch folder: the input's files are written there, the program runs with no caller and
// no console, and its end (the machine switched off) returns here instead of ending the
// process. The DOS clock runs fast and Enter waits in the keyboard buffer, so that prompts
// and time limits end a run quickly.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/node_monitor.h"
#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/board.h"
#include "platform/pc/far_side.h"
#include "platform/pc/power.h"
#include "remote/serial/driver_state.h"
#include "screen/text_window.h"

namespace quillon {

namespace fuzz {

struct DoorFile {
  std::string relative;  // below drive C, '/' separated
  std::string content;
};

struct MachineOff {
  int exitCode;
};

inline int lastExitCode = 0;

// Replaces the process's exit: a power-off routine runs just before it.
inline void LeaveRun() { throw MachineOff{0}; }

// Made once per process below TMPDIR, and removed when the process ends.
inline const std::string& DriveRoot() {
  static const std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ignored;
                                      std::filesystem::remove_all(root, ignored);
                                    }) == 0;
  (void)removedAtExit;
  return root;
}

inline void WriteFiles(const std::vector<DoorFile>& files) {
  namespace fs = std::filesystem;
  const std::string& root = DriveRoot();
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(root, ignored)) fs::remove_all(entry, ignored);
  for (const DoorFile& file : files) {
    const fs::path path = fs::path(root) / file.relative;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << file.content;
  }
}

inline constexpr double fastClock = 1000;
inline constexpr int enterKeys = 15;  // the BIOS buffer's size

inline void RunDoor(const std::string& commandTail, const std::vector<DoorFile>& files) {
  WriteFiles(files);
  ResetMachine();
  InstallDos(commandTail, {{'C', DriveRoot()}});
  SetClockRate(fastClock);
  farSide = FarSide{};
  ResetScreenWindows();
  ResetSerialDriver();
  doorConfig = DoorConfig{};
  callerSession = CallerSession{};
  outputState = OutputState{};
  nodeMonitorSettings = NodeMonitorSettings{};
  for (int i = 0; i < enterKeys; ++i) PushKey('\r', 0x1C);
  AddPowerOffRoutine(LeaveRun);
  try {
    RunNodeMonitor();
  } catch (const MachineOff&) {
  }
  // A run may end with files open; the next one starts with every handle free.
  for (uint16_t handle = 5; handle < 255; ++handle) DosClose(handle);
}

// The demo's configuration with the given node status file, status texts and node count.
inline std::string DoorConfigText(const std::string& nodeStatusPath,
                                  const std::vector<std::string>& statusTexts,
                                  const std::string& nodeCount,
                                  const std::string& dropFilePath = "C:\\PCB\\PCBOARD.SYS") {
  std::string text =
      dropFilePath + "\r\nFuzz BBS\r\nAda\r\nLovelace\r\n; door\r\n" + nodeStatusPath + "\r\n";
  for (size_t i = 0; i < 12; ++i) text += (i < statusTexts.size() ? statusTexts[i] : "") + "\r\n";
  text += nodeCount + "\r\n";
  for (int node = 1; node <= 4; ++node) text += "C:\\PCB\\CALLER." + std::to_string(node) + "\r\n";
  return text;
}

// A PCBoard 14 record of a local caller on node 2 with 45 minutes left.
inline std::string LocalPcboard14() {
  std::string record(128, ' ');
  auto put = [&record](size_t offset, const std::string& value) {
    record.replace(offset, value.size(), value);
  };
  put(0, "-1 0-1 0 ");
  put(11, "Y");
  put(13, "Local");
  put(18, "Local");
  put(84, "JANE DOE");
  record[109] = 45;
  record[110] = 0;
  record[111] = 2;
  put(125, "0");
  return record;
}

inline std::string NodeRecord(const std::string& status, const std::string& node,
                              const std::string& user, const std::string& info) {
  auto field = [](const std::string& text, size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
  };
  return field(status, 2) + field(node, 2) + field(user, 25) + field(info, 24);
}

// The parts of `input` between occurrences of `marker`; at least one, maybe empty.
inline std::vector<std::string> SplitAt(const std::string& input, const std::string& marker) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t next = input.find(marker, at);
    parts.push_back(input.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) return parts;
    at = next + marker.size();
  }
}

inline std::string CallerLog(const std::string& text) {
  return (text + std::string(62, ' ')).substr(0, 62) + "\r\n";
}

}  // namespace fuzz

}  // namespace quillon
