// The text a regex or replacement grammar runs over: UTF-16 code units with
// the byte position of each one in the data it came from, so that every
// syntax element can be reported as an exact byte range of that data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

class TRegexText {
 public:
  TRegexText() = default;
  // Text held as UTF-16 (wide-string data): bytesPerUnit bytes per code unit,
  // the first at startPos.
  explicit TRegexText(WideStringView text, std::int64_t startPos = 0, int bytesPerUnit = 2);
  // Text held as UTF-8 bytes, the first at startPos. A four-byte sequence
  // gives a surrogate pair; the boundary between its halves lies two bytes in.
  // Invalid bytes decode one by one as U+FFFD.
  static TRegexText FromUtf8(std::string_view bytes, std::int64_t startPos = 0);
  // The characters of data between two byte positions, as its cursor reads them.
  static TRegexText FromData(TVXEditorData& data, std::int64_t startPos, std::int64_t endPos);

  std::size_t Length() const { return FUnits.size(); }
  // The code unit at i, or 0 past the end (grammars test the length first).
  char16_t At(std::size_t i) const { return i < FUnits.size() ? FUnits[i] : char16_t(0); }
  // Whether the text at i begins with word (given in lower case), ignoring
  // the case of ASCII letters.
  bool HasWordAt(std::size_t i, std::u16string_view word) const {
    if (i + word.size() > FUnits.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      char16_t c = FUnits[i + k];
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
      if (c != word[k]) return false;
    }
    return true;
  }
  // Byte position of code unit i; Pos(Length()) is the end of the text.
  std::int64_t Pos(std::size_t i) const {
    return FPositions.empty() ? FStart + std::int64_t(i) * FStep : FPositions[i];
  }
  WideString Slice(std::size_t first, std::size_t last) const {
    return WideString(FUnits.data() + first, last - first);
  }
  int MinBytesPerChar() const { return FMinBytes; }
  const WideString& Units() const { return FUnits; }

 private:
  WideString FUnits;
  // Length() + 1 entries; empty when unit i lies at FStart + i * FStep (a
  // list's long ASCII text would hold 8 bytes of position per character).
  std::vector<std::int64_t> FPositions;
  std::int64_t FStart = 0;
  std::int64_t FStep = 1;
  int FMinBytes = 2;
};

}  // namespace scandroft
