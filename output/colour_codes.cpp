/*
 * Walks a text marked up with "@" codes one code at a time: ReadCode classifies what stands at a
 * position and says where the next code starts, and the walkers loop on that to the end of the
 * text. EmitCodedText acts on each code for the local window and the caller, while the other
 * walkers turn the codes into words or drop them. The colours last known to be on the caller's
 * screen are kept in outputState, which lets ColourSequence leave out a sequence that would change
 * nothing. Code that alters the caller's colours another way has to mark them unknown, or a later
 * colour may be left out.
 */
#include "output/colour_codes.h"

#include <algorithm>

#include "dropfiles/caller_session.h"
#include "output/caller_port.h"
#include "output/macros.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "remote/remote_channel.h"
#include "remote/status_line.h"
#include "screen/control_bytes.h"

namespace quillon {

namespace {

constexpr char codeStart = '@';
const std::string blinkCode = "@Xb";
const std::string inverseCode = "@Xi";
const std::string normalCode = "@Xn";
const std::string colourCode = "@X";
const std::string escapeCode = "@@";
constexpr size_t attributeCodeLength = 3;
constexpr size_t colourCodeLength = 4;

const std::string blinkSequence = "\x1b[5m";
const std::string reverseSequence = "\x1b[7m";
const std::string resetSequence = "\x1b[0m";

constexpr int blinkingBackground = 8;  // backgrounds 8-15 are 0-7 with the blink bit
constexpr int brightColours = 8;
constexpr int ansiBackgroundOffset = 10;
constexpr float noGraphics = 0;

enum class CodeKind { plain, blink, inverse, normal, colour, nothing, token, unterminated };

struct Code {
  CodeKind kind = CodeKind::plain;
  size_t next = 0;     // where the walk goes on
  int foreground = 0;  // of a colour code
  int background = 0;
};

// A text that ends inside the code compares unequal. `at` must not lie past the end of the text,
// or compare throws; the walkers' loop condition sees to that.
bool StartsAt(std::string_view text, size_t at, std::string_view code) {
  return text.compare(at, code.size(), code) == 0;
}

// A missing or non-hexadecimal digit counts as 0.
int HexDigitAt(std::string_view text, size_t at) {
  // Reached when the text ends inside a colour code: "@X4" at the very end reads as background 4,
  // foreground 0.
  if (at >= text.size()) return 0;
  char c = text[at];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// The code that starts at `at`; a plain code is the whole run of characters up to the next "@".
// The attribute codes come before the colour code, so "@Xb" is never background b.
Code ReadCode(std::string_view text, size_t at) {
  Code code;
  if (text[at] != codeStart) {
    code.next = std::min(text.find(codeStart, at), text.size());
  } else if (StartsAt(text, at, blinkCode)) {
    code = {CodeKind::blink, at + attributeCodeLength};
  } else if (StartsAt(text, at, inverseCode)) {
    code = {CodeKind::inverse, at + attributeCodeLength};
  } else if (StartsAt(text, at, normalCode)) {
    code = {CodeKind::normal, at + attributeCodeLength};
  } else if (StartsAt(text, at, colourCode)) {
    // The background digit comes first: "@X1E" is foreground 14 on background 1. For a code cut
    // short `next` lies past the end of the text, which the walkers' `at < text.size()` takes as
    // the end.
    code = {CodeKind::colour, at + colourCodeLength, HexDigitAt(text, at + 3),
            HexDigitAt(text, at + 2)};
  } else if (StartsAt(text, at, escapeCode)) {
    code = {CodeKind::nothing, at + escapeCode.size()};
  } else {
    // Two "@" signs pair up whatever is between them: in "me@host or you@host" the token is "@host
    // or you@", which names no macro and so shows nothing.
    size_t close = text.find(codeStart, at + 1);
    if (close == std::string_view::npos) code = {CodeKind::unterminated, at + 2};
    else code = {CodeKind::token, close + 1};
  }
  return code;
}

// What an "@" that starts no colour code shows: a macro's expansion, or nothing for an "@" with
// no closing "@" (it hides the character after it too).
std::string TokenText(std::string_view text, size_t at, const Code& code) {
  if (code.kind == CodeKind::unterminated) return {};
  // A value (the caller's name, a drop-file field) is shown as it stands, never obeyed.
  return MacroValueText(ExpandMacro(text.substr(at, code.next - at)));
}

bool Blinks(int foreground, int background) {
  return foreground >= blinkingColours || background >= blinkingBackground;
}

// With both colours unknown, ColourSequence finds no match and sends the next colour in full.
void ForgetCallerColours() {
  outputState.callerForeground = unknownColour;
  outputState.callerBackground = unknownColour;
}

// For graphics callers only: makes the caller's screen show what the local window now shows.
void SendAttributeSequence(const std::string& sequence, bool blinkOrReverse) {
  // Nothing was sent to such a caller, so the record of the caller's screen stays as it is.
  if (callerSession.graphicsMode == noGraphics) return;
  SendToCaller(sequence);
  outputState.callerBlinkOrReverse = blinkOrReverse;
  ForgetCallerColours();
}

}  // namespace

std::string DescribeCodedText(const std::string& text, bool& unclosed) {
  static constexpr const char* colourNames[] = {
      "black",     "blue",          "green",  "cyan",        "red",         "magenta",
      "brown",     "white",         "grey",   "light blue",  "light green", "light cyan",
      "light red", "light magenta", "yellow", "bright white"};
  unclosed = false;
  std::string words;
  for (size_t at = 0; at < text.size();) {
    const Code code = ReadCode(text, at);
    switch (code.kind) {
      case CodeKind::plain: words += text.substr(at, code.next - at); break;
      case CodeKind::blink: words += "[blinking]"; break;
      case CodeKind::inverse: words += "[inverse]"; break;
      case CodeKind::normal: words += "[normal]"; break;
      case CodeKind::nothing: break;
      case CodeKind::colour:
        // HexDigitAt gives 0 to 15 only, so both lookups stay within the sixteen names. "@X1EHi"
        // becomes "[yellow on blue]Hi".
        words += std::string("[") + colourNames[code.foreground] + " on " +
                 colourNames[code.background] + "]";
        break;
      case CodeKind::token: {
        const std::string token = text.substr(at, code.next - at);
        // IsMacro only looks the token up; expanding it here could ring the bell or stop at a
        // prompt.
        words += IsMacro(token) ? "[" + token + "]" : "[" + token + ": no macro, shows nothing]";
        break;
      }
      case CodeKind::unterminated:
        unclosed = true;
        words += "[an @ without its closing @: it and the next character show nothing]";
        break;
    }
    at = code.next;
  }
  return words;
}

void EmitCodedText(std::string_view text) {
  DrawStatusLine();
  for (size_t at = 0; at < text.size();) {
    Code code = ReadCode(text, at);
    // Read afresh for each code, since a colour code earlier in the same text may have changed
    // them.
    int foreground = outputState.currentForeground;
    int background = outputState.currentBackground;
    switch (code.kind) {
      case CodeKind::plain: {
        const std::string_view run(text.data() + at, code.next - at);
        if (!LocalSession()) {
          for (char c : run) WritePortCharacter(c);
          CallerSawRawText(run);
        }
        LocalWrite(run, false);
        break;
      }
      case CodeKind::blink:
        // The current colours in outputState stay without the blink, so that "@Xn" can bring them
        // back.
        SetLocalColour(foreground + blinkingColours, background);
        SendAttributeSequence(blinkSequence, true);
        break;
      case CodeKind::inverse:
        SetLocalColour(background, foreground);
        SendAttributeSequence(reverseSequence, true);
        break;
      case CodeKind::normal:
        SetLocalColour(foreground, background);
        // The reset clears blink and reverse but also the colours, so the current ones follow in
        // the same string.
        SendAttributeSequence(resetSequence + AnsiColourSequence(foreground, background),
                              Blinks(foreground, background));
        // SendAttributeSequence has just marked the colours unknown; here they are known again,
        // but only for a caller who was sent them.
        if (callerSession.graphicsMode != noGraphics) {
          outputState.callerForeground = foreground;
          outputState.callerBackground = background;
        }
        break;
      // ColourSequence has already coloured the local window; what it returns is the caller's
      // part, empty when there is nothing to send.
      case CodeKind::colour: SendToCaller(ColourSequence(code.foreground, code.background)); break;
      case CodeKind::nothing: break;
      case CodeKind::token:
      case CodeKind::unterminated: {
        // Expanded once and then shown on both sides, because some macros act when expanded.
        std::string shown = TokenText(text, at, code);
        SendToCaller(shown);
        LocalWrite(shown, false);
        break;
      }
    }
    at = code.next;
  }
  // The plain characters went round the remote channel's checks, so the carrier is tested once
  // after the whole text.
  if (!LocalSession() && CarrierPresent() == 0) HandleCarrierLoss();
}

std::string VisibleText(const std::string& text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    Code code = ReadCode(text, at);
    switch (code.kind) {
      case CodeKind::plain: shown.append(text, at, code.next - at); break;
      case CodeKind::token:
      case CodeKind::unterminated: shown += TokenText(text, at, code); break;
      default: break;
    }
    at = code.next;
  }
  return shown;
}

// Unlike VisibleText it expands no macro, so none acts here: "Hi @USER@!" gives "Hi !".
std::string UncodedText(const std::string& text) {
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const Code code = ReadCode(text, at);
    if (code.kind == CodeKind::plain) shown.append(text, at, code.next - at);
    at = code.next;
  }
  return shown;
}

// Changes the local window and the current colours even when it returns an empty string; the
// caller must be sent the result, as the colours are recorded here as already on that screen.
std::string ColourSequence(int foreground, int background) {
  if (foreground == keepColours) return "";
  SetLocalColour(foreground, background);
  outputState.currentForeground = foreground;
  outputState.currentBackground = background;
  const bool callerHasThem =
      outputState.callerForeground == foreground && outputState.callerBackground == background;
  if (callerSession.graphicsMode == noGraphics || callerHasThem) return "";
  std::string sequence = AnsiColourSequence(foreground, background);
  bool bright = foreground % blinkingColours >= brightColours;
  // A sequence for a dark colour starts with 0, which itself clears blink and reverse; one for a
  // bright colour starts with 1, which does not. Light red on black after a blink is therefore
  // sent as ESC[0m ESC[1;31;40m.
  if (bright && outputState.callerBlinkOrReverse) sequence.insert(0, resetSequence);
  outputState.callerBlinkOrReverse = Blinks(foreground, background);
  outputState.callerForeground = foreground;
  outputState.callerBackground = background;
  return sequence;
}

void CallerSawRawText(std::string_view text) {
  if (text.find(char(escape)) != std::string_view::npos) ForgetCallerColours();
}

std::string AnsiColourSequence(int foreground, int background) {
  // Decided before the blink parts are taken off the two numbers below. Yellow (14) on blue (1)
  // gives ESC[1;33;44m; on background 9 it gives the same with ";5" before the "m".
  bool blink = Blinks(foreground, background);
  if (foreground >= blinkingColours) foreground -= blinkingColours;
  if (background >= blinkingBackground) background -= blinkingBackground;
  int bright = 0;
  if (foreground >= brightColours) {
    foreground -= brightColours;
    bright = 1;
  }
  int f = PcToAnsiColour(foreground);
  int g = PcToAnsiColour(background) + ansiBackgroundOffset;
  std::string sequence =
      "\x1b[" + std::to_string(bright) + ";" + std::to_string(f) + ";" + std::to_string(g);
  if (blink) sequence += ";5";
  return sequence + "m";
}

int PcToAnsiColour(int colour) {
  // The PC numbers blue 1 and red 4, ANSI the other way round, so a plain addition of 30 would
  // swap them.
  constexpr int ansiCodes[brightColours] = {30, 34, 32, 36, 31, 35, 33, 37};
  if (colour < 0 || colour >= brightColours) return colour;
  return ansiCodes[colour];
}

// Takes off spaces only; tabs and line ends stay. Once a first non-space is found there is also a
// last one, so the length cannot wrap.
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace quillon
