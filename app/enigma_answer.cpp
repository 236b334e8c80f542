// The nodes endpoint's answer, read as it streams past: only the nodes' fields are kept, and
// the reading stops at the first bound it would cross (nesting, time), so that no answer makes
// the door build deep trees or outstay its limit.
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/enigma_nodes.h"
#include "quillon/code_page.h"

namespace quillon {

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// {"data": [{"node": 1, ...}]} is 3 levels; a later ENiGMA½ may nest a few more in a node.
constexpr int deepestNesting = 8;
constexpr unsigned eventsPerClockLook = 256;

enum class Field { other, node, authenticated, action, username, location };

Field FieldNamed(const std::string& name) {
  if (name == "node") return Field::node;
  if (name == "authenticated") return Field::authenticated;
  if (name == "action") return Field::action;
  if (name == "username") return Field::username;
  if (name == "location") return Field::location;
  return Field::other;
}

// One element of the list, its fields as the last of each name left them (as a parsed
// document keeps them); a field of the wrong kind counts as missing.
struct Entry {
  std::optional<int64_t> node;
  bool loggedIn = false;
  std::string action, username, location;
};

std::string Text(const std::string& utf8) { return RecordText(Cp437FromUtf8(utf8)); }

void AddNode(const Entry& entry, std::map<int, NodeActivity>& nodes) {
  if (!entry.node || *entry.node < 1 || *entry.node > 0xFFFF) return;
  const int number = int(*entry.node);
  if (nodes.count(number) != 0) return;
  NodeActivity activity;
  activity.active = true;
  activity.node = std::to_string(number);
  activity.doorUnmarked = true;
  activity.actionText = Text(entry.action);
  if (entry.loggedIn) {
    activity.userName = Text(entry.username);
    activity.userInfo = Text(entry.location);
  }
  if (activity.actionText.find_first_not_of(' ') == std::string::npos) {
    activity.actionText.clear();
    activity.statusLetter = entry.loggedIn ? 'B' : 'L';
  }
  nodes.emplace(number, std::move(activity));
}

std::string SecondsText(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 != 0) return std::to_string(limit.count()) + " ms";
  const auto seconds = limit.count() / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// The events of nlohmann-json's SAX interface; `depth` is the number of containers open when
// an event comes: 1 inside the answer's object, 2 in the list, 3 in a node's object.
class NodesReader {
 public:
  NodesReader(std::map<int, NodeActivity>& into, Clock::time_point end)
      : nodes(into), readBy(end) {}

  // The names are the SAX interface's.
  // NOLINTBEGIN(readability-identifier-naming)
  bool null() { return Scalar(); }
  bool boolean(bool value) {
    if (!Scalar()) return false;
    if (InEntry() && field == Field::authenticated) entry.loggedIn = value;
    return true;
  }
  bool number_integer(json::number_integer_t value) { return Number(value); }
  bool number_unsigned(json::number_unsigned_t value) {
    return value <= uint64_t(INT64_MAX) ? Number(int64_t(value)) : Scalar();
  }
  bool number_float(json::number_float_t, const json::string_t&) { return Scalar(); }
  bool string(json::string_t& value) {
    if (!Scalar()) return false;
    if (!InEntry()) return true;
    switch (field) {
      case Field::action: entry.action = std::move(value); break;
      case Field::username: entry.username = std::move(value); break;
      case Field::location: entry.location = std::move(value); break;
      default: break;
    }
    return true;
  }
  bool binary(json::binary_t&) { return Scalar(); }
  bool start_object(size_t) { return Start(true); }
  bool start_array(size_t) { return Start(false); }
  bool key(json::string_t& name) {
    if (!Event()) return false;
    if (depth == 1) dataNext = name == "data";
    if (InEntry()) field = FieldNamed(name);
    return true;
  }
  bool end_object() { return End(); }
  bool end_array() { return End(); }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) {
    if (breach.empty()) breach = "the answer is not JSON";
    return false;
  }
  // NOLINTEND(readability-identifier-naming)

  // Empty when the whole answer was read in time and held the list.
  std::string Problem(std::chrono::milliseconds limit) const {
    if (late || (breach.empty() && Clock::now() > readBy)) {
      return "the answer was not read within " + SecondsText(limit);
    }
    if (!breach.empty()) return breach;
    if (!listSeen) return "the answer holds no list of nodes";
    return {};
  }

 private:
  bool InEntry() const { return inEntry && depth == 3; }

  // Every event counts towards the next look at the clock.
  bool Event() {
    if (events++ % eventsPerClockLook == 0 && Clock::now() > readBy) {
      late = true;
      return false;
    }
    return true;
  }

  bool Scalar() {
    if (!Event()) return false;
    if (depth == 1 && dataNext) DropList();  // "data" that is no list
    if (InEntry()) ClearField();
    return true;
  }

  bool Number(int64_t value) {
    if (!Scalar()) return false;
    if (InEntry() && field == Field::node) entry.node = value;
    return true;
  }

  void ClearField() {
    switch (field) {
      case Field::node: entry.node.reset(); break;
      case Field::authenticated: entry.loggedIn = false; break;
      case Field::action: entry.action.clear(); break;
      case Field::username: entry.username.clear(); break;
      case Field::location: entry.location.clear(); break;
      case Field::other: break;
    }
  }

  // A later "data" takes the place of an earlier one, as in a parsed document.
  void DropList() {
    nodes.clear();
    listSeen = false;
  }

  bool Start(bool object) {
    if (!Event()) return false;
    if (depth == 1 && dataNext) {
      DropList();
      listSeen = inList = !object;
    } else if (depth == 2 && inList) {
      inEntry = object;
      entry = Entry{};
    } else if (InEntry()) {
      ClearField();
    }
    if (++depth > deepestNesting) {
      breach = "the answer is nested deeper than " + std::to_string(deepestNesting) + " levels";
      return false;
    }
    return true;
  }

  bool End() {
    if (!Event()) return false;
    --depth;
    if (depth == 2 && inEntry) {
      AddNode(entry, nodes);
      inEntry = false;
    } else if (depth == 1) {
      inList = false;
    }
    return true;
  }

  std::map<int, NodeActivity>& nodes;
  const Clock::time_point readBy;
  unsigned events = 0;
  bool late = false;
  std::string breach;  // the bound crossed, or the answer's fault
  int depth = 0;
  bool dataNext = false;  // the value next at depth 1 is the answer's "data"
  bool listSeen = false;
  bool inList = false;
  bool inEntry = false;
  Field field = Field::other;
  Entry entry;
};

std::string StatusProblem(const WebAnswer& answer) {
  std::string status = "HTTP " + std::to_string(answer.status);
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

std::string EnigmaNodesFromAnswer(const WebAnswer& answer, std::map<int, NodeActivity>& nodes,
                                  std::chrono::steady_clock::time_point asked,
                                  std::chrono::milliseconds limit) {
  nodes.clear();
  if (answer.status == 0) return answer.cause;
  if (answer.status != 200) return StatusProblem(answer);
  NodesReader reader(nodes, asked + limit);
  json::sax_parse(answer.body, &reader);
  std::string problem = reader.Problem(limit);
  if (!problem.empty()) nodes.clear();
  return problem;
}

}  // namespace quillon
