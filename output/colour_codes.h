#pragma once
// The "@" code language of printed texts and the ANSI colour sequences it turns into.
#include <string>

// Sends and shows a coded text: plain characters to both sides, colour codes changing the
// colours on both sides. Redraws the status line first and checks the carrier after.
void EmitCodedText(const std::string& text);

// A coded text as words for the sysop: each code in brackets, colours named ("[yellow on
// black]"), macros by name. `unclosed` tells of an "@" that no "@" closes.
std::string DescribeCodedText(const std::string& text, bool& unclosed);

// What a coded text shows, codes removed.
std::string VisibleText(const std::string& text);

// Sets the local colour, makes it current and yields the caller's sequence for it (empty for a
// caller without graphics). keepColours yields nothing and changes nothing.
std::string ColourSequence(int foreground, int background);

// Text that went to the caller as it stands: an escape sequence in it may have changed the
// caller's colours, so the next colour is sent whatever it is.
void CallerSawRawText(const std::string& text);

// ESC [ bright ; foreground ; background m
std::string AnsiColourSequence(int foreground, int background);

// PC colour 0-7 to its ANSI colour code 30-37; any other value unchanged.
int PcToAnsiColour(int colour);

// Leading and trailing blanks removed.
std::string Trim(const std::string& text);
