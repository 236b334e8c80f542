#pragma once
/// @file
/// Errors as results: a call that can fail returns a Result, which holds its value or the
/// Error that kept it from one.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace quillon {

/// Why a call failed: DOS's error code and words a sysop can read.
class Error {
 public:
  /// An error with DOS's code (2 file not found, 5 access denied, 32 sharing violation, 33
  /// lock violation, ...) and the message that tells it.
  Error(uint16_t dosCode, std::string message) : code(dosCode), text(std::move(message)) {}

  /// DOS's error code.
  uint16_t DosCode() const { return code; }
  /// What went wrong, for the sysop: what was asked, and DOS's words for why not.
  const std::string& Message() const { return text; }
  /// Another open or lock held the file or the range, even after the sharing retries.
  bool IsSharingConflict() const { return code == 32 || code == 33; }
  /// The file or a folder of its path is not there.
  bool IsMissing() const { return code == 2 || code == 3; }

 private:
  uint16_t code;
  std::string text;
};

/// A value of type T, or the Error that kept the call from one.
template <typename T>
class [[nodiscard]] Result {
 public:
  /// A result holding a value.
  Result(T value) : held(std::move(value)) {}
  /// A result holding an error.
  Result(Error error) : held(std::move(error)) {}

  /// True when the call succeeded.
  bool HasValue() const { return held.index() == 0; }
  /// Same as HasValue.
  explicit operator bool() const { return HasValue(); }
  /// The value; only when HasValue.
  T& Value() & { return std::get<0>(held); }
  /// The value; only when HasValue.
  const T& Value() const& { return std::get<0>(held); }
  /// The value, moved out; only when HasValue.
  T TakeValue() { return std::move(std::get<0>(held)); }
  /// The error; only when not HasValue.
  const Error& GetError() const { return std::get<1>(held); }

 private:
  std::variant<T, Error> held;
};

/// The result of a call that has no value: success, or an Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  /// Success.
  Result() = default;
  /// A result holding an error.
  Result(Error error) : failure(std::move(error)), failed(true) {}

  /// True when the call succeeded.
  bool HasValue() const { return !failed; }
  /// Same as HasValue.
  explicit operator bool() const { return HasValue(); }
  /// The error; only when not HasValue.
  const Error& GetError() const { return failure; }

 private:
  Error failure{0, ""};
  bool failed = false;
};

}  // namespace quillon
