// Path placeholders of a run: every %FILENAME%, %FOLDER2% ... that the
// action's texts use, each an object of its own that takes its value when a
// new file starts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pattern/engine/placeholder.h"
#include "pattern/syntax/path_extracter.h"

namespace scandroft {

class TPathExtracterPlaceholder : public TPatternPlaceholder {
 public:
  // name: the placeholder as written, "%" to "%", without its options.
  TPathExtracterPlaceholder(std::string name, std::unique_ptr<TPlaceholderOptions> options);
  const std::string Name;

 private:
  std::unique_ptr<TPlaceholderOptions> FOwnedOptions;
};

class TScandroftPathExtracter : public TPathExtracter {
 public:
  // Always a new object: two uses of one placeholder are two objects.
  TPathExtracterPlaceholder* AddPlaceholder(const std::string& name,
                                            std::unique_ptr<TPlaceholderOptions> options);
  bool Used() const { return !FPlaceholders.empty(); }
  const std::vector<std::unique_ptr<TPathExtracterPlaceholder>>& Placeholders() const {
    return FPlaceholders;
  }

  // The path of the file being processed; "::" (archive to member) reads
  // as "/".
  void SetFilePath(const std::string& fileName);
  // Every placeholder's value (or 8-bit value) for the current path, with
  // its options applied.
  void FillValues();
  void FillValuesAnsi();

 private:
  std::vector<std::unique_ptr<TPathExtracterPlaceholder>> FPlaceholders;
};

}  // namespace scandroft
