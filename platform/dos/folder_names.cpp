#include "platform/dos/folder_names.h"

#include <cstring>

#include "platform/dos/path_resolver.h"

namespace quillon {

namespace {

// A hash of the name with the case bit of every byte cleared, so that names differing only in
// case meet (and a few others with them, which the comparison then tells apart); eight bytes
// at a time, as every lookup and every name listed takes one.
uint32_t UpperHash(std::string_view name) {
  constexpr uint64_t caseBits = ~0x2020202020202020ull;
  constexpr uint64_t mix = 0x9E3779B97F4A7C15ull;
  uint64_t hash = name.size();
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= name.size(); at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, name.data() + at, sizeof word);
    hash = (hash ^ (word & caseBits)) * mix;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  if (at < name.size()) std::memcpy(&tail, name.data() + at, name.size() - at);
  hash = (hash ^ (tail & caseBits)) * mix;
  return uint32_t(hash ^ (hash >> 32));
}

}  // namespace

void FolderNames::Add(std::string_view name) {
  entries.push_back(Entry{uint32_t(text.size()), uint32_t(name.size())});
  text.append(name);
}

void FolderNames::Index() {
  size_t size = 16;
  while (size < 2 * entries.size()) size *= 2;
  slots.assign(size, Slot{});
  for (uint32_t k = 0; k < entries.size(); ++k) Place(k);
}

std::string_view FolderNames::Find(std::string_view name) const {
  if (slots.empty()) return {};
  const uint32_t hash = UpperHash(name);
  std::string_view best;
  for (size_t at = hash & (slots.size() - 1); slots[at].entry != 0;
       at = (at + 1) & (slots.size() - 1)) {
    if (slots[at].hash != hash || entries[slots[at].entry - 1].gone) continue;
    const std::string_view candidate = Name(slots[at].entry - 1);
    if (candidate == name) return candidate;
    if (!SameDosName(candidate, name)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  return best;
}

void FolderNames::Insert(std::string_view name) {
  if (Find(name) == name) return;
  Add(name);
  if (2 * entries.size() > slots.size()) {
    Index();
  } else {
    Place(uint32_t(entries.size() - 1));
  }
}

void FolderNames::Remove(std::string_view name) {
  for (Entry& entry : entries) {
    if (!entry.gone && Name(entry) == name) entry.gone = true;
  }
}

void FolderNames::Place(uint32_t k) {
  const uint32_t hash = UpperHash(Name(k));
  size_t at = hash & (slots.size() - 1);
  while (slots[at].entry != 0) at = (at + 1) & (slots.size() - 1);
  slots[at] = Slot{hash, k + 1};
}

}  // namespace quillon
