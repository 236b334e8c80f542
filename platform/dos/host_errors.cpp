#include "platform/dos/host_errors.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "platform/dos/dos.h"

namespace quillon {

void ReportHostProblem(const std::string& operation, const std::string& subject,
                       const std::string& reason) {
  // The subject is not part of the key: once "read directory" has failed on one folder, the same
  // reason on another folder is not reported. The set lasts as long as the process.
  static std::set<std::pair<std::string, std::string>> reported;
  if (!reported.insert({operation, reason}).second) return;
  ReportToHost("cannot " + operation + " " + subject + ": " + reason);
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
    case EINVAL: return true;
    default: return false;
  }
}

}  // namespace quillon
