#include "app/node_activity.h"

namespace {

constexpr char padding[] = {0x00, 0x03};  // NUL, and the ETX Synchronet pads its names with
constexpr unsigned char firstPrintable = 0x20;

}  // namespace

std::string RecordText(std::string_view bytes) {
  std::string text(bytes.substr(0, bytes.find_first_of(std::string_view(padding, 2))));
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < firstPrintable) c = ' ';
  }
  return text;
}

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return path.substr(0, separator + 1);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}
