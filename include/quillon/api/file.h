#pragma once
/// @file
/// A file on the machine's DOS drives, opened under DOS's sharing rules so that doors on
/// every node of a board can use it at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/api/result.h"

namespace quillon {

/// What an open may do with the file.
enum class Access {
  read,       ///< reading only
  write,      ///< writing only
  readWrite,  ///< both
};

/// What other opens of the file (on this node and every other) may do while this one holds
/// it. An open that meets a conflict is retried as the sharing-retry setting says.
enum class Sharing {
  denyNone,   ///< others may read and write
  denyRead,   ///< others may write only
  denyWrite,  ///< others may read only
  denyAll,    ///< nobody else may open it
};

/// An open DOS file: closed when the object goes (or at Close). Paths are DOS paths
/// (C:\\BBS\\ONELINER.DAT), mapped onto host folders by the door's --drive options.
class File {
 public:
  /// Opens an existing file.
  static Result<File> Open(std::string_view path, Access access, Sharing sharing);
  /// Opens the file, making it empty first when it is missing.
  static Result<File> OpenOrCreate(std::string_view path, Access access, Sharing sharing);

  /// A file that is not open.
  File() = default;
  /// Takes the other's handle; the other is left closed.
  File(File&& other) noexcept;
  /// Closes this file and takes the other's handle.
  File& operator=(File&& other) noexcept;
  /// A file has one owner.
  File(const File&) = delete;
  /// A file has one owner.
  File& operator=(const File&) = delete;
  /// Closes the file if it is open; an error closing it is lost (use Close to see it).
  ~File();

  /// True while the file is open.
  bool IsOpen() const { return open; }

  /// Up to `count` bytes from the current position; fewer at the end of the file.
  Result<std::string> Read(uint32_t count);
  /// Everything from the current position to the end.
  Result<std::string> ReadToEnd();
  /// The bytes at the current position. A full disk is an error.
  Result<void> Write(std::string_view bytes);
  /// The bytes at the end of the file, where they are written, whatever the position was.
  Result<void> Append(std::string_view bytes);
  /// Moves the position to `offset` bytes from the start; returns it.
  Result<uint32_t> SeekTo(uint32_t offset);
  /// The file's length in bytes.
  Result<uint32_t> Length();

  /// Locks `length` bytes from `offset` against every other open's lock of them and their
  /// writes; a conflict is retried as the sharing-retry setting says. Locking past the end
  /// of the file is allowed: a door locks the place where it is about to append.
  Result<void> Lock(uint32_t offset, uint32_t length);
  /// Releases exactly a range this file locked.
  Result<void> Unlock(uint32_t offset, uint32_t length);

  /// Closes the file; what it wrote is kept, or the error says why not.
  Result<void> Close();

 private:
  explicit File(uint16_t dosHandle, std::string dosPath);

  uint16_t handle = 0;
  bool open = false;
  std::string path;
};

}  // namespace quillon
