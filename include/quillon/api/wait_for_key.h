#pragma once
/// @file
/// Waiting for a key without spending the processor: the door sleeps until a key, a tick of
/// the clock or the time given runs out.
#include <chrono>
#include <optional>

namespace quillon {

/// A key from the caller's line or the sysop's keyboard, as it came: printable characters,
/// Enter ('\\r'), Backspace, ESC and the bytes of a key's escape sequence, one byte each.
struct Key {
  /// The byte (code page 437).
  char character = 0;
  /// Typed on the sysop's keyboard, not the caller's line.
  bool fromSysop = false;
};

/// Waits at most `timeout` for a key; nothing is shown. While it waits, the sysop's hot keys
/// are served (F10 chat, which the time-out does not cut short; F5 shell; F8 back to the BBS;
/// ...), the time limit is kept and a caller who hangs up ends the door, as at any prompt.
/// The keyboard time-out runs across the calls: a door that waits in a loop and sees no key
/// for that long ends as a prompt would. Returns a few timer ticks after `timeout` at most.
std::optional<Key> WaitForKey(std::chrono::milliseconds timeout);

}  // namespace quillon
