#pragma once
// Whether a file can be opened for reading, without DOS's Abort, Retry, Fail question.
#include <string>

bool FileExists(const std::string& path);
