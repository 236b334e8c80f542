// The floor of the door benchmark: the same file work as the door does for a PCBoard 14 board
// (configuration, drop file, node status records under their locks, the last record of each
// caller log of a node in a door, the drop file written back safely: a new file, flushed,
// renamed over the old one, the folder flushed) and the same rows, written as the least a
// caller must receive: the text, CR LF, and a colour sequence only where the colour changes.
// Plain POSIX and stdio, no machine, no screen. --no-locks leaves the record locks out, for
// the figure beside the whole one.
//
//   door_floor [--no-locks] DRIVE_C_DIR 'C:\DOOR.CFG' > rows
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::string drive;
std::map<std::string, std::map<std::string, std::string>> listings;  // dir -> UPPER -> name

std::string Upper(std::string text) {
  for (char& c : text) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return text;
}

// C:\A\B as a host path under `drive`, each name matched without regard to case.
std::string HostPath(const std::string& dosPath) {
  std::string host = drive;
  size_t at = dosPath.size() > 1 && dosPath[1] == ':' ? 2 : 0;
  while (at < dosPath.size()) {
    size_t end = dosPath.find_first_of("\\/", at);
    if (end == std::string::npos) end = dosPath.size();
    const std::string name = dosPath.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    auto listing = listings.find(host);
    if (listing == listings.end()) {
      listing = listings.emplace(host, std::map<std::string, std::string>{}).first;
      if (DIR* dir = opendir(host.c_str())) {
        while (dirent* entry = readdir(dir)) listing->second[Upper(entry->d_name)] = entry->d_name;
        closedir(dir);
      }
    }
    auto found = listing->second.find(Upper(name));
    host += "/" + (found == listing->second.end() ? name : found->second);
  }
  return host;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return lines;
  char line[512];
  while (std::fgets(line, sizeof line, file)) {
    size_t length = std::strcspn(line, "\r\n");
    lines.emplace_back(line, length);
  }
  std::fclose(file);
  return lines;
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct Output {
  std::string line;
  int colour = -1;
  void Colour(int code) {
    if (code == colour) return;
    colour = code;
    std::printf("\x1b[1;%d;40m", code);
  }
  void At(int column, const std::string& text) {
    if (int(line.size()) < column - 1) line.append(size_t(column - 1) - line.size(), ' ');
    line += text;
  }
  void End() {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputs("\r\n", stdout);
    line.clear();
  }
};

// The drop file as the door leaves it: whole in a new file beside it, flushed, renamed over
// it, and the folder flushed so the rename holds.
void WriteBack(const std::string& path, const std::string& data) {
  const std::string fresh = path + ".new";
  const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::exit(1);
  if (write(fd, data.data(), data.size()) != ssize_t(data.size()) || fsync(fd) != 0) std::exit(1);
  close(fd);
  if (rename(fresh.c_str(), path.c_str()) != 0) std::exit(1);
  const int folder = open(path.substr(0, path.rfind('/')).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
}

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  if (int fd = open(path.c_str(), O_RDONLY); fd >= 0) {
    char block[4096];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) bytes.append(block, size_t(got));
    close(fd);
  }
  return bytes;
}

// Node k's status record, read under a shared lock of its bytes; false for an inactive node.
bool ReadActiveRecord(int status, int k, bool locks, char* record) {
  if (status < 0) return false;
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_start = off_t(k - 1) * 53;
  lock.l_len = 53;
  if (locks) fcntl(status, F_OFD_SETLK, &lock);
  const bool active =
      pread(status, record, 53, lock.l_start) == 53 && std::memcmp(record + 2, "  ", 2) != 0;
  lock.l_type = F_UNLCK;
  if (locks) fcntl(status, F_OFD_SETLK, &lock);
  return active;
}

// The door the last record of a caller log names, into `info`; false for none.
bool DoorInLog(const std::string& path, std::string& info) {
  const int log = open(path.c_str(), O_RDONLY);
  if (log < 0) return false;
  bool door = false;
  char last[64];
  const off_t length = lseek(log, 0, SEEK_END);
  if (length >= 64 && pread(log, last, 64, (length / 64 - 1) * 64) == 64) {
    const std::string line(last, 62);
    const size_t close = line.find(')', 19);
    if (close != std::string::npos) {
      info = line.substr(19, close - 19);
      door = true;
    }
  }
  close(log);
  return door;
}

// An active node's status text by its record's letter, or the node it chats with.
std::string StatusText(const char* record, std::map<char, std::string>& texts) {
  std::string text;
  const char first = record[0];
  if (texts.count(first)) text = texts[first];
  if (first == ' ') text = texts['B'];
  if (std::atoi(std::string(record, 2).c_str()) > 0)
    text = "Chatting with node " + Trim(std::string(record, 2));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool locks = !(argc > 1 && std::strcmp(argv[1], "--no-locks") == 0);
  if (!locks) {
    --argc;
    ++argv;
  }
  if (argc < 3) return 2;
  drive = argv[1];
  const std::vector<std::string> config = ReadLines(HostPath(argv[2]));
  if (config.size() < 19) return 1;
  int ownNode = 0;
  const std::string dropPath = HostPath(config[0]);
  const std::string dropFile = ReadWhole(dropPath);
  if (dropFile.size() > 111) ownNode = static_cast<unsigned char>(dropFile[111]);
  const std::string letters = "ABDEGLOPRTUX";
  std::map<char, std::string> texts;
  for (size_t i = 0; i < letters.size(); ++i) texts[letters[i]] = config[6 + i];
  const int nodes = std::max(1, std::atoi(config[18].c_str()));

  Output out;
  const std::string title = "Who's on " + Trim(config[1]);
  out.Colour(32);
  out.At(int(80 - title.size()) / 2, title);
  out.End();
  out.Colour(36);
  out.At(1, "  #   Status                  User");
  out.End();
  out.Colour(33);
  const int status = open(HostPath(config[5]).c_str(), O_RDONLY);
  for (int k = 1; k <= nodes; ++k) {
    char record[53];
    if (!ReadActiveRecord(status, k, locks, record)) {
      out.At(3, std::to_string(k));
      out.At(7, "(Inactive Node)");
      out.End();
      continue;
    }
    std::string text = StatusText(record, texts), info = TrimRight(std::string(record + 29, 24));
    bool door = false;
    if (record[0] == 'D') {
      if (k == ownNode) {
        text = "Checking whose online";
        info = "ONLINE";
      } else if (size_t(k) + 18 < config.size()) {
        door = DoorInLog(HostPath(config[18 + size_t(k)]), info);
      }
    }
    out.At(3, Trim(std::string(record + 2, 2)));
    out.At(7, text);
    out.At(31, TrimRight(std::string(record + 4, 25)));
    if (!info.empty()) out.line += door ? " - " + info : " (" + info + ")";
    out.End();
  }
  if (status >= 0) close(status);
  std::fflush(stdout);
  WriteBack(dropPath, dropFile);
  return 0;
}
