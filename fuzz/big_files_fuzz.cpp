// Files in the megabytes, past the 4 KB of an ordinary input: the first byte chooses what is
// read, the second its size, the rest is its text, repeated or around a sparse hole of zero
// bytes (which hold no line end). A reader that searches a line again from its start after
// every block takes minutes over such a file, which the run's -timeout reports.
//   0: a text file read line by line to its end: 1 MB to 256 MB, one long line mostly.
//   1: PCBOARD.SYS read and written back, its tail repeated to up to 2 MB, across the limit;
//      whatever the door does, every byte after the record stays as it was.
//   2: DOOR.SYS read and written back, its text repeated to up to 2 MB.
#include <fcntl.h>
#include <unistd.h>

#include "fuzz/door_harness.h"
#include "platform/dos/text_file.h"

namespace quillon {

namespace {

constexpr size_t megabyte = size_t{1} << 20;

std::string HostPath(const std::string& relative) { return fuzz::DriveRoot() + "/" + relative; }

// The text at both ends of a sparse file of `length` bytes.
void WriteSparse(const std::string& relative, const std::string& text, size_t length) {
  fuzz::WriteFiles({{relative, text}});
  const int fd = open(HostPath(relative).c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || ftruncate(fd, off_t(length)) != 0 ||
      pwrite(fd, text.data(), text.size(), off_t(length - text.size())) < 0) {
    std::abort();
  }
  close(fd);
}

std::string Repeated(const std::string& text, size_t length) {
  std::string bytes;
  bytes.reserve(length);
  while (bytes.size() < length) bytes.append(text, 0, std::min(text.size(), length - bytes.size()));
  return bytes;
}

void ReadAllLines(const std::string& text, uint8_t scale) {
  WriteSparse("BIG.TXT", text, std::max(megabyte << (scale % 9), text.size() * 2));
  ResetMachine();
  InstallDos("", {{'C', fuzz::DriveRoot()}});
  TextFile file;
  if (OpenText(file, "C:\\BIG.TXT", TextMode::input, shareDenyNone) != dosOk) std::abort();
  std::string line;
  while (ReadTextLine(file, line)) {
    if (line.size() > longestTextLine || line.find('\n') != std::string::npos) std::abort();
  }
  CloseText(file);
}

void RunPcboard(const std::string& text, uint8_t scale) {
  const std::string before = Repeated(text, 128 + size_t(scale) * 8224);
  fuzz::RunDoor("C:\\DOOR.CFG",
                {{"DOOR.CFG", fuzz::DoorConfigText("C:\\PCB\\NODES.DAT", {"Available"}, "2")},
                 {"PCB/PCBOARD.SYS", before}});
  std::ifstream file(HostPath("PCB/PCBOARD.SYS"), std::ios::binary);
  const std::string after{std::istreambuf_iterator<char>(file), {}};
  if (after.size() != before.size() || after.compare(128, std::string::npos, before, 128) != 0) {
    std::abort();
  }
}

void RunDoorSys(const std::string& text, uint8_t scale) {
  fuzz::RunDoor("C:\\DOOR.CFG",
                {{"DOOR.CFG", fuzz::DoorConfigText("C:\\PCB\\NODES.DAT", {"Available"}, "2",
                                                   "C:\\PCB\\DOOR.SYS")},
                 {"PCB/DOOR.SYS", Repeated(text, text.size() + size_t(scale) * 8224)}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  switch (data[0] % 3) {
    case 0: ReadAllLines(text, data[1]); break;
    case 1: RunPcboard(text, data[1]); break;
    default: RunDoorSys(text, data[1]); break;
  }
  return 0;
}

}  // namespace quillon
