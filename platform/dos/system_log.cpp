// The system log: a line per message, in the syslog protocol's old form
// ("<PRI>Mmm dd hh:mm:ss TAG[PID]: TEXT"), sent to the host's log socket without waiting, so a
// log daemon that is slow or gone loses the line and never holds up the caller.
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/owned_fd.h"
#include "platform/pc/cp437.h"
#include "platform/pc/program_name.h"

namespace quillon {

namespace {

std::string socketPath;

constexpr const char* monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The length of the UTF-8 sequence at `at`, or 0 when none starts there.
size_t Utf8SequenceAt(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// As the run log keeps it, control bytes as blanks; and in UTF-8, which the journal shows as
// text: a host's path is so already, the door's own words are code page 437.
std::string LogText(const std::string& text) {
  const bool utf8 = IsUtf8(text);
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < ' ' || byte == 0x7F) out += ' ';
    else if (byte < 0x80 || utf8) out += c;
    else AppendUtf8(out, Cp437Glyph(byte));
  }
  return out;
}

std::string LineHead(int priority) {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%s %2d %02d:%02d:%02d ", monthNames[local.tm_mon],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return "<" + std::to_string(LOG_USER | priority) + ">" + stamp + ProgramName() + "[" +
         std::to_string(getpid()) + "]: ";
}

// A datagram socket as most daemons keep; a stream one as some do, each line ended by a NUL.
bool SendLine(const sockaddr_un& address, int type, const std::string& line) {
  const OwnedFd socketFd(socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const int fd = socketFd.Get();
  if (!socketFd.Valid()) return false;
  bool sent = false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string bytes = type == SOCK_STREAM ? line + '\0' : line;
    ssize_t put;
    while ((put = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    sent = put == ssize_t(bytes.size());
  }
  return sent;  // errno as the send left it
}

}  // namespace

void SetSystemLogSocket(const std::string& path) { socketPath = path; }

void WriteSystemLog(int priority, const std::string& text) {
  sockaddr_un address{};
  if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const std::string line = LineHead(priority) + LogText(text);
  if (!SendLine(address, SOCK_DGRAM, line) && errno == EPROTOTYPE) {
    SendLine(address, SOCK_STREAM, line);
  }
}

}  // namespace quillon
