// Comparing file names.
//
// Names on disk compare exactly: two names that differ only in case are two
// files. Lists shown to the user sort ignoring case (the simple lower-case
// mapping of the Unicode tables, over the UTF-16 form of the UTF-8 name),
// with a byte-wise tie-break, so the order is total and "a.txt" and "A.txt"
// stay two neighbours.
#pragma once

#include <string_view>

namespace scandroft {

// <0, 0 or >0 ignoring case only; 0 for "a.txt" and "A.TXT".
int CompareFileNamesIgnoringCase(std::string_view a, std::string_view b);

// The total display order: ignoring case first, then byte for byte. 0 only
// for equal bytes.
int CompareFileNames(std::string_view a, std::string_view b);

inline bool SameFileNameIgnoringCase(std::string_view a, std::string_view b) {
  return CompareFileNamesIgnoringCase(a, b) == 0;
}

// Strict weak ordering for sorting by CompareFileNames.
struct TFileNameLess {
  bool operator()(std::string_view a, std::string_view b) const {
    return CompareFileNames(a, b) < 0;
  }
};

}  // namespace scandroft
