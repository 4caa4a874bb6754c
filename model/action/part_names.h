// The element names that differ between the parts of the "action" element:
// the third delimiter and the replacements are "replace..." in the main and
// extra-processing parts and "collect..." in sectioning. Internal to the
// action's reader and writer.
#pragma once

namespace scandroft::actionxml {

struct TPartNames {
  const char* ThirdDelimiter;
  const char* ReplaceText;
  const char* ReplaceBytes;
  // The type names of the replacements in reader messages.
  const char* ReplaceTextType;
  const char* ReplaceBytesType;
};

inline constexpr TPartNames kReplaceNames{"replacedelimiter", "replacetext", "replacebytes",
                                          "ReplaceText", "ReplaceBytes"};
inline constexpr TPartNames kCollectNames{"collectdelimiter", "collecttext", "collectbytes",
                                          "CollectText", "CollectBytes"};

}  // namespace scandroft::actionxml
