// A column of column-aligned text (a spreadsheet's column in the
// converter's text): where it starts, its caption in the header strip,
// and whether a leader line marks it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TVXEditorColumnHeader {
 public:
  // Where the caption goes relative to Column.
  static constexpr std::uint8_t kAlignStart = 0;   // starts at Column
  static constexpr std::uint8_t kAlignEnd = 1;     // ends just before Column
  static constexpr std::uint8_t kAlignCentre = 2;  // centred on Column

  TVXEditorColumnHeader(std::int32_t column, WideString caption, std::uint8_t alignment,
                        std::uint8_t extraFlag, std::uint8_t showLeader)
      : Column(column),
        Caption(std::move(caption)),
        Alignment(alignment),
        ExtraFlag(extraFlag),
        ShowLeader(showLeader) {}

  std::unique_ptr<TVXEditorColumnHeader> Clone() const {
    return std::make_unique<TVXEditorColumnHeader>(*this);
  }

  std::int32_t Column;  // 0-based character column; also a tab stop
  WideString Caption;
  std::uint8_t Alignment;
  std::uint8_t ExtraFlag;   // kept for the caller; the editor never reads it
  std::uint8_t ShowLeader;  // a leader line is drawn at Column
};

using TVXEditorColumnHeaders = std::vector<std::unique_ptr<TVXEditorColumnHeader>>;

}  // namespace scandroft
