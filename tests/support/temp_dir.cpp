/*
 * Makes a uniquely named folder and deletes it with its contents on destruction. An empty FPath
 * marks a folder that could not be made, and the destructor then does nothing.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "tests/support/file_io.h"

namespace scandroft::test {

namespace {

std::string MakeFolder(const std::string& parent) {
  // mkdtemp replaces the six X's in place.
  std::string pattern = parent + "/scandroft-test-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace

TTempDir::TTempDir() : FPath(MakeFolder(std::filesystem::temp_directory_path().string())) {
  if (FPath.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

// Unlike in the default constructor, a failure here is not reported; it only leaves FPath empty.
TTempDir::TTempDir(const std::string& parent) : FPath(MakeFolder(parent)) {}

TTempDir::~TTempDir() {
  if (FPath.empty()) return;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Folders a test made read-only become writable again, so that they can go.
  for (auto it = fs::recursive_directory_iterator(FPath, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Links are left out because changing permissions follows them and could alter a folder
    // outside.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The iterator does not visit the top folder itself.
  fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(FPath, ec);
}

std::string TTempDir::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = *this / name;
  WriteFile(path, bytes);
  return path;
}

int TTempDir::Count() const {
  int count = 0;
  // Direct entries only: a subfolder counts as one, whatever it holds.
  for (const auto& entry : std::filesystem::directory_iterator(FPath)) (void)entry, ++count;
  return count;
}

}  // namespace scandroft::test
