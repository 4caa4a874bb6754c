// Character classes and a code-unit reader shared by the text model's
// commands. Internal to editor_model.
#pragma once

#include <array>
#include <cstdint>

#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

constexpr std::uint32_t CategoryBit(int category) { return std::uint32_t(1) << category; }

// Letters, marks Mn and Me, digits and connectors; Mc is none.
constexpr std::uint32_t kWordCategories =
    CategoryBit(ucLu) | CategoryBit(ucLl) | CategoryBit(ucLt) | CategoryBit(ucLm) |
    CategoryBit(ucLo) | CategoryBit(ucMn) | CategoryBit(ucMe) | CategoryBit(ucNd) |
    CategoryBit(ucNl) | CategoryBit(ucNo) | CategoryBit(ucPc);

inline bool IsWordChar(WideChar ch) {
  return (kWordCategories & CategoryBit(UnicodeCategories[ch])) != 0;
}

inline bool IsBlank(WideChar ch) {
  std::uint8_t category = UnicodeCategories[ch];
  return ch <= 0x20 || category == ucZs || category == ucZl || category == ucZp;
}

// IsBreakableSpace, ASCII answered from a table of its own answers (the
// wrap asks it of every character).
inline bool IsBreakable(WideChar ch) {
  static const std::array<bool, 128> ascii = [] {
    std::array<bool, 128> table{};
    for (int c = 0; c < 128; ++c) table[c] = IsBreakableSpace(WideChar(c));
    return table;
  }();
  return ch < 128 ? ascii[ch] : IsBreakableSpace(ch);
}

// Reads data forwards or backwards from an offset, one code unit at a time.
class TUnitReader {
 public:
  TUnitReader(TVXEditorData& data, std::int64_t offset) : FData(data), FCursor(offset) {
    FData.LocateCursor(FCursor);
  }
  std::int64_t Position() const { return FCursor.Position; }
  // The unit after / before the position, without moving.
  WideChar PeekNext() {
    TVXDataCursor probe = FCursor;
    return FData.ReadNext(probe);
  }
  WideChar PeekPrevious() {
    TVXDataCursor probe = FCursor;
    return FData.ReadPrevious(probe);
  }
  void Next() { FData.ReadNext(FCursor); }
  void Previous() { FData.ReadPrevious(FCursor); }

 private:
  TVXEditorData& FData;
  TVXDataCursor FCursor;
};

}  // namespace scandroft
