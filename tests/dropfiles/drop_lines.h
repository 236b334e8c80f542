#pragma once
// Drop files of text lines as the tests make them: lines by number, ended as a BBS ends them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dropfiles/caller_session.h"
#include "dropfiles/drop_text_file.h"

namespace quillon {

// Lines from 1; `overrides` replaces lines by number, past the end too (the gap is empty).
inline std::vector<std::string> WithLines(std::vector<std::string> lines,
                                          const std::map<int, std::string>& overrides) {
  for (const auto& [number, text] : overrides) {
    if (size_t(number) > lines.size()) lines.resize(size_t(number));
    lines[size_t(number) - 1] = text;
  }
  return lines;
}

// Every line ended with `end`; "mixed" ends odd lines with CR LF and even ones with LF.
inline std::string Joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i] + (end == "mixed" ? (i % 2 == 0 ? "\r\n" : "\n") : end);
  }
  return text;
}

// The connection a drop file gives: the layout's file with some lines replaced, and what the
// session holds after reading it.
struct ConnectionCase {
  const char* name;
  std::map<int, std::string> lines;
  int32_t baudRate;
  float comPort, dataBits, graphicsMode;
};

inline void ExpectConnection(const ConnectionCase& c) {
  EXPECT_EQ(callerSession.baudRate, c.baudRate);
  EXPECT_EQ(callerSession.comPort, c.comPort);
  EXPECT_EQ(callerSession.dataBits, c.dataBits);
  EXPECT_EQ(callerSession.graphicsMode, c.graphicsMode);
}

// The file C:\`name` (already made) read by a reader's line taker; the allowance it found.
inline float TakeLinesOf(const std::string& name, float (*takeLines)(DropTextFile&)) {
  DropTextFile file;
  EXPECT_TRUE(file.OpenInput("C:\\" + name));
  const float allowance = takeLines(file);
  file.Close();
  return allowance;
}

}  // namespace quillon
