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
  TRegexText() : FPositions{0} {}
  // Text held as UTF-16 (wide-string data): BytesPerUnit bytes per code unit,
  // the first at StartPos.
  explicit TRegexText(WideStringView Text, std::int64_t StartPos = 0, int BytesPerUnit = 2);
  // Text held as UTF-8 bytes, the first at StartPos. A four-byte sequence
  // gives a surrogate pair; the boundary between its halves lies two bytes in.
  // Invalid bytes decode one by one as U+FFFD.
  static TRegexText FromUtf8(std::string_view Bytes, std::int64_t StartPos = 0);
  // The characters of Data between two byte positions, as its cursor reads them.
  static TRegexText FromData(TVXEditorData& Data, std::int64_t StartPos, std::int64_t EndPos);

  std::size_t Length() const { return FUnits.size(); }
  // The code unit at I, or 0 past the end (grammars test the length first).
  char16_t At(std::size_t I) const { return I < FUnits.size() ? FUnits[I] : char16_t(0); }
  // Whether the text at I begins with Word (given in lower case), ignoring
  // the case of ASCII letters.
  bool HasWordAt(std::size_t I, std::u16string_view Word) const {
    if (I + Word.size() > FUnits.size()) return false;
    for (std::size_t K = 0; K < Word.size(); ++K) {
      char16_t C = FUnits[I + K];
      if (C >= u'A' && C <= u'Z') C = char16_t(C + 32);
      if (C != Word[K]) return false;
    }
    return true;
  }
  // Byte position of code unit I; Pos(Length()) is the end of the text.
  std::int64_t Pos(std::size_t I) const { return FPositions[I]; }
  WideString Slice(std::size_t First, std::size_t Last) const {
    return WideString(FUnits.data() + First, Last - First);
  }
  int MinBytesPerChar() const { return FMinBytes; }
  const WideString& Units() const { return FUnits; }

 private:
  WideString FUnits;
  std::vector<std::int64_t> FPositions;  // Length() + 1 entries
  int FMinBytes = 2;
};

}  // namespace scandroft
