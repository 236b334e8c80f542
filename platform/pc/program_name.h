#pragma once
// The name the program goes by in the machine's own texts: its messages on standard error
// ("NAME: ..."), --help and --version. "quillon" until the program or its argv[0] names it.
#include <string>

namespace quillon {

void SetProgramName(const std::string& name);
const std::string& ProgramName();
// True once SetProgramName was called.
bool ProgramNamed();
// What follows the program's name in a message line: "NAME: ".
std::string MessagePrefix();
// What --version says of the program before the framework's version ("Quillon Bulletins 1.0");
// empty until set, and then the program's name stands there.
void SetProgramTitle(const std::string& title);
const std::string& ProgramTitle();

}  // namespace quillon
