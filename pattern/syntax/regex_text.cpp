#include "pattern/syntax/regex_text.h"

#include <algorithm>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

TRegexText::TRegexText(WideStringView Text, std::int64_t StartPos, int BytesPerUnit)
    : FUnits(Text), FMinBytes(BytesPerUnit) {
  FPositions.reserve(Text.size() + 1);
  for (std::size_t I = 0; I <= Text.size(); ++I)
    FPositions.push_back(StartPos + std::int64_t(I) * BytesPerUnit);
}

TRegexText TRegexText::FromUtf8(std::string_view Bytes, std::int64_t StartPos) {
  TRegexText T;
  T.FMinBytes = 1;
  T.FPositions.clear();
  auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Bytes[I]); };
  auto Cont = [&](std::size_t I) { return I < Bytes.size() && (Byte(I) & 0xC0) == 0x80; };
  std::size_t I = 0;
  while (I < Bytes.size()) {
    unsigned B = Byte(I);
    std::int64_t P = StartPos + std::int64_t(I);
    char32_t C = 0xFFFD;
    std::size_t Len = 1;
    if (B < 0x80) {
      C = B;
    } else if (B >= 0xC2 && B < 0xE0 && Cont(I + 1)) {
      C = ((B & 0x1F) << 6) | (Byte(I + 1) & 0x3F);
      Len = 2;
    } else if (B >= 0xE0 && B < 0xF0 && Cont(I + 1) && Cont(I + 2)) {
      char32_t V = ((B & 0x0F) << 12) | ((Byte(I + 1) & 0x3F) << 6) | (Byte(I + 2) & 0x3F);
      if (V >= 0x800) {
        C = V;
        Len = 3;
      }
    } else if (B >= 0xF0 && B < 0xF5 && Cont(I + 1) && Cont(I + 2) && Cont(I + 3)) {
      char32_t V = ((B & 0x07) << 18) | ((Byte(I + 1) & 0x3F) << 12) |
                   ((Byte(I + 2) & 0x3F) << 6) | (Byte(I + 3) & 0x3F);
      if (V >= 0x10000 && V <= 0x10FFFF) {
        C = V;
        Len = 4;
      }
    }
    if (C >= 0x10000) {
      T.FUnits.push_back(char16_t(0xD800 + ((C - 0x10000) >> 10)));
      T.FPositions.push_back(P);
      T.FUnits.push_back(char16_t(0xDC00 + ((C - 0x10000) & 0x3FF)));
      T.FPositions.push_back(P + 2);
    } else {
      T.FUnits.push_back(char16_t(C));
      T.FPositions.push_back(P);
    }
    I += Len;
  }
  T.FPositions.push_back(StartPos + std::int64_t(Bytes.size()));
  return T;
}

TRegexText TRegexText::FromData(TVXEditorData& Data, std::int64_t StartPos, std::int64_t EndPos) {
  TRegexText T;
  T.FMinBytes = Data.MinBytesPerChar > 0 ? Data.MinBytesPerChar : 1;
  T.FPositions.clear();
  TVXDataCursor Cursor(StartPos);
  Data.LocateCursor(Cursor);
  int Stalled = 0;  // the second half of a surrogate pair may come without a move
  while (Cursor.Position < EndPos && Stalled < 2) {
    const std::int64_t P = Cursor.Position;
    const WideChar C = Data.ReadNext(Cursor);
    Stalled = Cursor.Position <= P ? Stalled + 1 : 0;
    T.FUnits.push_back(C);
    T.FPositions.push_back(P);
  }
  T.FPositions.push_back(std::max(EndPos, StartPos));
  return T;
}

}  // namespace scandroft
