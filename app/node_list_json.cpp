// The list's JSON: field names and order are kept as documented, for the pages and bots that
// read them; every text is UTF-8, its control bytes blanks.
#include <nlohmann/json.hpp>

#include "app/node_list.h"
#include "quillon/code_page.h"

namespace quillon {

namespace {

using nlohmann::ordered_json;

ordered_json NodeJson(const ListedNode& node) {
  ordered_json item;
  item["node"] = node.number;
  item["active"] = node.active;
  if (node.statusLetter == 0) item["status"] = nullptr;
  else item["status"] = std::string(1, node.statusLetter);
  item["activity"] = Utf8FromCp437(node.activity);
  item["user"] = Utf8FromCp437(node.user);
  item["location"] = Utf8FromCp437(node.location);
  item["door"] = Utf8FromCp437(node.door);
  return item;
}

}  // namespace

std::string NodeListJson(const std::string& board, const std::vector<ListedNode>& nodes,
                         const std::string& readAt) {
  ordered_json document;
  document["board"] = Utf8FromCp437(board);
  document["nodes"] = ordered_json::array();
  for (const ListedNode& node : nodes) document["nodes"].push_back(NodeJson(node));
  document["read_at"] = readAt;
  return document.dump(2) + "\n";
}

std::string NodeListErrorJson(const std::string& cause) {
  ordered_json document;
  document["error"] = Utf8FromCp437(cause);
  return document.dump(2) + "\n";
}

}  // namespace quillon
