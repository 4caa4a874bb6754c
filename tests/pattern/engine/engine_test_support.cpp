#include "tests/pattern/engine/engine_test_support.h"

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft::test {

std::vector<TDataKind> AllDataKinds() {
  return {TDataKind::Wide, TDataKind::Utf8, TDataKind::Utf16, TDataKind::Chain, TDataKind::Pieces};
}

std::vector<TDataKind> EditableDataKinds() { return {TDataKind::Wide, TDataKind::Chain, TDataKind::Pieces}; }

const char* KindName(TDataKind Kind) {
  switch (Kind) {
    case TDataKind::Wide: return "wide";
    case TDataKind::Utf8: return "UTF-8";
    case TDataKind::Utf16: return "UTF-16 buffer";
    case TDataKind::Chain: return "block chain";
    case TDataKind::Pieces: return "block chain in pieces";
  }
  return "?";
}

std::unique_ptr<TVXEditorData> MakeData(TDataKind Kind, WideStringView Text) {
  switch (Kind) {
    case TDataKind::Wide: return std::make_unique<TVXEditorDataWideString>(Text);
    case TDataKind::Utf8: return TVXEditorDataBigBuffer::CreateFromString(Utf8(Text), dfUTF8);
    case TDataKind::Utf16: return TVXEditorDataBigBuffer::CreateFromText(Text);
    case TDataKind::Chain: return TVXEditorDataBuffered::CreateFromText(Text, dfUTF8);
    case TDataKind::Pieces: {
      std::unique_ptr<TVXEditorData> Data = TVXEditorDataBuffered::CreateFromText(u"", dfUTF8);
      for (std::size_t I = 0; I < Text.size(); ++I) {
        // A surrogate pair goes in as one piece.
        const std::size_t N = (Text[I] >= 0xD800 && Text[I] < 0xDC00 && I + 1 < Text.size()) ? 2 : 1;
        Data->AppendText(Text.substr(I, N));
        I += N - 1;
      }
      return Data;
    }
  }
  return nullptr;
}

TIndexMap::TIndexMap(TVXEditorData& Data) : FData(Data) {
  TVXDataCursor C(0);
  Data.LocateCursor(C);
  while (C.Position < Data.Size) {
    FPositions.push_back(C.Position);
    Data.ReadNext(C);
  }
  FPositions.push_back(Data.Size);
}

std::int64_t TIndexMap::Index(std::int64_t Position) const {
  if (Position < 0) return -1;
  for (std::size_t I = 0; I < FPositions.size(); ++I)
    if (FPositions[I] >= Position) return FPositions[I] == Position ? static_cast<std::int64_t>(I) : -2;
  return -3;
}

TVXDataCursor TIndexMap::Cursor(std::int64_t Index) const {
  TVXDataCursor C(FPositions.at(Index));
  FData.LocateCursor(C);
  return C;
}

std::string Describe(TPatternMatcher& Matcher, TVXEditorData&, const TIndexMap& Map) {
  std::string R = std::to_string(Map.Index(Matcher.MatchStart())) + "-" + std::to_string(Map.Index(Matcher.MatchEnd()));
  TPatternGroup* First = Matcher.FPattern->FGroups->FNext;
  if (First) {
    R += "[";
    for (TPatternGroup* G = First; G; G = G->FNext) {
      if (G != First) R += "|";
      if (G->GetLastStart() < 0) R += "-";
      else R += std::to_string(Map.Index(G->GetLastStart())) + "-" + std::to_string(Map.Index(G->GetLastEnd()));
    }
    R += "]";
  }
  return R;
}

std::string AllMatches(TPattern* Pattern, TVXEditorData& Data) {
  TPatternMatcher Matcher(Pattern);
  TIndexMap Map(Data);
  std::string R;
  int Guard = 0;
  for (bool Found = Matcher.FindFirst(&Data); Found && Guard < 1000; Found = Matcher.FindNext(), ++Guard) {
    if (!R.empty()) R += ",";
    R += Describe(Matcher, Data, Map);
  }
  if (Matcher.FTooComplex) R += "!too complex";
  return R;
}

std::string AllMatches(WideStringView Regex, WideStringView Text, TDataKind Kind, const TBuildOptions& Options) {
  auto Data = MakeData(Kind, Text);
  return AllMatches(BuildPattern(Regex, Options), *Data);
}

std::string Utf8(WideStringView Text) {
  std::string R;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    unsigned C = Text[I];
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size()) C = 0x10000 + ((C - 0xD800) << 10) + (Text[++I] - 0xDC00);
    if (C < 0x80) {
      R += static_cast<char>(C);
    } else if (C < 0x800) {
      R += static_cast<char>(0xC0 | (C >> 6));
      R += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
      R += static_cast<char>(0xE0 | (C >> 12));
      R += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      R += static_cast<char>(0x80 | (C & 0x3F));
    } else {
      R += static_cast<char>(0xF0 | (C >> 18));
      R += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
      R += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
      R += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return R;
}

}  // namespace scandroft::test
