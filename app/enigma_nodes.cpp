#include "app/enigma_nodes.h"

#include <nlohmann/json.hpp>

#include "app/ini_file.h"
#include "quillon/code_page.h"

namespace {

using nlohmann::json;

const std::string nodesPath = "/_enig/api/v1/system/nodes";
const std::string keyHeader = "X-ENiGMA-API-Key";
constexpr size_t largestAnswer = 1 << 20;  // some thousand nodes
const std::string schemes[] = {"http://", "https://"};

// A field's text in the PC's character set; empty when the field is missing or no string.
std::string TextField(const json& entry, const char* name) {
  const auto field = entry.find(name);
  if (field == entry.end() || !field->is_string()) return {};
  return RecordText(Cp437FromUtf8(field->get_ref<const std::string&>()));
}

std::string StatusProblem(const WebAnswer& answer) {
  const std::string status = "HTTP " + std::to_string(answer.status);
  switch (answer.status) {
    case 401:
      return status + (answer.keySent ? ": the nodes endpoint did not take the API key"
                                      : ": the nodes endpoint needs an API key");
    case 403: return status + ": the API key may not read the nodes";
    case 404: return status + ": the board's web server has no nodes endpoint";
    default: return status;
  }
}

}  // namespace

bool IsEnigmaUrl(const std::string& line) {
  for (const std::string& scheme : schemes) {
    if (line.size() > scheme.size() && SameIgnoringCase(line.substr(0, scheme.size()), scheme)) {
      return true;
    }
  }
  return false;
}

std::string EnigmaNodesUrl(const std::string& server) {
  std::string url = server.substr(0, server.find_last_not_of(" \t") + 1);
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url + nodesPath;
}

std::string UrlForLog(const std::string& url) {
  const size_t hostStart = url.find("://");
  if (hostStart == std::string::npos) return url;
  const size_t hostEnd = url.find_first_of("/?#", hostStart + 3);
  const size_t at = url.rfind('@', hostEnd == std::string::npos ? url.size() : hostEnd);
  if (at == std::string::npos || at < hostStart) return url;
  return url.substr(0, hostStart + 3) + url.substr(at + 1);
}

std::string EnigmaNodesFromAnswer(const WebAnswer& answer, std::map<int, NodeActivity>& nodes) {
  nodes.clear();
  if (answer.status == 0) return answer.cause;
  if (answer.status != 200) return StatusProblem(answer);
  const json document = json::parse(answer.body, nullptr, false);
  if (document.is_discarded()) return "the answer is not JSON";
  const auto data = document.is_object() ? document.find("data") : document.end();
  if (data == document.end() || !data->is_array()) return "the answer holds no list of nodes";
  for (const json& entry : *data) {
    if (!entry.is_object()) continue;
    const auto node = entry.find("node");
    if (node == entry.end() || !node->is_number_integer()) continue;
    const auto number = node->get<int64_t>();
    if (number < 1 || number > 0xFFFF || nodes.count(int(number)) != 0) continue;
    NodeActivity activity;
    activity.active = true;
    activity.node = std::to_string(number);
    activity.doorUnmarked = true;
    activity.actionText = TextField(entry, "action");
    const auto authenticated = entry.find("authenticated");
    const bool loggedIn = authenticated != entry.end() && authenticated->is_boolean() &&
                          authenticated->get<bool>();
    if (loggedIn) {
      activity.userName = TextField(entry, "username");
      activity.userInfo = TextField(entry, "location");
    }
    if (activity.actionText.find_first_not_of(' ') == std::string::npos) {
      activity.actionText.clear();
      activity.statusLetter = loggedIn ? 'B' : 'L';
    }
    nodes.emplace(int(number), std::move(activity));
  }
  return {};
}

void OpenEnigmaBoard(EnigmaBoard& board, const std::string& server,
                     std::chrono::milliseconds limit) {
  board = EnigmaBoard{};
  board.url = EnigmaNodesUrl(server);
  WebRequest request;
  request.url = board.url;
  request.keyHeader = keyHeader;
  request.limit = limit;
  request.largestBody = largestAnswer;
  const WebAnswer answer = DosWebGet(request);
  board.problem = EnigmaNodesFromAnswer(answer, board.nodes);
  board.machineFailed = answer.machineFailed;
  if (!board.problem.empty() && !board.machineFailed) {
    board.warnings.push_back("Node list ( " + UrlForLog(board.url) + " ) cannot be read, so " +
                             "every node shows as inactive: " + board.problem);
  }
}

NodeRead ReadEnigmaNode(const EnigmaBoard& board, int k, NodeActivity& activity) {
  const auto node = board.nodes.find(k);
  activity = node == board.nodes.end() ? NodeActivity{} : node->second;
  return NodeRead::done;
}
