#pragma once
// A text file shown to the caller line by line, its codes and macros in effect.
#include <string>

// With `graphicsVariant` 1 an ANSI caller gets the file's graphics variant (NEWS: NEWSG.) when
// there is one. With `pause` 1 the More prompt comes every 24 lines; with `pressAtEnd` 1 the
// Press-any-key prompt follows. A blank, Ctrl-K or Ctrl-X from either side stops the display
// after the current line.
void DisplayFile(const std::string& name, int graphicsVariant, int pause, int pressAtEnd);
