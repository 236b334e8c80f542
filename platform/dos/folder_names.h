#pragma once
// What a host folder held when it was last read: every name in one block of text, and a table
// of them by a hash of the name in upper case, so that a lookup ignoring case allocates
// nothing. A BBS folder may hold thousands of names, and the door opens a file in it per node.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

class FolderNames {
 public:
  void Add(std::string_view name);
  // After the last Add: a table at most half full, so that a miss ends soon.
  void Index();
  // `name` as written when the folder holds it, else of the names it matches ignoring case
  // the first in byte order; empty for none.
  std::string_view Find(std::string_view name) const;
  template <typename Visit>
  void ForEachName(const Visit& visit) const {
    for (const Entry& entry : entries)
      if (!entry.gone) visit(Name(entry));
  }

  // The DOS layer made or removed a name here itself.
  void Insert(std::string_view name);
  void Remove(std::string_view name);

 private:
  struct Entry {
    uint32_t start;
    uint32_t size;
    bool gone = false;  // removed since the folder was read
  };
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // 1 + the name's number; 0 for a free slot
  };

  std::string_view Name(const Entry& entry) const {
    return std::string_view(text).substr(entry.start, entry.size);
  }
  std::string_view Name(uint32_t k) const { return Name(entries[k]); }
  void Place(uint32_t k);

  std::string text;  // the names, one after another
  std::vector<Entry> entries;
  std::vector<Slot> slots;
};

}  // namespace quillon
