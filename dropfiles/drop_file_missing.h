#pragma once
// The end of the program for a drop file that is not there: "Could not find ( path )!" in light
// red on the local screen, exit code 0, nothing written back.

[[noreturn]] void DropFileMissing();
