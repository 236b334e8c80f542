#pragma once
// DOS sharing modes between open file descriptions, in this process and in every other that
// runs this DOS. Each open holds OFD read locks on sentinel bytes far past any real data: one
// byte per access it has (read, write) and one per access it denies others. Read locks never
// conflict with one another, so they only mark; a probe for a write lock on a byte finds
// whether another open description marked it. The locks of real data are untouched.
#include <cstdint>
#include <string>

namespace quillon {

struct SharingClaim {
  bool read = false;
  bool write = false;
  bool denyRead = false;
  bool denyWrite = false;
};

// The claim an open mode makes (access in bits 0-2, sharing in bits 4-6); false for an
// invalid access or sharing code. Compatibility mode shares as deny-none.
bool SharingFromMode(uint8_t mode, SharingClaim& claim);

// Marks the claim on `fd` unless another open of the file holds a conflicting one:
// dosOk, or dosSharingViolation with nothing marked.
uint16_t ClaimSharing(int fd, const SharingClaim& claim, const std::string& hostPath);

}  // namespace quillon
