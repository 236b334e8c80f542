#pragma once
// WWIV's instance file (data/instance.dat) and its user names (names.lst beside it). WWIV
// takes a whole-file lock each time it opens them, so both are read whole under a shared one
// and let go before the table is printed.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/node_activity.h"

namespace quillon {

// One instance.dat record: node n's is record n (record 0 is unused); numbers little-endian.
struct WwivInstanceRecord {
  uint8_t number[2];
  uint8_t user[2];  // signed
  uint8_t flags[2];
  uint8_t loc[2];  // where on the board the node is
  uint8_t subloc[2];
  uint8_t lastUpdate[4];
  uint8_t modemSpeed[2];
  uint8_t instStarted[4];
  uint8_t extra[80];
};
static_assert(sizeof(WwivInstanceRecord) == 100);

// One names.lst entry.
struct WwivNameEntry {
  char name[31];  // upper case, NUL-padded
  uint8_t number[2];
};
static_assert(sizeof(WwivNameEntry) == 33);

struct WwivBoard {
  std::string instancePath;
  bool read = false;  // both files have been read
  std::vector<WwivInstanceRecord> instances;
  std::map<uint16_t, std::string> names;  // by user number
};

void OpenWwivBoard(WwivBoard& board, const std::string& instancePath);
// Node k's record. The first call reads both files; locked: instance.dat stayed locked
// beyond the sharing retries (a names.lst that does too gives rows without names).
NodeRead ReadWwivInstance(WwivBoard& board, int k, NodeActivity& activity);

}  // namespace quillon
