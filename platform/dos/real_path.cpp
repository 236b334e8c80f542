#include "platform/dos/real_path.h"

#include <cstdlib>
#include <memory>

namespace quillon {

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

}  // namespace quillon
