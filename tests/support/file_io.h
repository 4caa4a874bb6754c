// Whole files as byte strings.
#pragma once

#include <string>

namespace scandroft::test {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Creates or truncates the file and writes the bytes; a failure fails the
// test, since what it set up is then missing.
void WriteFile(const std::string& path, const std::string& bytes);
// True for anything at the path, a dangling symbolic link included.
bool PathExists(const std::string& path);

}  // namespace scandroft::test
