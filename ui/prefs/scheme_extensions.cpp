/*
 * Keeps a list that ties file name masks to colouring schemes and looks up the scheme for a file.
 * Bind fills the list from the installed schemes and the store, SetExtensions edits one entry, and
 * Save writes the texts back. The text is what is stored and copied; the masks are derived from it
 * by BuildMasks, which must follow each change of text because Match looks only at the masks.
 */
#include "ui/prefs/scheme_extensions.h"

#include "editor_controls/schemes/cscs_list.h"
#include "pattern/syntax/file_masks.h"
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

constexpr char kSection[] = "Extensions";

std::string WithoutBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A text of blanks alone must stop here, since substr throws for a start of npos. In "  *.h "
  // the first index is 2 and the last 4, so three characters are kept.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TSchemeExtensions::TSchemeExtensions() = default;
// Defined here, where TFileMasks is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
TSchemeExtensions::~TSchemeExtensions() = default;

void TSchemeExtensions::CheckIndex(int index) const {
  // Both bounds are tested on the signed index; callers cast it to size_t only afterwards, when a
  // negative value can no longer occur.
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (%d)", {index});
}

const std::string& TSchemeExtensions::FileName(int index) const {
  CheckIndex(index);
  return FBindings[std::size_t(index)].FileName;
}

const std::string& TSchemeExtensions::Extensions(int index) const {
  CheckIndex(index);
  return FBindings[std::size_t(index)].Extensions;
}

void TSchemeExtensions::BuildMasks(TBinding& binding) {
  // Dropped before the test for empty text, so that clearing the extensions also removes the old
  // masks.
  binding.Masks.reset();
  // An empty text would read as "*.*".
  if (binding.Extensions.empty()) return;
  binding.Masks = std::make_unique<TFileMasks>(
      Utf8ToWide(binding.Extensions), TMaskListOptions{.AllowEmpty = false, .RegexMode = false});
}

void TSchemeExtensions::SetExtensions(int index, const std::string& text) {
  CheckIndex(index);
  TBinding& binding = FBindings[std::size_t(index)];
  binding.Extensions = WithoutBlanks(text);
  BuildMasks(binding);
}

void TSchemeExtensions::Bind(const TCSCSList& schemes, const TCustomIniFile* settings) {
  // Replaces the whole list, so edits made with SetExtensions are lost unless they were saved
  // first.
  FBindings.clear();
  FBindings.reserve(std::size_t(schemes.GetCount()));
  for (int i = 0; i < schemes.GetCount(); ++i) {
    TBinding binding;
    binding.FileName = schemes.GetFileName(i);
    const std::string& own = schemes.GetExtensions(i);
    binding.Extensions =
        WithoutBlanks(settings ? settings->ReadString(kSection, binding.FileName, own) : own);
    BuildMasks(binding);
    FBindings.push_back(std::move(binding));
  }
}

// Writes a key for each binding and removes none, so entries for schemes no longer in the list
// stay in the store.
void TSchemeExtensions::Save(TCustomIniFile& settings) const {
  for (const TBinding& binding : FBindings)
    settings.WriteString(kSection, binding.FileName, binding.Extensions);
}

void TSchemeExtensions::Assign(const TSchemeExtensions& source) {
  // Without this test, assigning an object to itself would clear the very list it is about to
  // copy.
  if (&source == this) return;
  FBindings.clear();
  for (const TBinding& from : source.FBindings) {
    TBinding binding;
    binding.FileName = from.FileName;
    binding.Extensions = from.Extensions;
    BuildMasks(binding);
    FBindings.push_back(std::move(binding));
  }
}

// The order of the list decides when several schemes match. The pointer refers into FBindings, so
// it must not be used after Bind or Assign has replaced the list.
const std::string* TSchemeExtensions::Match(std::string_view path, std::string_view name) const {
  for (const TBinding& binding : FBindings)
    if (binding.Masks && binding.Masks->Matches(path, name)) return &binding.FileName;
  return nullptr;
}

}  // namespace scandroft
