/*
 * Gives each use of a path placeholder an object of its own and, once SetFilePath has set the
 * current path, fills them all with values as wide text or as bytes.
 */
#include "engine/placeholders/path_placeholders.h"

#include "platform/strings.h"

namespace scandroft {

TPathExtracterPlaceholder::TPathExtracterPlaceholder(std::string name,
                                                     std::unique_ptr<TPlaceholderOptions> options)
    : Name(std::move(name)), FOwnedOptions(std::move(options)) {
  FOptions = FOwnedOptions.get();
}

TPathExtracterPlaceholder* TScandroftPathExtracter::AddPlaceholder(
    const std::string& name, std::unique_ptr<TPlaceholderOptions> options) {
  FPlaceholders.push_back(std::make_unique<TPathExtracterPlaceholder>(name, std::move(options)));
  return FPlaceholders.back().get();
}

void TScandroftPathExtracter::SetFilePath(const std::string& fileName) {
  std::string path;
  path.reserve(fileName.size());
  for (std::size_t i = 0; i < fileName.size(); ++i) {
    // Only a double colon marks an archive member: a.zip::b.txt becomes a.zip/b.txt, while the
    // single colon of a drive letter stays.
    const bool archive = fileName[i] == ':' && i + 1 < fileName.size() && fileName[i + 1] == ':';
    path += archive ? '/' : fileName[i];
    // Skips the second colon of the pair.
    i += archive;
  }
  SetPath(path);
}

void TScandroftPathExtracter::FillValues() {
  for (auto& p : FPlaceholders) p->SetValue(Utf8ToWide(ExpandPlaceholders(p->Name)));
}

void TScandroftPathExtracter::FillValuesAnsi() {
  for (auto& p : FPlaceholders) p->SetValueAnsi(ExpandPlaceholders(p->Name));
}

}  // namespace scandroft
