// The web client's far side: libcurl against a small HTTP server on loopback, and the key
// taken from a file or the environment.
#include "platform/host/web_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/temp_folder.h"

namespace quillon {

namespace {

using namespace std::chrono_literals;

// One connection on a loopback port: reads the request, then answers `reply` (or, with an
// empty one, keeps the connection open without a word until it is closed).
class OneShotServer {
 public:
  // The port in the zeroed address is 0, so the system picks a free one and getsockname reads it
  // back for Url. The socket listens before the constructor returns, so a client may connect at
  // once, even if the worker has not reached accept yet.
  explicit OneShotServer(std::string answer) : reply(std::move(answer)) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    listen(listener, 1);
    worker = std::thread([this] { Serve(); });
  }
  // Destroying a thread that is still joinable would end the program, so the destructor joins
  // through Received as well.
  ~OneShotServer() { Received(); }
  OneShotServer(const OneShotServer&) = delete;
  OneShotServer& operator=(const OneShotServer&) = delete;

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/nodes"; }

  // What the client sent; the server is done then.
  const std::string& Received() {
    // The worker writes request without a lock, so it may be read only after the join. A second
    // call, such as the destructor's, finds nothing to join and returns the same text.
    if (worker.joinable()) {
      // Shutting the listener down wakes an accept that no client ever answered; otherwise the
      // join would wait for good. The descriptor is closed last, when the worker no longer uses
      // it.
      shutdown(listener, SHUT_RDWR);
      worker.join();
      close(listener);
    }
    return request;
  }

 private:
  void Serve() {
    const int connection = accept(listener, nullptr, nullptr);
    if (connection < 0) return;
    char block[4096];
    // The empty line ends the headers, and a GET has no body after it. It may take several reads
    // to arrive.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = read(connection, block, sizeof block);
      if (got <= 0) break;
      request.append(block, size_t(got));
    }
    if (!reply.empty()) {
      // The mark ends up in the request text, which failing expectations print.
      if (write(connection, reply.data(), reply.size()) < 0) request += "(reply lost)";
    } else {
      while (read(connection, block, sizeof block) > 0) {
      }  // silent until the client gives up
    }
    close(connection);
  }

  std::string reply;
  std::string request;
  int listener = -1;
  uint16_t port = 0;
  std::thread worker;
};

std::string HttpReply(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

WebRequest Request(const std::string& url, std::chrono::milliseconds limit = 2s) {
  WebRequest request;
  request.url = url;
  request.keyHeader = "X-Board-Key";
  request.limit = limit;
  // Small enough for a test to exceed by one byte.
  request.largestBody = 64;
  return request;
}

class WebClientTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test runs in a process of its own, and several at once: a key file apiece.
    keyFile = std::filesystem::path(testing::TempDir()) /
              ("web_client_test." + std::to_string(getpid()) + ".key");
    // The variable has to go first, or the load below would take a key from the environment the
    // tests were started in.
    unsetenv("QUILLON_API_KEY");
    ASSERT_TRUE(Load(""));  // no key
  }
  // The strings are reused from call to call, and tests expect an empty warning right after a call
  // that gave one, so LoadWebKey has to reset it.
  bool Load(const std::string& file) { return LoadWebKey(file, error, warning); }
  std::string error, warning;
  void TearDown() override { std::filesystem::remove(keyFile); }
  std::filesystem::path keyFile;
};

TEST_F(WebClientTest, TheKeyGoesInTheNamedHeaderOnly) {
  // The key is the first line without the blanks and the carriage return around it: "s3cret-key".
  std::ofstream(keyFile) << "  s3cret-key \r\nsecond line\n";
  ASSERT_TRUE(Load(keyFile)) << error;
  OneShotServer server(HttpReply(200, R"({"data": []})"));
  const WebAnswer answer = FetchFromWeb(Request(server.Url()));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"data": []})");
  EXPECT_TRUE(answer.keySent);
  const std::string& request = server.Received();
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(request.rfind("GET /nodes HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nX-Board-Key: s3cret-key\r\n"), std::string::npos) << request;

  OneShotServer noHeader(HttpReply(401, "{}"));
  WebRequest request2 = Request(noHeader.Url());
  // The key is still loaded, but without a header name it must not be sent. The 401 arrives as a
  // status like any other.
  request2.keyHeader.clear();
  const WebAnswer refused = FetchFromWeb(request2);
  EXPECT_EQ(refused.status, 401);
  EXPECT_FALSE(refused.keySent);
  EXPECT_EQ(noHeader.Received().find("s3cret"), std::string::npos);
}

TEST_F(WebClientTest, FailuresInWords) {
  {
    OneShotServer silent("");
    // Status 0 stands for no HTTP answer at all; the cause then says why, with the 300 ms limit
    // written in seconds.
    const WebAnswer answer = FetchFromWeb(Request(silent.Url(), 300ms));
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.cause, "no answer within 0.3 seconds");
  }
  {
    OneShotServer talkative(HttpReply(200, std::string(65, ' ')));
    EXPECT_EQ(FetchFromWeb(Request(talkative.Url())).cause, "the answer is longer than 64 bytes");
  }
  std::string closedUrl;
  {
    // The server is destroyed at the end of this block, so its port no longer listens when the URL
    // is used.
    OneShotServer gone(HttpReply(200, ""));
    closedUrl = gone.Url();
  }
  EXPECT_EQ(FetchFromWeb(Request(closedUrl)).cause, "connection refused");
  EXPECT_EQ(FetchFromWeb(Request("ftp://127.0.0.1/nodes")).cause, "not an http:// or https:// URL");
}

TEST_F(WebClientTest, KeysFromAFileOrTheEnvironment) {
  setenv("QUILLON_API_KEY", "from-the-environment", 1);
  // Fetched before the load, because afterwards getenv no longer finds the variable. The pointer
  // still leads to the old bytes: 20 characters, expected as 20 blanks.
  const char* const value = std::getenv("QUILLON_API_KEY");
  EXPECT_TRUE(Load(""));
  EXPECT_EQ(std::getenv("QUILLON_API_KEY"), nullptr) << "nothing the door starts inherits it";
  EXPECT_EQ(std::string(value), std::string(20, ' ')) << "the value's bytes are overwritten";
  const struct {
    std::string content;
    std::string error;
  } files[] = {
      {"", "no key in it"},
      {" \t\n", "no key in it"},
      {"key\x1bwith escape", "the key holds a control character"},
  };
  for (const auto& file : files) {
    std::ofstream(keyFile) << file.content;
    EXPECT_FALSE(Load(keyFile));
    EXPECT_EQ(error, "--api-key-file " + keyFile.string() + ": " + file.error);
  }
  // The variable holds a usable key, yet the load must fail: a key file that was named and cannot
  // be read is not replaced by the environment.
  setenv("QUILLON_API_KEY", "beside-the-file", 1);
  EXPECT_FALSE(Load(keyFile.string() + ".missing"));
  EXPECT_EQ(error, "--api-key-file " + keyFile.string() + ".missing: No such file or directory");
  EXPECT_EQ(std::getenv("QUILLON_API_KEY"), nullptr) << "a variable beside a key file goes too";
  setenv("QUILLON_API_KEY", "bad\rkey", 1);
  EXPECT_FALSE(Load(""));
  EXPECT_EQ(error, "QUILLON_API_KEY: the key holds a control character");
}

// Only a regular file is read, a FIFO without a word at once, and one that others may read
// is used with a warning, as ssh warns of a private key.
TEST_F(WebClientTest, KeyFilesOfEveryKind) {
  const TempFolder folder("quillon-key-files");
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  folder.Write("target.key", "linked-key\n");
  // Without this the target's mode would depend on how it was created, and the link's row expects
  // no warning.
  chmod((folder / "target.key").c_str(), 0600);
  std::filesystem::create_symlink(folder / "target.key", folder / "link.key");
  // The warning depends on the read bits for group and others, 044: 0640 has 040 and 0604 has 004,
  // while 0620 has neither and passes quietly.
  const struct {
    std::string path;
    mode_t mode;  // given to a written file; 0 for the others
    std::string error, warning;
  } cases[] = {
      {keyFile.string(), 0600, "", ""},
      {keyFile.string(), 0640, "", "(mode 0640)"},
      {keyFile.string(), 0604, "", "(mode 0604)"},
      {keyFile.string(), 0620, "", ""},  // written by others is not read by them
      {folder / "link.key", 0, "", ""},
      {fifo, 0, "not a regular file (a FIFO)", ""},
      {folder.Path().string(), 0, "not a regular file (a folder)", ""},
      {"/dev/zero", 0, "not a regular file (a character device)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.mode));
    if (c.mode != 0) {
      std::ofstream(c.path) << "key\n";
      // Rows share one key file, and rewriting a file keeps its old mode, so the mode is set anew
      // after the write.
      chmod(c.path.c_str(), c.mode);
    }
    EXPECT_EQ(Load(c.path), c.error.empty()) << error;
    if (!c.error.empty()) {
      EXPECT_EQ(error, "--api-key-file " + c.path + ": " + c.error);
    }
    if (c.warning.empty()) {
      EXPECT_EQ(warning, "");
    } else {
      EXPECT_EQ(warning, "--api-key-file " + c.path + ": readable by group or others " + c.warning +
                             ", so the key is not the door's alone; chmod 600 it");
    }
  }
  // The last row failed to load, so the link is loaded again to show that its target's key is the
  // one sent.
  EXPECT_TRUE(Load(folder / "link.key"));
  OneShotServer server(HttpReply(200, "{}"));
  FetchFromWeb(Request(server.Url()));
  EXPECT_NE(server.Received().find("\r\nX-Board-Key: linked-key\r\n"), std::string::npos);
}

}  // namespace

}  // namespace quillon
