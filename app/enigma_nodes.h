#pragma once
// ENiGMA½ keeps who is online in memory and tells it through its web server's REST API:
// GET /_enig/api/v1/system/nodes answers {"data": [{"node": 1, "authenticated": true,
// "action": "...", "username": "...", "location": "..."}, ...], "meta": {...}}, the user's
// fields only for a node whose caller has logged in, and invisible users left out. The
// endpoint wants an API key in the header X-ENiGMA-API-Key unless the board made it public.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/node_activity.h"
#include "quillon/web.h"

namespace quillon {

struct EnigmaBoard {
  std::string url;                    // the nodes endpoint
  std::map<int, NodeActivity> nodes;  // the nodes in use, by number
  std::string problem;                // why the list could not be had; empty when it could
  std::vector<std::string> warnings;  // for the sysop: the problem, said whole
  bool machineFailed = false;         // the door's own machine could not ask: it cannot go on
};

// True for a configuration line naming a web server: "http://..." or "https://...".
bool IsEnigmaUrl(const std::string& line);
// The nodes endpoint under the board's web server: "http://127.0.0.1:8080" gives
// "http://127.0.0.1:8080/_enig/api/v1/system/nodes".
std::string EnigmaNodesUrl(const std::string& server);
// The URL as the run log may show it: without a user name or password in it.
std::string UrlForLog(const std::string& url);

// Fetches and reads the list once, within `limit`; without it every node is free, `problem`
// says why ("HTTP 401: the nodes endpoint needs an API key"), and a warning tells the sysop.
void OpenEnigmaBoard(EnigmaBoard& board, const std::string& server,
                     std::chrono::milliseconds limit = std::chrono::seconds(2));
NodeRead ReadEnigmaNode(const EnigmaBoard& board, int k, NodeActivity& activity);

// The nodes an answer of the endpoint lists; empty when it gives them, else why not. The
// reading stops at the first bound it crosses, which the answer then names: nesting deeper
// than a node list can use, or the end of `limit` after `asked` (when the request began).
std::string EnigmaNodesFromAnswer(
    const WebAnswer& answer, std::map<int, NodeActivity>& nodes,
    std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now(),
    std::chrono::milliseconds limit = std::chrono::seconds(2));

}  // namespace quillon
