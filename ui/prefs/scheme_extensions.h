// Which installed colouring scheme colours which files: one binding per
// installed scheme, its file name and the extension text the user gave
// (wildcard masks such as "*.cpp;*.h"). Kept in section "Extensions" of the
// settings store, one key per scheme file. A binding's masks follow its
// text at once, so an edited text applies from the next lookup on.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scandroft {

class TCSCSList;
class TCustomIniFile;
class TFileMasks;

class TSchemeExtensions {
 public:
  TSchemeExtensions();
  ~TSchemeExtensions();
  TSchemeExtensions(const TSchemeExtensions&) = delete;
  TSchemeExtensions& operator=(const TSchemeExtensions&) = delete;

  int Count() const { return static_cast<int>(FBindings.size()); }
  // Out of range raises EListError.
  const std::string& FileName(int index) const;
  const std::string& Extensions(int index) const;
  // Takes text without surrounding blanks; empty binds no file name.
  void SetExtensions(int index, const std::string& text);

  // One binding per scheme, in the list's order, with texts from the
  // store's section "Extensions" (without settings or key: the scheme's
  // own extensions).
  void Bind(const TCSCSList& schemes, const TCustomIniFile* settings = nullptr);
  void Save(TCustomIniFile& settings) const;
  // The same bindings, with masks of their own.
  void Assign(const TSchemeExtensions& source);

  // The file name of the first binding whose masks match (path, name):
  // masks that hold "/" test the path, the others the name. Null for none.
  const std::string* Match(std::string_view path, std::string_view name) const;

 private:
  struct TBinding {
    std::string FileName;
    std::string Extensions;
    std::unique_ptr<TFileMasks> Masks;  // null: no extensions
  };
  void CheckIndex(int index) const;
  static void BuildMasks(TBinding& binding);

  std::vector<TBinding> FBindings;
};

}  // namespace scandroft
