/*
 * Judges names by their text alone, without a look at the files: extensions for the archive kind,
 * path segments for member names. MakeTempFileName is the one function here that touches the disk.
 */
#include "model/archive/archive_names.h"

#include "platform/files.h"

namespace scandroft {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

TArchiveKind GetArchiveKind(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return akNone;
  std::string ext(fileName.substr(dot));
  for (char& c : ext) c = LowerAscii(c);
  if (ext == ".docx") return akDocument;
  // The remaining extensions have four characters, dot included, so ext[3] below is their last
  // letter.
  if (ext.size() != 4) return akNone;
  if (ext == ".zip" || ext == ".ear" || ext == ".jar" || ext == ".war") return akZip;
  if (ext == ".xps") return akDocument;
  if (ext.compare(0, 3, ".od") == 0 && std::string_view("bcfgimpst").find(ext[3]) != std::string_view::npos)
    return akDocument;
  return akNone;
}

bool IsSafeMemberName(std::string_view name) {
  // One slash only: "a/b/" passes, while "a//" leaves "a/", whose last segment is empty.
  if (!name.empty() && name.back() == '/') name.remove_suffix(1);
  if (name.empty() || name.front() == '/') return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find('/', start);
    const std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string MakeTempFileName() { return CreateTempFile(GetTempPath(), "mxr"); }

}  // namespace scandroft
