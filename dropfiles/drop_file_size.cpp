#include "dropfiles/drop_file_size.h"

#include "door/door_config.h"
#include "door/run_report.h"
#include "door/start_up.h"
#include "platform/dos/dos.h"
#include "platform/dos/text_file.h"

namespace quillon {

// So no line of such a file is ever cut, and a writer copies every line it keeps whole.
static_assert(longestDropFileBytes <= longestTextLine);

std::string OversizeCause(uint16_t handle, const std::string& dosPath, const std::string& kind) {
  uint32_t bytes;
  if (DosFileLength(handle, bytes) != dosOk) return FailureCause();
  if (bytes <= longestDropFileBytes) return "";
  return DosHostName(dosPath) + ": is " + std::to_string(bytes) + " bytes, more than any " + kind;
}

void RefuseOversizeDropFile(uint16_t handle) {
  const std::string cause = OversizeCause(handle, doorConfig.dropFilePath, "drop file");
  if (!cause.empty()) {
    FailStartUp("Drop file ( " + doorConfig.dropFilePath + " ) is too large!", cause);
  }
}

}  // namespace quillon
