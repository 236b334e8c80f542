#pragma once
// The PC colour numbers the framework's own messages and the node monitor use.

constexpr int black = 0;
constexpr int white = 7;
constexpr int lightGreen = 10;
constexpr int lightCyan = 11;
constexpr int lightRed = 12;
constexpr int yellow = 14;
