/*
 * Extracts archive members to disk on demand and remembers each copy under its "archive::member"
 * key. ExtractPath splits a combined path and passes the parts to Extract, which creates the
 * private folder on first use and a numbered subfolder for each attempt. The destructor removes
 * the whole tree, so returned paths are good only while the object lives.
 */
#include "app/panes/archived_copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/types/enums.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// A member path that would name something outside its folder.
bool UnsafeMember(const std::string& member) {
  if (member.empty() || member.front() == '/' || member.back() == '/') return true;
  std::size_t start = 0;
  while (start <= member.size()) {
    std::size_t end = member.find('/', start);
    if (end == std::string::npos) end = member.size();
    // Whole path parts are compared, so "a/../b" is refused while "a..b" passes.
    if (member.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

TArchivedCopies::~TArchivedCopies() {
  // Without a folder there is nothing to delete. The error_code overload reports a failed removal
  // instead of throwing it out of the destructor.
  if (FFolder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(FFolder, ignored);
}

std::string TArchivedCopies::ExtractPath(const std::string& path) {
  const int split = SplitArchivePath(path);
  if (split <= 0) return path;
  // split is the offset of the second colon: in "a.zip::b" it is 6, giving "a.zip" and "b".
  return Extract(path.substr(0, split - 1), path.substr(split + 1));
}

std::string TArchivedCopies::Extract(const std::string& archive, const std::string& member) {
  const std::string key = archive + "::" + member;
  if (auto found = FCopies.find(key); found != FCopies.end()) return found->second;
  if (UnsafeMember(member)) return {};
  if (FFolder.empty()) {
    std::string pattern = GetTempPath();
    if (!pattern.empty() && pattern.back() != '/') pattern += '/';
    pattern += "scandroft-open-XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};  // mkdtemp makes it 0700
    FFolder = pattern;
  }
  // The number keeps equal file names apart: "a/x.txt" and "b/x.txt" become "1/x.txt" and
  // "2/x.txt".
  const std::string folder = FFolder + "/" + std::to_string(++FNext);
  if (::mkdir(folder.c_str(), 0700) != 0) return {};
  const std::string copy = folder + "/" + ExtractFileName(member);
  TArchiveList& list = ArchiveList();
  bool done = false;
  try {
    TListedVCLZip* zip = list.OpenArchive(archive, false);
    if (zip) {
      // The inner try lets ReleaseArchive run even when creating the file or unzipping throws.
      try {
        TFileStream file(copy, fmCreate, 0600);
        done = zip->UnZipToStream(file, member) == 1;
      } catch (...) {
        done = false;
      }
      list.ReleaseArchive(zip, false);
    }
  } catch (...) {
    done = false;
  }
  if (!done) {
    ::unlink(copy.c_str());
    ::rmdir(folder.c_str());
    return {};
  }
  FCopies.emplace(key, copy);
  return copy;
}

}  // namespace scandroft
