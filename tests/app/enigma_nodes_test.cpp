// ENiGMA½'s nodes endpoint: the answers its web server gives, read into the table's rows.
#include "app/enigma_nodes.h"

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/pc/thread_start.h"
#include "tests/app/node_files_fixture.h"

namespace quillon {

namespace {

using namespace std::chrono_literals;

WebAnswer Ok(const std::string& body) {
  WebAnswer answer;
  answer.status = 200;
  answer.body = body;
  return answer;
}

WebAnswer Status(int status, bool keySent = false) {
  WebAnswer answer = Ok(R"({"type":"/_enig/api/v1/errors/401","title":"Authentication Required"})");
  answer.status = status;
  answer.keySent = keySent;
  return answer;
}

// The web client the test plays: it answers what the test set, and keeps the request.
WebAnswer nextAnswer;
WebRequest lastRequest;
WebAnswer FakeWebClient(const WebRequest& request) {
  lastRequest = request;
  return nextAnswer;
}

class EnigmaBoardTest : public NodeFiles {
 protected:
  void SetUp() override {
    NodeFiles::SetUp();
    InstallWebClient(FakeWebClient);
    nodeMonitorSettings.nodeStatusPath = "http://127.0.0.1:8080";
  }
  void TearDown() override {
    InstallWebClient(nullptr);
    NodeFiles::TearDown();
  }
};

TEST_F(EnigmaBoardTest, RowsFromTheNodesList) {
  nextAnswer = Ok(R"({"data": [
      {"node": 1, "authenticated": true, "action": "Browsing the message area",
       "isSecure": false, "username": "NuSkooler", "location": "Broomfield, CO",
       "affils": "fTelnet", "timeOnMinutes": 12},
      {"node": 2, "authenticated": false, "action": "Logging in", "isSecure": true},
      {"node": 4, "authenticated": true, "action": "Main menu", "username": ")"
                  "J\xc3\xbcrgen \u00bd"
                  R"(",
       "future": {"more": [1, 2]}},
      {"node": 5, "authenticated": true},
      {"node": 6, "authenticated": false, "username": "not shown", "location": "nor this"},
      {"node": 7, "authenticated": "yes", "action": 12, "username": ["x"]},
      {"node": 8, "authenticated": true, "action": "|07\u001b[2J", "username": "\u0007bell"},
      {"node": 4, "authenticated": true, "action": "a second node 4", "username": "dup"},
      {"node": 10, "authenticated": true, "action": "@X0FChat @USER@", "username": "@X1Fred",
       "location": "@X4E"},
      {"node": "9", "action": "a node number as text"},
      {"node": 0, "action": "no node 0"},
      {"node": 1.5, "action": "nor a fraction"},
      {"action": "no number"},
      "not an object"
    ], "meta": {"count": 13}})");
  OpenNodeFile();
  EXPECT_EQ(lastRequest.url, "http://127.0.0.1:8080/_enig/api/v1/system/nodes");
  EXPECT_EQ(lastRequest.keyHeader, "X-ENiGMA-API-Key");
  EXPECT_EQ(lastRequest.limit, std::chrono::seconds(2));
  EXPECT_EQ(PrintedTop().at(1), tableHeading) << "the list was read";
  const std::string rows[] = {
      Row(1, "Browsing the message ar", "NuSkooler (Broomfield, CO)"),
      Row(2, "Logging in"),
      Row(3, "(Inactive Node)"),
      Row(4, "Main menu", "J\x81rgen \xab"),
      Row(5, "status B"),  // logged in, but no words for what it does
      Row(6, "status L"),  // not logged in: no user
      Row(7, "status L"),  // fields of the wrong kind count as missing
      Row(8, "|07 [2J", " bell"),
      Row(9, "(Inactive Node)"),
      Row(10, "@X0FChat @USER@", "@X1Fred (@X4E)"),  // other people's words, never codes
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("node " + std::to_string(i + 1));
    EXPECT_EQ(PrintedRow(int(i) + 1), rows[i]);
  }
}

TEST_F(EnigmaBoardTest, AnswersThatGiveNoList) {
  WebAnswer refused;
  refused.cause = "connection refused";
  WebAnswer tooLong;
  tooLong.cause = "the answer is longer than 1048576 bytes";
  const struct {
    WebAnswer answer;
    std::string problem;
  } cases[] = {
      {refused, "connection refused"},
      {tooLong, "the answer is longer than 1048576 bytes"},
      {Status(401), "HTTP 401: the nodes endpoint needs an API key"},
      {Status(401, true), "HTTP 401: the nodes endpoint did not take the API key"},
      {Status(403, true), "HTTP 403: the API key may not read the nodes"},
      {Status(404), "HTTP 404: the board's web server has no nodes endpoint"},
      {Status(500), "HTTP 500"},
      {Ok(R"({"data": [{"node": 1, "action": "cut off)"), "the answer is not JSON"},
      {Ok("<html>It works!</html>"), "the answer is not JSON"},
      {Ok(""), "the answer is not JSON"},
      {Ok(R"([{"node": 1}])"), "the answer holds no list of nodes"},
      {Ok(R"({"data": {"node": 1}})"), "the answer holds no list of nodes"},
      {Ok(R"({"meta": {"count": 0}})"), "the answer holds no list of nodes"},
      {Ok("\"\xff\xfe\""), "the answer is not JSON"},
      {Ok(R"({"data": [{"node": 1}], "data": 5})"), "the answer holds no list of nodes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    std::map<int, NodeActivity> nodes;
    EXPECT_EQ(EnigmaNodesFromAnswer(c.answer, nodes), c.problem);
    EXPECT_TRUE(nodes.empty());
    nextAnswer = c.answer;
    OpenNodeFile();
    EXPECT_EQ(PrintedTop().at(1), "Who is on line could not be read just now.");
    EXPECT_EQ(PrintedRow(1), Row(1, "(Inactive Node)"));
  }
  std::map<int, NodeActivity> nodes;
  EXPECT_EQ(EnigmaNodesFromAnswer(Ok(R"({"data": [], "meta": {"count": 0}})"), nodes), "");
  EXPECT_TRUE(nodes.empty()) << "an empty list: every node free";
}

// Reading stops at the first bound an answer crosses, and says which; nothing of it is kept.
TEST_F(EnigmaBoardTest, AnswersBeyondTheBounds) {
  const std::string deeper = "the answer is nested deeper than 8 levels";
  const std::string nodeList = R"({"data": [{"node": 1, "future": )";
  const struct {
    std::string name;
    std::string body;
    std::chrono::milliseconds age;  // of the request when its answer is read
    std::string problem;
  } cases[] = {
      {"1 MB of [", std::string(1 << 20, '['), 0ms, deeper},
      {"500,000 nested arrays", std::string(500000, '[') + std::string(500000, ']'), 0ms, deeper},
      {"8 levels", nodeList + "[[[[[1]]]]]}]}", 0ms, ""},
      {"9 levels", nodeList + "[[[[[[1]]]]]]}]}", 0ms, deeper},
      {"read after the limit", nodeList + "1}]}", 2001ms,
       "the answer was not read within 2 seconds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, NodeActivity> nodes;
    EXPECT_EQ(EnigmaNodesFromAnswer(Ok(c.body), nodes, std::chrono::steady_clock::now() - c.age),
              c.problem);
    EXPECT_EQ(nodes.size(), c.problem.empty() ? 1u : 0u);
  }
  nextAnswer = Ok(std::string(1 << 20, '['));
  EnigmaBoard board;
  OpenEnigmaBoard(board, "http://127.0.0.1:8080");
  EXPECT_EQ(
      board.warnings,
      std::vector<std::string>{
          "Node list ( http://127.0.0.1:8080/_enig/api/v1/system/nodes ) cannot be read, so every "
          "node shows as inactive: " +
          deeper});
}

TEST_F(EnigmaBoardTest, TheOwnNodeAndTheServerLine) {
  nextAnswer = Ok(R"({"data": [{"node": 3, "authenticated": true, "action": "Running a door",
                      "username": "Sam"}]})");
  callerSession.nodeNumber = 3;
  nodeMonitorSettings.nodeStatusPath = "HTTPS://bbs.example:8443/  ";
  OpenNodeFile();
  EXPECT_EQ(lastRequest.url, "HTTPS://bbs.example:8443/_enig/api/v1/system/nodes");
  EXPECT_EQ(PrintedRow(3), Row(3, "Checking whose online", "Sam (ONLINE)"));
  for (const char* line : {"http://127.0.0.1:8080", "HTTP://x", "https://bbs/enigma"}) {
    EXPECT_TRUE(IsEnigmaUrl(line)) << line;
  }
  for (const char* line : {"http://", "ftp://x", "C:\\HTTP\\NODES.DAT", " http://x"}) {
    EXPECT_FALSE(IsEnigmaUrl(line)) << line;
  }
  EXPECT_EQ(UrlForLog("http://sam:secret@bbs:8080/x@y"), "http://bbs:8080/x@y");
  EXPECT_EQ(UrlForLog("http://bbs:8080/path?who=a@b"), "http://bbs:8080/path?who=a@b");
}

TEST_F(EnigmaBoardTest, WithoutAWebClient) {
  InstallWebClient(nullptr);
  EnigmaBoard board;
  OpenEnigmaBoard(board, "http://127.0.0.1:8080");
  EXPECT_EQ(board.problem, "no web client");
  EXPECT_EQ(
      board.warnings,
      std::vector<std::string>{
          "Node list ( http://127.0.0.1:8080/_enig/api/v1/system/nodes ) cannot be read, so every "
          "node shows as inactive: no web client"});
}

int NoThreads(std::thread&, std::function<void()>&) { return EAGAIN; }

// A machine out of threads cannot ask the board: the door ends as a failure, with the cause,
// rather than show every node inactive as if the board had said so.
TEST_F(EnigmaBoardTest, AMachineWithoutThreadsEndsTheDoor) {
  const ThreadStarter previous = SetThreadStarter(NoThreads);
  EnigmaBoard board;
  OpenEnigmaBoard(board, "http://127.0.0.1:8080");
  EXPECT_TRUE(board.machineFailed);
  EXPECT_EQ(board.problem,
            "the web client cannot start the request: Resource temporarily unavailable");
  EXPECT_TRUE(board.warnings.empty());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetStandardDevices(false, STDERR_FILENO);
        OpenNodeFile();
      },
      testing::ExitedWithCode(1),
      "Node list \\( http://127.0.0.1:8080/_enig/api/v1/system/nodes \\) cannot be "
      "read: the web client cannot start the request");
  SetThreadStarter(previous);
}

}  // namespace

}  // namespace quillon
