#include "platform/dos/host_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

void ReportHostProblem(const std::string& operation, const std::string& subject,
                       const std::string& reason) {
  // A wire's thread reports too (a serial device it cannot set).
  static std::mutex guard;
  static std::set<std::pair<std::string, std::string>> reported;
  std::lock_guard<std::mutex> lock(guard);
  if (!reported.insert({operation, reason}).second) return;
  std::fprintf(stderr, "quillon: %s %s: %s\n", operation.c_str(), subject.c_str(),
               reason.c_str());
}

void ReportHostError(const std::string& operation, const std::string& subject, int error) {
  ReportHostProblem(operation, subject, std::strerror(error));
}

bool IsOrdinaryHostError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EEXIST:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case ENAMETOOLONG:
    case ELOOP:
    case ENOSPC:
    case EDQUOT:
    case EBADF:
    case EINVAL:
      return true;
    default:
      return false;
  }
}
