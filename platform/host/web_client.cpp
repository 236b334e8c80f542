#include "platform/host/web_client.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/dos/owned_fd.h"
#include "platform/dos/sysop_files.h"
#include "quillon/version.h"

namespace quillon {

namespace {

constexpr char keyVariable[] = "QUILLON_API_KEY";
constexpr size_t longestKey = 4096;

// libcurl, and all it brings (TLS, Kerberos, LDAP, ...), takes longer to load and relocate than
// a small board's whole run, and only a board with a web endpoint needs it: it is loaded at
// the first fetch.
struct CurlCalls {
  decltype(&curl_global_init) globalInit = nullptr;
  decltype(&curl_easy_init) easyInit = nullptr;
  decltype(&curl_easy_setopt) setOption = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getInfo = nullptr;
  decltype(&curl_easy_strerror) errorText = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_slist_append) listAppend = nullptr;
  decltype(&curl_slist_free_all) listFree = nullptr;
};

// Call is deduced from the field passed in, so the pointer gets the type curl's own header
// declares for that function.
template <typename Call>
bool Resolve(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

// The calls, or null with the reason in `failure`.
const CurlCalls* Curl(std::string& failure) {
  // These statics outlive the call: loading is tried once, and a failure is kept and given again
  // to later fetches. The library is not closed after a success, because the pointers in `calls`
  // lead into it.
  static CurlCalls calls;
  static std::string loadFailure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      loadFailure = dlerror();
    } else if (!(Resolve(library, "curl_global_init", calls.globalInit) &&
                 Resolve(library, "curl_easy_init", calls.easyInit) &&
                 Resolve(library, "curl_easy_setopt", calls.setOption) &&
                 Resolve(library, "curl_easy_perform", calls.perform) &&
                 Resolve(library, "curl_easy_getinfo", calls.getInfo) &&
                 Resolve(library, "curl_easy_strerror", calls.errorText) &&
                 Resolve(library, "curl_easy_cleanup", calls.cleanup) &&
                 Resolve(library, "curl_slist_append", calls.listAppend) &&
                 Resolve(library, "curl_slist_free_all", calls.listFree))) {
      loadFailure = "libcurl.so.4 lacks a call the web client makes";
    } else if (calls.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      loadFailure = "libcurl cannot start";
    }
  }
  failure = loadFailure;
  return loadFailure.empty() ? &calls : nullptr;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be negative and
// pass for a control character.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// Bytes that held the key are cleared before they are let go, so that no copy outlives its
// use in memory handed out again.
void Wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

// The key for the run; cleared when replaced and at the end.
struct HeldKey {
  std::string text;
  ~HeldKey() { Wipe(text); }
} webKey;

// The key as a header value: no blanks around it, and nothing that could end the header.
bool TakeKey(std::string_view text, std::string& error) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) {
    error = "no key in it";
    return false;
  }
  text = text.substr(start, text.find_last_not_of(" \t") - start + 1);
  for (char c : text) {
    if (IsControl(c) && c != '\t') {
      error = "the key holds a control character";
      return false;
    }
  }
  webKey.text.assign(text);
  // No core dump holds it, and no other process of the same user reads the door's memory or
  // environment through /proc (the door's curl and TLS buffers had copies, too): the door
  // stays so for the rest of the run.
  prctl(PR_SET_DUMPABLE, 0);
  return true;
}

// The variable's value overwritten where the process keeps its environment (the block that
// /proc/PID/environ shows, which unsetenv leaves as it was), then the variable removed, so
// that nothing the door starts inherits it. Blanks keep the block's strings as they were.
void ForgetKeyVariable() {
  const size_t nameLength = std::strlen(keyVariable);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, keyVariable, nameLength) == 0 && (*entry)[nameLength] == '=') {
      char* value = *entry + nameLength + 1;
      std::memset(value, ' ', std::strlen(value));
    }
  }
  unsetenv(keyVariable);
}

std::string ModeText(mode_t mode) {
  std::string text = "0000";
  for (size_t i = 3; i > 0; --i, mode >>= 3) text[i] = char('0' + (mode & 7));
  return text;
}

bool LoadKeyFile(const std::string& keyFile, std::string& error, std::string& warning) {
  // A final link is followed: the sysop may keep the key in a secrets store behind a link in
  // /etc, and it is only read; what is read must still be a regular file.
  std::string problem;
  const OwnedFd key(OpenSysopFile(keyFile, O_RDONLY, 0, problem));
  const int fd = key.Get();
  if (!key.Valid()) {
    error = problem;
    return false;
  }
  struct stat status {};
  if (fstat(fd, &status) == 0 && (status.st_mode & (S_IRGRP | S_IROTH)) != 0) {
    // As ssh does for a private key; the door still uses it.
    warning = "--api-key-file " + keyFile + ": readable by group or others (mode " +
              ModeText(status.st_mode & 0777) + "), so the key is not the door's alone; " +
              "chmod 600 it";
  }
  char text[longestKey];
  const ssize_t got = read(fd, text, sizeof text);
  const int readError = errno;
  bool taken = false;
  if (got < 0) {
    error = std::strerror(readError);
  } else {
    const std::string_view content(text, size_t(got));
    taken = TakeKey(content.substr(0, content.find_first_of("\r\n")), error);
  }
  explicit_bzero(text, sizeof text);
  return taken;
}

struct Body {
  std::string text;
  size_t largest = 0;
  bool tooLong = false;
};

// Called by curl for each piece of the body. A body of exactly `largest` bytes still fits: with a
// limit of 10 and 6 held, a piece of 4 is taken and a piece of 5 is refused whole.
size_t TakeBody(char* data, size_t size, size_t count, void* user) {
  Body& body = *static_cast<Body*>(user);
  const size_t length = size * count;
  if (body.text.size() + length > body.largest) {
    body.tooLong = true;
    return 0;  // curl ends the transfer with a write error
  }
  body.text.append(data, length);
  return length;
}

// Adding 1000 and dropping the first digit keeps the fraction's leading zeros: 1050 ms gives 1050,
// then "050", then "05", so "1.05 seconds".
std::string SecondsText(std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    text += "." + fraction.erase(fraction.find_last_not_of('0') + 1);
  }
  return text + (ms == 1000 ? " second" : " seconds");
}

// Makes a library message fit after other words: "Connection refused" becomes "connection
// refused", without trailing blanks or newlines.
std::string LowerFirst(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string FailureWords(const CurlCalls& api, CURL* curl, CURLcode code, const char* details,
                         const Body& body, const WebRequest& request) {
  // Checked first, since curl sees TakeBody's refusal as a mere write error and its text would
  // hide the real reason.
  if (body.tooLong) {
    return "the answer is longer than " + std::to_string(request.largestBody) + " bytes";
  }
  long osError = 0;
  api.getInfo(curl, CURLINFO_OS_ERRNO, &osError);
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "no answer within " + SecondsText(request.limit);
    case CURLE_UNSUPPORTED_PROTOCOL: return "not an http:// or https:// URL";
    case CURLE_COULDNT_CONNECT:
      if (osError != 0) return LowerFirst(std::strerror(int(osError)));
      break;
    default: break;
  }
  // The error buffer is more specific when curl filled it; otherwise the general text for the code
  // serves.
  return LowerFirst(details[0] != '\0' ? details : api.errorText(code));
}

}  // namespace

bool LoadWebKey(const std::string& keyFile, std::string& error, std::string& warning) {
  Wipe(webKey.text);
  warning.clear();
  if (keyFile.empty()) {
    const char* fromEnvironment = std::getenv(keyVariable);
    const bool taken =
        fromEnvironment == nullptr || *fromEnvironment == '\0' || TakeKey(fromEnvironment, error);
    ForgetKeyVariable();
    if (!taken) error = std::string(keyVariable) + ": " + error;
    return taken;
  }
  ForgetKeyVariable();  // unused beside a key file, and never passed on
  if (!LoadKeyFile(keyFile, error, warning)) {
    error = "--api-key-file " + keyFile + ": " + error;
    return false;
  }
  return true;
}

void StartWebClient() { InstallWebClient(FetchFromWeb); }

WebAnswer FetchFromWeb(const WebRequest& request) {
  WebAnswer answer;
  std::string failure;
  const CurlCalls* calls = Curl(failure);
  if (calls == nullptr) {
    answer.cause = "the web client cannot start (" + failure + ")";
    return answer;
  }
  const CurlCalls& api = *calls;
  CURL* curl = api.easyInit();
  if (curl == nullptr) {
    answer.cause = "the web client cannot start";
    return answer;
  }
  Body body;
  body.largest = request.largestBody;
  char details[CURL_ERROR_SIZE] = "";
  curl_slist* headers = api.listAppend(nullptr, "Accept: application/json");
  const bool sendKey = !request.keyHeader.empty() && !webKey.text.empty() &&
                       request.keyHeader.find_first_of(":\r\n") == std::string::npos;
  if (sendKey) {
    std::string header;
    header.reserve(request.keyHeader.size() + 2 + webKey.text.size());  // one buffer, no copies
    header.append(request.keyHeader).append(": ").append(webKey.text);
    headers = api.listAppend(headers, header.c_str());
    Wipe(header);
  }
  const long limitMs = long(request.limit.count());
  api.setOption(curl, CURLOPT_URL, request.url.c_str());
  api.setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect, or a proxy named in the BBS's environment, could carry the key to another
  // host: none is followed, none used.
  api.setOption(curl, CURLOPT_FOLLOWLOCATION, 0L);
  api.setOption(curl, CURLOPT_PROXY, "");
  api.setOption(curl, CURLOPT_NOSIGNAL, 1L);
  api.setOption(curl, CURLOPT_TIMEOUT_MS, limitMs);
  api.setOption(curl, CURLOPT_CONNECTTIMEOUT_MS, limitMs);
  api.setOption(curl, CURLOPT_HTTPHEADER, headers);
  api.setOption(curl, CURLOPT_USERAGENT, "quillon/" QUILLON_VERSION);
  api.setOption(curl, CURLOPT_WRITEFUNCTION, TakeBody);
  api.setOption(curl, CURLOPT_WRITEDATA, &body);
  api.setOption(curl, CURLOPT_ERRORBUFFER, details);
  const CURLcode code = api.perform(curl);
  answer.keySent = sendKey;
  if (code == CURLE_OK) {
    long status = 0;
    api.getInfo(curl, CURLINFO_RESPONSE_CODE, &status);
    answer.status = int(status);
    answer.body = std::move(body.text);
  } else {
    answer.cause = FailureWords(api, curl, code, details, body, request);
  }
  for (curl_slist* header = headers; header != nullptr; header = header->next) {
    explicit_bzero(header->data, std::strlen(header->data));
  }
  api.listFree(headers);
  api.cleanup(curl);
  return answer;
}

}  // namespace quillon
