#include "app/panes/library_rules.h"

#include <filesystem>

#include "foundations/unicode/unicode_tables.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

WideString Folded(const std::string& text) { return WideLowerCase(Utf8ToWide(text)); }

int Sign(bool less) { return less ? -1 : 1; }

std::string Canonical(const std::string& name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::weakly_canonical(name, error);
  return error ? name : path.string();
}

}  // namespace

std::string TrimComments(const std::string& comments) {
  std::size_t begin = 0, end = comments.size();
  while (begin < end && static_cast<unsigned char>(comments[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(comments[end - 1]) <= ' ') --end;
  return comments.substr(begin, end - begin);
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

std::string LibraryDescription(const std::string& comments) {
  return FirstLine(TrimComments(comments));
}

int LibraryCompare(const TLibraryRow& a, const TLibraryRow& b, bool byDate, bool reverse) {
  int result = 0;
  if (!byDate) {
    const WideString fa = Folded(a.Caption), fb = Folded(b.Caption);
    if (fa != fb) result = Sign(fa < fb);
  }
  if (result == 0 && a.DateAdded != b.DateAdded) result = Sign(a.DateAdded < b.DateAdded);
  if (result == 0 && a.Index != b.Index) result = Sign(a.Index < b.Index);
  return reverse ? -result : result;
}

void LibraryColumnClick(int column, bool& byDate, bool& reverse) {
  const bool dateColumn = column == 1;
  if (byDate != dateColumn)
    byDate = dateColumn;
  else
    reverse = !reverse;
}

int LibraryFindDuplicate(const std::vector<std::string>& comments, const std::string& added) {
  const WideString wanted = Folded(TrimComments(added));
  for (int i = static_cast<int>(comments.size()) - 1; i >= 0; --i)
    if (Folded(TrimComments(comments[i])) == wanted) return i;
  return -1;
}

bool LibraryRowMatches(const TLibraryRow& row, const std::string& text) {
  const WideString wanted = Folded(text);
  if (wanted.empty()) return false;
  return Folded(row.Comments).find(wanted) != WideString::npos ||
         Folded(row.Description).find(wanted) != WideString::npos;
}

int LibrarySearch(const std::vector<TLibraryRow>& rows, int selected, const std::string& text,
                  bool forward) {
  const int count = static_cast<int>(rows.size());
  if (text.empty() || count == 0) return -1;
  if (selected < -1 || selected >= count) selected = -1;
  // The rows after the selected one, then from the other end up to it.
  for (int step = 1; step < count + (selected < 0 ? 1 : 0); ++step) {
    int row;
    if (selected < 0)
      row = forward ? step - 1 : count - step;
    else
      row = ((forward ? selected + step : selected - step) % count + count) % count;
    if (LibraryRowMatches(rows[row], text)) return row;
  }
  return -1;
}

bool LibrarySearchEnabled(int rowCount, int selected, const std::string& text, bool forward) {
  if (rowCount <= 0 || text.empty()) return false;
  return forward ? selected < rowCount - 1 : selected > 0;
}

std::string StandardLibraryFile(const std::string& programFolder) {
  const std::string folder = IncludeTrailingPathDelimiter(programFolder);
  for (const std::string& name :
       {folder + "Scandroft.mxl", folder + "../../share/scandroft/Scandroft.mxl"}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(name, error)) return Canonical(name);
  }
  return {};
}

bool IsStandardLibrary(const std::string& fileName, const std::string& programFolder) {
  const std::string standard = StandardLibraryFile(programFolder);
  return !standard.empty() && !fileName.empty() && Canonical(fileName) == standard;
}

}  // namespace scandroft
