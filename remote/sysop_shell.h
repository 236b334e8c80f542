#pragma once
// The sysop's hot keys that leave the door's flow: a shell while the caller waits, and sending
// the caller back to the BBS.
#include <string>

namespace quillon {

// F5: the local screen saved to the image file, the port suspended, the command interpreter
// run on the sysop's terminal; then the port, the screen and the door as before.
void ShellToDos();

// F8: the caller is told and the door ends through ExitDoor.
[[noreturn]] void ReturnToBbs();

// The screen image file, in the current directory while the shell runs.
extern const std::string screenImageFile;

}  // namespace quillon
