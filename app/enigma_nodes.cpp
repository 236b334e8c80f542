/*
 * Fetches the board's node list with one web request and keeps it in an EnigmaBoard.
 * OpenEnigmaBoard has to run first; ReadEnigmaNode then answers from the stored map without asking
 * the server again, so its answers are as old as that request.
 */
#include "app/enigma_nodes.h"

#include "app/ini_file.h"

namespace quillon {

namespace {

const std::string nodesPath = "/_enig/api/v1/system/nodes";
const std::string keyHeader = "X-ENiGMA-API-Key";
constexpr size_t largestAnswer = 1 << 20;  // some thousand nodes
const std::string schemes[] = {"http://", "https://"};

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

void OpenEnigmaBoard(EnigmaBoard& board, const std::string& server,
                     std::chrono::milliseconds limit) {
  const auto asked = std::chrono::steady_clock::now();
  board = EnigmaBoard{};
  board.url = EnigmaNodesUrl(server);
  WebRequest request;
  request.url = board.url;
  request.keyHeader = keyHeader;
  request.limit = limit;
  request.largestBody = largestAnswer;
  // One limit from the connection to the last node read, whatever the answer holds.
  const WebAnswer answer = DosWebGet(request);
  board.problem = EnigmaNodesFromAnswer(answer, board.nodes, asked, limit);
  board.machineFailed = answer.machineFailed;
  // When the machine itself failed, no warning is added; the caller has to look at machineFailed.
  if (!board.problem.empty() && !board.machineFailed) {
    board.warnings.push_back("Node list ( " + UrlForLog(board.url) + " ) cannot be read, so " +
                             "every node shows as inactive: " + board.problem);
  }
}

NodeRead ReadEnigmaNode(const EnigmaBoard& board, int k, NodeActivity& activity) {
  const auto node = board.nodes.find(k);
  // A node not in the list gets a default NodeActivity, and the read still counts as done.
  activity = node == board.nodes.end() ? NodeActivity{} : node->second;
  return NodeRead::done;
}

}  // namespace quillon
