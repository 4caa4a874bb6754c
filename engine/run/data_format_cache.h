// The encoding definitions' choice per file name, looked up once per
// extension where the definitions allow it. Matching a name against every
// definition's masks costs far more than reading a small file.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/prefs/prefs.h"

namespace scandroft {

class TDataFormatCache {
 public:
  // The definitions are read now; prefs must outlive the cache and keep
  // its definitions while it is used.
  explicit TDataFormatCache(const TScandroftPrefs& prefs);

  // What prefs.GetDataFormat(fileName) gives.
  TDataFormatChoice Get(std::string_view fileName);

  // True when every mask of every definition has the form "*.ext" (ext
  // without wildcards, dots or slashes): a name's choice then depends on
  // the text after its last dot alone.
  bool ByExtension() const { return FByExtension; }

 private:
  const TScandroftPrefs& FPrefs;
  bool FByExtension = false;
  std::unordered_map<std::string, TDataFormatChoice> FChoices;
};

}  // namespace scandroft
