// Helpers shared by the fuzz targets.
#pragma once

#include <vector>

#include "foundations/unicode/data_format.h"

namespace scandroft::fuzz {

// A failed check ends the run as a finding.
inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Every data format the program defines.
inline std::vector<TVXDataFormat> DefinedFormats() {
  std::vector<TVXDataFormat> r;
  for (int v = 0; v < kDataFormatCount; ++v)
    if (IsDefinedFormat(v)) r.push_back(static_cast<TVXDataFormat>(v));
  return r;
}

}  // namespace scandroft::fuzz
