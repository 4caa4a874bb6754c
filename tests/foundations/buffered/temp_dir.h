// A temporary folder for file tests, removed with everything in it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace scandroft::testing_support {

// mkdtemp replaces the six X in templ with a unique ending and creates the folder. If it fails the
// path stays empty, so check ok() first: operator/ would then build names directly under the root.
class TempDir {
 public:
  explicit TempDir(const char* parent = nullptr) {
    std::string base = parent ? parent : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string templ = base + "/scandroft-buffered-XXXXXX";
    path_ = ::mkdtemp(templ.data()) ? templ : std::string();
  }
  ~TempDir() {
    if (!path_.empty()) {
      // With an error_code, remove_all reports a failure there instead of throwing out of the
      // destructor.
      std::error_code ec;
      std::filesystem::remove_all(path_, ec);
    }
  }
  bool ok() const { return !path_.empty(); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // Counts the direct entries only; a subfolder is one entry, whatever it holds.
  int Count() const {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(path_)) (void)e, ++n;
    return n;
  }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// lstat does not follow links, so a link whose target is missing still counts as existing.
inline bool Exists(const std::string& name) {
  struct stat st;
  return ::lstat(name.c_str(), &st) == 0;
}

}  // namespace scandroft::testing_support
