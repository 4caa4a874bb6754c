/*
 * Stores one text in several kinds of editor data and writes the matches found in them in a form
 * that does not depend on the storage. MakeData builds the data, TIndexMap walks it once to learn
 * where its characters lie, and AllMatches runs a matcher over it and has Describe turn byte
 * positions into indices through that map. A map fits only the contents the data had when the map
 * was made, and it refers to the data, which must outlive it.
 */
#include "tests/pattern/engine/engine_test_support.h"

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft::test {

std::vector<TDataKind> AllDataKinds() {
  return {TDataKind::Wide, TDataKind::Utf8, TDataKind::Utf16, TDataKind::Chain, TDataKind::Pieces};
}

std::vector<TDataKind> EditableDataKinds() { return {TDataKind::Wide, TDataKind::Chain, TDataKind::Pieces}; }

const char* KindName(TDataKind kind) {
  switch (kind) {
    case TDataKind::Wide: return "wide";
    case TDataKind::Utf8: return "UTF-8";
    case TDataKind::Utf16: return "UTF-16 buffer";
    case TDataKind::Chain: return "block chain";
    case TDataKind::Pieces: return "block chain in pieces";
  }
  return "?";
}

std::unique_ptr<TVXEditorData> MakeData(TDataKind kind, WideStringView text) {
  switch (kind) {
    case TDataKind::Wide: return std::make_unique<TVXEditorDataWideString>(text);
    case TDataKind::Utf8: return TVXEditorDataBigBuffer::CreateFromString(Utf8(text), dfUTF8);
    case TDataKind::Utf16: return TVXEditorDataBigBuffer::CreateFromText(text);
    case TDataKind::Chain: return TVXEditorDataBuffered::CreateFromText(text, dfUTF8);
    case TDataKind::Pieces: {
      std::unique_ptr<TVXEditorData> data = TVXEditorDataBuffered::CreateFromText(u"", dfUTF8);
      for (std::size_t i = 0; i < text.size(); ++i) {
        // A surrogate pair goes in as one piece.
        const std::size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        // Splitting a pair would hand over two halves that have no UTF-8 form of their own. An x,
        // an emoji and a y go in as pieces of 1, 2 and 1 units.
        data->AppendText(text.substr(i, n));
        i += n - 1;
      }
      return data;
    }
  }
  return nullptr;
}

TIndexMap::TIndexMap(TVXEditorData& data) : FData(data) {
  TVXDataCursor c(0);
  data.LocateCursor(c);
  while (c.Position < data.Size) {
    FPositions.push_back(c.Position);
    data.ReadNext(c);
  }
  // The end of the data gets an index too, since matches may end there or be empty there; an empty
  // text has just this entry.
  FPositions.push_back(data.Size);
}

std::int64_t TIndexMap::Index(std::int64_t position) const {
  if (position < 0) return -1;
  for (std::size_t i = 0; i < FPositions.size(); ++i)
    if (FPositions[i] >= position) return FPositions[i] == position ? static_cast<std::int64_t>(i) : -2;
  return -3;
}

// An index outside the map throws std::out_of_range from at().
TVXDataCursor TIndexMap::Cursor(std::int64_t index) const {
  TVXDataCursor c(FPositions.at(index));
  FData.LocateCursor(c);
  return c;
}

std::string Describe(TPatternMatcher& matcher, TVXEditorData&, const TIndexMap& map) {
  std::string r = std::to_string(map.Index(matcher.MatchStart())) + "-" + std::to_string(map.Index(matcher.MatchEnd()));
  // The head of the group list is passed over; without a group behind it no brackets are written.
  TPatternGroup* first = matcher.FPattern->FGroups->FNext;
  if (first) {
    r += "[";
    for (TPatternGroup* g = first; g; g = g->FNext) {
      if (g != first) r += "|";
      if (g->GetLastStart() < 0) r += "-";
      else r += std::to_string(map.Index(g->GetLastStart())) + "-" + std::to_string(map.Index(g->GetLastEnd()));
    }
    r += "]";
  }
  return r;
}

std::string AllMatches(TPattern* pattern, TVXEditorData& data, bool byteScan) {
  TPatternMatcher matcher(pattern);
  matcher.FByteScan = byteScan;
  TIndexMap map(data);
  std::string r;
  int guard = 0;
  // The guard ends a search that would keep returning matches, for instance the same empty one,
  // after 1000 of them.
  for (bool found = matcher.FindFirst(&data); found && guard < 1000; found = matcher.FindNext(), ++guard) {
    if (!r.empty()) r += ",";
    r += Describe(matcher, data, map);
  }
  // Tells a search that gave up from one that found no more matches.
  if (matcher.FTooComplex) r += "!too complex";
  return r;
}

std::string AllMatches(WideStringView regex, WideStringView text, TDataKind kind, const TBuildOptions& options) {
  auto data = MakeData(kind, text);
  return AllMatches(BuildPattern(regex, options), *data);
}

std::string Utf8(WideStringView text) {
  std::string r;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned c = text[i];
    // Joins a surrogate pair and steps over its second unit: D83D DE00 gives 10000 + (3D << 10) +
    // 200 = 1F600 in hex, written below as the bytes F0 9F 98 80.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (c < 0x800) {
      r += static_cast<char>(0xC0 | (c >> 6));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      r += static_cast<char>(0xE0 | (c >> 12));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (c >> 18));
      r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return r;
}

}  // namespace scandroft::test
