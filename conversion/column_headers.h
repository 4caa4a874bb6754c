// Column headers of converted spreadsheet text: where each column starts in
// the text's lines, for the editor's header strip.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

struct TConvertColumnHeader {
  std::int32_t Column = 0;  // character column of the header
  WideString Caption;
  std::uint8_t Alignment = 0;
  std::uint8_t ExtraFlag = 0;
  std::uint8_t ShowLeader = 0;

  bool operator==(const TConvertColumnHeader&) const = default;
};

using TConvertColumnHeaders = std::vector<TConvertColumnHeader>;

}  // namespace scandroft
