// Byte fast paths of the matcher's start scans.  Where the data hands out
// its stored bytes (GetByteSpan) and the format is ASCII-compatible, the
// scan for the next possible match start skips over bytes instead of
// reading characters one virtual call at a time.  Each path leaves the
// cursor exactly where the character scan would have left it; where it
// cannot tell, it stops and the character scan goes on.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/find_text_paths.h"
#include "platform/strings.h"

namespace scandroft {

class TPatternToken;
struct TStartPair;

// The test a single-character token makes of one character (what
// TPatternMatcher::MatchOne does for it after reading the character).
bool SingleCharAccepts(const TPatternToken& t, WideChar c);
// The same for a whole character: one above U+FFFF has the category of its
// high surrogate and belongs to a class only as a code point.
bool CodePointAccepts(const TPatternToken& t, char32_t c);

// A byte that is no whole character on its own (part of a longer one).
constexpr std::uint32_t kNoChar = 0x10000;
// What each byte of the format reads as on its own (kNoChar: only as part
// of a longer character); false when the format's bytes cannot be read one
// by one at all (UTF-16, UTF-32, double-byte code pages).
bool LoneByteChars(TVXDataFormat format, std::array<std::uint32_t, 256>& chars);
// The same with surrogate halves as kNoChar too (one would pair with the
// character after it), and whole[b]: byte b is a character on its own.
// Every byte is kNoChar when the format cannot be read by bytes (false).
bool WholeByteChars(TVXDataFormat format, std::array<std::uint32_t, 256>& chars, std::array<bool, 256>& whole);

// Bytes that stand for one whole character which the scan's test rejects,
// built once per test and data format.
class TByteSkipTable {
 public:
  // Rebuilds the table when the key or the format changed; false when the
  // format cannot be skipped over by bytes.  Test: bool(WideChar).
  // With pairs, a byte the test accepts is skipped too when it and the byte
  // after it are two whole characters that no pair accepts; with triples,
  // when it and the two bytes after it are whole characters that begin none
  // of the triples.
  template <class Test>
  bool Prepare(const void* key, TVXDataFormat format, Test&& accepts,
               const std::vector<TStartPair>* pairs = nullptr,
               const std::vector<WideString>* triples = nullptr) {
    if (key == FKey && format == FFormat) return FUsable;
    FKey = key;
    FFormat = format;
    FUsable = false;
    if (!DecodeBytes()) return false;
    for (int b = 0; b < 256; ++b) {
      const std::uint32_t c = FChars[b];
      FSkip[b] = c <= 0xFFFF && !accepts(static_cast<WideChar>(c));
      FTaken[b] = c <= 0xFFFF && !FSkip[b] && (c < 0xD800 || c > 0xDFFF);
    }
    PreparePairs(pairs);
    PrepareTriples(triples);
    FUsable = true;
    return true;
  }
  void Reset() { FKey = nullptr; }

  // Moves pos over skippable bytes, stopping before bound; pos must be on a
  // character start.  True when it moved (pos is resynchronised then).
  // With accepted: whether it stopped at a byte that is one whole character
  // the test accepts (a character read would stop there too). With run
  // (when accepted is set): how many such bytes follow one another from
  // there, up to bound.
  bool Skip(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound, bool* accepted = nullptr,
            std::int64_t* run = nullptr) const;
  // From a character the test accepts: moves pos over runs of fewer than
  // min whole characters it accepts that a byte it rejects ends, and over
  // the skippable bytes after each, to the next run that may be long
  // enough. True when it moved.
  bool SkipShortRuns(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound, std::int32_t min) const;
  // The first byte from i on below n that the table does not skip.
  std::int64_t SkipBytes(const std::uint8_t* b, std::int64_t i, std::int64_t n) const {
    while (i + 4 <= n && FSkip[b[i]] && FSkip[b[i + 1]] && FSkip[b[i + 2]] && FSkip[b[i + 3]]) i += 4;
    while (i < n && FSkip[b[i]]) ++i;
    return i;
  }
  // Whether b is a whole character the test accepts.
  bool Taken(std::uint8_t b) const { return FTaken[b]; }
  // Whether the table was prepared for key over format and can be used.
  bool PreparedFor(const void* key, TVXDataFormat format) const {
    return FUsable && FKey == key && FFormat == format;
  }
  // Counts the bytes from pos that are whole characters the test accepts,
  // up to most of them, moving over those it skips too; stops before bound
  // and before a byte only the characters can judge. last: the position of
  // the last one counted. pos is resynchronised when it moved.
  std::int64_t CountTaken(TVXEditorData& data, TVXDataCursor& pos, std::int64_t bound, std::int64_t most,
                          std::int64_t& last) const;

 private:
  // FChars: the character each byte is when it starts a character on its
  // own, or 0x10000 (never skipped).
  bool DecodeBytes();
  void PreparePairs(const std::vector<TStartPair>* pairs);
  bool PairFits(std::uint8_t a, std::uint8_t b) const { return FPairs[(a << 8) | b]; }
  void PrepareTriples(const std::vector<WideString>* triples);
  // A hash of three bytes: a set bit lets them through (a few others too).
  static std::uint32_t TripleHash(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return ((std::uint32_t(a) << 16 | std::uint32_t(b) << 8 | c) * 2654435761u) >> 16;
  }
  // Whether the three bytes at b are whole characters that begin no triple.
  bool TripleExcluded(const std::uint8_t* b) const {
    return FChars[b[2]] <= 0xFFFF && !FTriples[TripleHash(b[0], b[1], b[2])];
  }

  const void* FKey = nullptr;
  TVXDataFormat FFormat = dfBytes;
  bool FUsable = false;
  std::array<std::uint32_t, 256> FChars{};
  std::array<bool, 256> FSkip{};
  std::array<bool, 256> FTaken{};  // a whole character the test accepts
  bool FHasPairs = false;
  std::bitset<65536> FPairs;  // first byte << 8 | second byte
  bool FHasTriples = false;
  std::bitset<65536> FTriples;  // by TripleHash
};

// Whether the two code units fit one of the pairs.
bool StartPairFits(const std::vector<TStartPair>& pairs, WideChar first, WideChar second);

// The first occurrence of text (folded to lower case when ignoreCase) that
// starts at or after pos and ends by endLimit, searched over stored bytes.
// False when the byte path does not apply (pos unchanged); otherwise found
// tells whether there was one, and pos is at its start when there was.
// The finder keeps what it prepared for the text between calls.
bool FindTextStart(findtext::TBytesFinder& finder, TVXEditorData& data, const WideString& text, bool ignoreCase,
                   TVXDataCursor& pos, std::int64_t endLimit, bool& found);

// Whether the byte searches find c in UTF-8 by its one byte: an ASCII
// character that, when case is ignored, no other code unit folds to.
bool ByteFindable(WideChar c, bool ignoreCase);

// Copies the stored bytes from..to into out; false when the data does not
// hand them all out.
bool CopyStoredBytes(TVXEditorData& data, std::int64_t from, std::int64_t to, std::vector<std::uint8_t>& out);

}  // namespace scandroft
