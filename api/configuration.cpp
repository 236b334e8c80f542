/*
 * Reads the door's open configuration file on the first call, closes it, and hands out the same
 * stored lines on later calls.
 */
#include "quillon/api/configuration.h"

#include "quillon/door.h"
#include "quillon/text_file.h"

namespace quillon {

const std::vector<std::string>& ConfigurationLines() {
  static std::vector<std::string> lines;
  static bool read = false;
  if (!read) {
    read = true;
    std::string line;
    while (ReadTextLine(doorConfig.configFile, line)) {
      // For a line of blanks npos + 1 wraps to 0, so it is kept as an empty line.
      line.erase(line.find_last_not_of(" \t") + 1);
      lines.push_back(line);
    }
    CloseText(doorConfig.configFile);
  }
  return lines;
}

const std::string& ConfigurationName() { return doorConfig.configName; }

}  // namespace quillon
