// A folder of a walk, held open while its files are read and replaced.
//
// Whatever the folder's path names meanwhile (a folder swapped for a link,
// renamed, removed), a name opened in the handle, or appended to HeldPath(),
// is resolved in the folder that was listed: a replace writes into the
// folder it read.
#pragma once

#include <memory>
#include <string>

namespace scandroft {

class TWalkFolder {
 public:
  ~TWalkFolder();
  TWalkFolder(const TWalkFolder&) = delete;
  TWalkFolder& operator=(const TWalkFolder&) = delete;

  // Opens path, links in it followed (the user named it); nullptr with
  // error set when it cannot.
  static std::shared_ptr<TWalkFolder> OpenPath(const std::string& path, int& error);
  // Opens the folder name of parent, never following a link there (ELOOP
  // or ENOTDIR when one stands there).
  static std::shared_ptr<TWalkFolder> OpenBelow(const TWalkFolder& parent, const std::string& name, int& error);

  int Handle() const { return FHandle; }
  // "/proc/self/fd/N/": a name appended to it is looked up in this folder.
  const std::string& HeldPath() const { return FHeldPath; }

 private:
  explicit TWalkFolder(int handle);
  int FHandle;
  std::string FHeldPath;
};

}  // namespace scandroft
