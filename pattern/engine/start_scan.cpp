// Byte fast paths of the matcher's start scans.
//
// Why skipping bytes gives the character scan's result:
//   - single-byte code pages (and plain bytes): every byte is one character,
//     the one its table gives, so a byte the test rejects is a character
//     the test rejects, whatever the code page maps it to;
//   - UTF-8: a byte below 0x80 at a character start is that character on
//     its own; every other byte stops the skip, so multi-byte, malformed
//     and over-long sequences are left to the character scan.
// Other formats (UTF-16, UTF-32, double-byte code pages) are not skipped.
#include "pattern/engine/start_scan.h"

#include <algorithm>

#include "foundations/editdata/find_text_paths.h"
#include "foundations/unicode/char_decoding.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

namespace {

constexpr std::uint32_t kNoChar = 0x10000;
// The caller polls for an abort between two calls of Skip.
constexpr std::int64_t kChunk = 1 << 20;
// Small, so that the tests' short data crosses windows too.
constexpr std::int64_t kFirstWindow = 256;

}  // namespace

bool SingleCharAccepts(const TPatternToken& T, WideChar C) {
  using pattern_detail::CategoryOf;
  using pattern_detail::LowerOf;
  if (T.FAnyChar) return true;
  if (T.FCharClass) return T.FCharClass->Contains(C) != T.FNegated;
  if (T.FCategories) return (((T.FCategories >> CategoryOf(C)) & 1u) != 0) != T.FNegated;
  if (T.FChar) return ((T.FCaseInsensitive ? LowerOf(C) : C) == T.FChar) != T.FNegated;
  return false;
}

bool TByteSkipTable::DecodeBytes() {
  const TVXCharDecoder Dec = CharDecoderFor(FFormat);
  switch (Dec.Kind) {
    case TVXDecodeKind::Latin1:
      for (int B = 0; B < 256; ++B) FChars[B] = static_cast<std::uint32_t>(B);
      return true;
    case TVXDecodeKind::Table8:
      for (int B = 0; B < 256; ++B) FChars[B] = Dec.Table[B];
      return true;
    case TVXDecodeKind::UTF8:
      for (int B = 0; B < 256; ++B) FChars[B] = B < 0x80 ? static_cast<std::uint32_t>(B) : kNoChar;
      return true;
    default:
      return false;
  }
}

void TByteSkipTable::PreparePairs(const std::vector<TStartPair>* Pairs) {
  FHasPairs = Pairs && !Pairs->empty();
  FPairs.reset();
  if (!FHasPairs) return;
  std::vector<int> First, Second;
  for (const TStartPair& Pair : *Pairs) {
    First.clear();
    Second.clear();
    for (int B = 0; B < 256; ++B) {
      if (FChars[B] > 0xFFFF) continue;
      if (Pair.First->Contains(WideChar(FChars[B]))) First.push_back(B);
      if (Pair.Second->Contains(WideChar(FChars[B]))) Second.push_back(B);
    }
    for (int A : First)
      for (int B : Second) FPairs.set((A << 8) | B);
  }
}

void TByteSkipTable::PrepareTriples(const std::vector<WideString>* Triples) {
  FHasTriples = Triples && !Triples->empty();
  FTriples.reset();
  if (!FHasTriples) return;
  // The bytes of each character, by character. A character without a byte
  // of its own never stands in three whole-character bytes, so its triples
  // need no bits.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> ByChar;
  for (int B = 0; B < 256; ++B) ByChar.emplace_back(FChars[B], std::uint8_t(B));
  std::sort(ByChar.begin(), ByChar.end());
  auto BytesOf = [&](WideChar C) {
    return std::equal_range(ByChar.begin(), ByChar.end(), std::pair<std::uint32_t, std::uint8_t>(C, 0),
                            [](const auto& X, const auto& Y) { return X.first < Y.first; });
  };
  for (const WideString& T : *Triples) {
    const auto [A0, A1] = BytesOf(T[0]);
    const auto [B0, B1] = BytesOf(T[1]);
    const auto [C0, C1] = BytesOf(T[2]);
    for (auto A = A0; A != A1; ++A)
      for (auto B = B0; B != B1; ++B)
        for (auto C = C0; C != C1; ++C) FTriples.set(TripleHash(A->second, B->second, C->second));
  }
}

bool StartPairFits(const std::vector<TStartPair>& Pairs, WideChar First, WideChar Second) {
  for (const TStartPair& Pair : Pairs)
    if (Pair.First->Contains(First) && Pair.Second->Contains(Second)) return true;
  return false;
}

bool TByteSkipTable::Skip(TVXEditorData& Data, TVXDataCursor& Pos, std::int64_t Bound) const {
  if (!FUsable) return false;
  std::int64_t P = Pos.Position;
  const std::int64_t Stop = std::min(Bound, P + kChunk);
  while (P < Stop) {
    const TVXByteSpan S = Data.GetByteSpan(P, Stop);
    if (S.Size <= 0 || !S.Data || S.Position != P) break;
    const std::uint8_t* B = S.Data;
    const std::int64_t N = std::min(S.Size, Stop - P);
    std::int64_t I = 0;
    for (;;) {
      while (I + 4 <= N && FSkip[B[I]] && FSkip[B[I + 1]] && FSkip[B[I + 2]] && FSkip[B[I + 3]]) I += 4;
      while (I < N && FSkip[B[I]]) ++I;
      // A candidate whose next byte is a whole character that cannot follow
      // it; a next byte beyond this span is left to the character scan.
      if (I + 1 >= N || FChars[B[I]] > 0xFFFF || FChars[B[I + 1]] > 0xFFFF) break;
      const bool Excluded = (FHasPairs && !PairFits(B[I], B[I + 1])) ||
                            (FHasTriples && I + 2 < N && TripleExcluded(B + I));
      if (!Excluded) break;
      ++I;
    }
    P += I;
    if (I < N) break;
  }
  if (P == Pos.Position) return false;
  Pos.Position = P;
  Data.ResyncCursor(Pos);
  return true;
}

bool FindTextStart(TVXEditorData& Data, const WideString& Text, bool IgnoreCase, TVXDataCursor& Pos,
                   std::int64_t EndLimit, bool& Found) {
  // The byte search obeys the data's abort flag, which the character scan
  // does not; a flag left set must not turn into "not found".
  if (Text.empty() || Data.AbortRequested.load(std::memory_order_relaxed)) return false;
  switch (CharDecoderFor(Data.Format).Kind) {
    case TVXDecodeKind::Latin1:
    case TVXDecodeKind::Table8:
    case TVXDecodeKind::UTF8: break;
    default: return false;
  }
  // The byte search looks over a whole span before it compares, so it runs
  // over growing windows: the next match is usually near.  Every match
  // found here is Text.size() bytes long, so the first one inside a window
  // is the first one of all; the next window overlaps the last by a text.
  const std::int64_t Overlap = static_cast<std::int64_t>(Text.size()) - 1;
  std::int64_t From = Pos.Position, Window = kFirstWindow;
  for (;;) {
    TVXDataCursor C(From), End(std::min(EndLimit, From + Window));
    Data.AlignPosition(C, false);
    Data.LocateCursor(C);
    if (End.Position < EndLimit) Data.AlignPosition(End, true);
    if (End.Position > EndLimit || C.Position < Pos.Position - Overlap - 4) return false;
    std::int64_t At = -1;
    if (C.Position >= End.Position || !findtext::FindInBytes(Data, Text, C, End.Position, IgnoreCase, At))
      return false;
    if (At >= 0 && At < Pos.Position) return false;  // only before the start: let the characters decide
    if (At >= 0 || End.Position >= EndLimit) {
      Found = At >= 0;
      if (Found) {
        Pos.Position = At;
        Data.ResyncCursor(Pos);
      }
      return true;
    }
    From = std::max(From + 1, End.Position - Overlap);
    Window = std::min<std::int64_t>(Window * 2, kChunk);
  }
}

}  // namespace scandroft
