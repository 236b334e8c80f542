#include "dropfiles/drop_text_file.h"

#include "door/door_config.h"
#include "door/run_report.h"
#include "door/start_up.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/drop_file_missing.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"

namespace {

constexpr size_t longestItem = 255;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

float ReadDropLines(float (*takeLines)(DropTextFile&)) {
  BeginReader();
  DropTextFile file;
  if (!file.openInput(doorConfig.dropFilePath)) DropFileMissing();
  const float allowance = takeLines(file);
  file.close();
  return allowance;
}

bool DropTextFile::openInput(const std::string& dosPath) {
  path = dosPath;
  return OpenText(file, dosPath, TextMode::input, shareDenyNone) == dosOk;
}

bool DropTextFile::openForRereading(const std::string& dosPath) {
  endEndsDoor = false;
  return openInput(dosPath);
}

bool DropTextFile::create(const std::string& dosPath) {
  path = dosPath;
  return OpenText(file, dosPath, TextMode::replace, shareCompatibility) == dosOk;
}

uint16_t DropTextFile::close() { return CloseText(file); }

std::string DropTextFile::closeWritten() { return close() == dosOk ? "" : FailureCause(); }

std::string RereadCause() { return "it cannot be read again: " + FailureCause(); }

// False at the end of the file, where the line reads as empty.
bool DropTextFile::nextLineIfEnded() {
  if (!lineEnded) return true;
  column = 0;
  line.clear();
  if (!ReadTextLine(file, rawLine)) {
    if (endEndsDoor) {
      FailStartUp("Drop file ( " + path + " ) ends too early!",
                  "it ends after line " + std::to_string(lineNumber));
    }
    endReached = true;
    return false;
  }
  ++lineNumber;
  for (char c : rawLine) {
    if (c != '\0') line += c;
  }
  lineEnded = false;
  return true;
}

void DropTextFile::readItem(std::string& text) {
  nextLineIfEnded();
  while (column < line.size() && IsBlankOrTab(line[column])) ++column;

  size_t comma;
  if (column < line.size() && line[column] == '"') {
    const size_t closing = line.find('"', column + 1);
    const size_t end = closing == std::string::npos ? line.size() : closing;
    text = line.substr(column + 1, end - column - 1);
    comma = line.find(',', end);
  } else {
    comma = line.find(',', column);
    const size_t end = comma == std::string::npos ? line.size() : comma;
    text = line.substr(column, end - column);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (comma == std::string::npos) {
    lineEnded = true;
  } else {
    column = comma + 1;
  }
  if (text.size() > longestItem) text.resize(longestItem);
}

double DropTextFile::readNumberItem() {
  nextLineIfEnded();
  while (column < line.size() && IsBlankOrTab(line[column])) ++column;
  const size_t start = column;
  while (column < line.size() && line[column] != ',' && line[column] != ' ') ++column;
  const double value = NumberValue(std::string_view(line).substr(start, column - start));

  // Blanks up to a comma or the line end go with the item; other text starts the next one.
  size_t after = column;
  while (after < line.size() && line[after] == ' ') ++after;
  if (after == line.size()) {
    lineEnded = true;
  } else if (line[after] == ',') {
    column = after + 1;
  } else {
    column = after;
  }
  return value;
}

void DropTextFile::readItem(int16_t& number) { number = RoundToInt16(readNumberItem()); }

void DropTextFile::readItem(int32_t& number) { number = RoundToInt32(readNumberItem()); }

void DropTextFile::readItem(float& number) { number = float(readNumberItem()); }

void DropTextFile::readItem(double& number) { number = readNumberItem(); }

std::string DropTextFile::item() {
  std::string text;
  readItem(text);
  return text;
}

std::string DropTextFile::wholeLine() {
  std::string text;
  readLine(text);
  return text;
}

void DropTextFile::readLine(std::string& text) {
  nextLineIfEnded();
  text = line.substr(column, longestItem);
  lineEnded = true;
}

void DropTextFile::copyLine(std::string& text) {
  const bool wholeLine = lineEnded;
  nextLineIfEnded();
  text = wholeLine ? rawLine : line.substr(column);
  lineEnded = true;
}

bool DropTextFile::atEnd() { return lineEnded && TextAtEnd(file); }

void DropTextFile::writeLine(const std::string& text) { WriteText(file, text + "\r\n"); }

void DropTextFile::writeNumber(float number) { writeLine(NumberText(number) + " "); }

void DropTextFile::writeNumber(double number) { writeLine(NumberText(number) + " "); }
