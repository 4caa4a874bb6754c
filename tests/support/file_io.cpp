/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged, and tests for paths.
 */
#include "tests/support/file_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace scandroft::test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk shows up in the check below.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool PathExists(const std::string& path) {
  struct stat st;
  // lstat examines a link itself, not its target.
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace scandroft::test
