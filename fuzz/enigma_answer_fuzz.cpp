// Answers of ENiGMA½'s nodes endpoint: any body with status 200, read into the nodes.
#include <map>
#include <string>

#include "app/enigma_nodes.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WebAnswer answer;
  answer.status = 200;
  answer.body.assign(reinterpret_cast<const char*>(data), size);
  std::map<int, NodeActivity> nodes;
  EnigmaNodesFromAnswer(answer, nodes);
  return 0;
}

}  // namespace quillon
