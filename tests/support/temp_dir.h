// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace scandroft::test {

class TTempDir {
 public:
  // Under the system's temporary folder a folder that cannot be made fails
  // the test; under a given parent (one that may be missing, such as
  // /dev/shm) the caller checks Ok().
  TTempDir();
  explicit TTempDir(const std::string& parent);
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  bool Ok() const { return !FPath.empty(); }
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }
  // Writes a file of the folder (as WriteFile does); its path.
  std::string Write(const std::string& name, const std::string& bytes) const;
  // The entries directly inside the folder.
  int Count() const;

 private:
  std::string FPath;
};

}  // namespace scandroft::test
