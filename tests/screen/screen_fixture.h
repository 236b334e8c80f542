/*
 * Gives the window tests a common start and short helpers that hide the status argument of each
 * window operation. A test defines a window, drives it through the helpers and then reads the
 * outcome from video memory or from the two cursors. The helpers for cells always use page 0, so a
 * test of another page has to read video memory itself.
 */
#pragma once
// A machine fresh from power-on with both window records in their start state. Rows and
// columns in the helpers are 1-based, as the window operations take them.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/pc/board.h"
#include "platform/pc/video_memory.h"
#include "screen/text_window.h"

namespace quillon {

using Position = std::pair<int, int>;  // row, column

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ResetScreenWindows();
  }

  static void Define(int16_t handle, int top, int left, int bottom, int right) {
    int16_t status = 1;
    DefineWindow(handle, 0, int16_t(top), int16_t(left), int16_t(bottom), int16_t(right), status);
    ASSERT_EQ(status, WindowDone);
  }

  static void Write(int16_t handle, const std::string& text) {
    int16_t status = 1;
    WriteWindowText(handle, text, status);
    ASSERT_EQ(status, WindowDone);
  }

  static void MoveTo(int16_t handle, Position position) {
    int16_t status = 1;
    SetWindowCursor(handle, int16_t(position.first), int16_t(position.second), status);
    ASSERT_EQ(status, WindowDone);
  }

  static void UseAttribute(int16_t handle, uint8_t attribute) {
    int16_t status = 1;
    SetWindowAttribute(handle, attribute, status);
    ASSERT_EQ(status, WindowDone);
  }

  static Position Cursor(int16_t handle) {
    int16_t row = 0, column = 0, status = 1;
    GetWindowCursor(handle, row, column, status);
    // An ASSERT can only be used in a function that returns nothing, so this one uses EXPECT and
    // still returns a position.
    EXPECT_EQ(status, WindowDone);
    return {row, column};
  }

  // The hardware cursor counts from 0; adding 1 makes it comparable with Cursor.
  static Position HardwareCursor() {
    int row = 0, column = 0;
    GetHardwareCursor(0, row, column);
    return {row + 1, column + 1};
  }

  static VideoCell Cell(int row, int column) { return ReadVideoCell(0, row - 1, column - 1); }

  static std::string ScreenText(int row, int fromColumn, int toColumn) {
    std::string text;
    for (int column = fromColumn; column <= toColumn; ++column)
      text += char(Cell(row, column).character);
    return text;
  }

  // Writes straight to video memory, so it needs no defined window and can mark cells outside one.
  static void Fill(int top, int left, int bottom, int right, char character) {
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column)
        WriteVideoCell(0, row - 1, column - 1, {uint8_t(character), 0x07});
  }
};

}  // namespace quillon
