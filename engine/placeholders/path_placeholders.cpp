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
  std::string path = fileName;
  for (std::size_t p = path.find("::"); p != std::string::npos; p = path.find("::", p + 1))
    path.replace(p, 2, "/");
  SetPath(path);
}

void TScandroftPathExtracter::FillValues() {
  for (auto& p : FPlaceholders) p->SetValue(Utf8ToWide(ExpandPlaceholders(p->Name)));
}

void TScandroftPathExtracter::FillValuesAnsi() {
  for (auto& p : FPlaceholders) p->SetValueAnsi(ExpandPlaceholders(p->Name));
}

}  // namespace scandroft
