#pragma once
/// @file
/// Showing a text file of the sysop's (a menu, a bulletin, a screen) page by page.
#include <string_view>

namespace quillon {

/// How ShowFile shows a file.
struct ShowFileOptions {
  /// An ANSI caller gets the file's graphics variant when there is one: the name with "G."
  /// added (MENUG. for MENU).
  bool graphicsVariant = true;
  /// The More prompt comes every 24 lines (see SetMorePromptText).
  bool pauseEachPage = true;
  /// The Press-any-key prompt comes after the file (see SetPressAnyKeyText).
  bool pressAnyKeyAfter = false;
};

/// Shows the text file at the DOS path `path` to the caller and the sysop, its codes and
/// macros carried out: the sysop's files may hold them, so never show a file another caller
/// wrote this way (read it with File and show it with PrintLiteral). A blank, Ctrl-K or Ctrl-X
/// from either side stops it after the current line. A file that is not there is told with the
/// framework's file-not-found text, in light red.
/// ShowFile(bulletinPath, {.pressAnyKeyAfter = true}).
void ShowFile(std::string_view path, const ShowFileOptions& options = {});

}  // namespace quillon
