/*
 * Passes a path and its display options on to DisplayFile, each switch as 1 or 0.
 */
#include "quillon/api/show_file.h"

#include <string>

#include "quillon/prompts.h"

namespace quillon {

void ShowFile(std::string_view path, const ShowFileOptions& options) {
  DisplayFile(std::string(path), options.graphicsVariant ? 1 : 0, options.pauseEachPage ? 1 : 0,
              options.pressAnyKeyAfter ? 1 : 0);
}

}  // namespace quillon
