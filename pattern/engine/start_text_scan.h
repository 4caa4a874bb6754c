// The search ahead of the matcher's attempts for the texts that every match
// begins with one of (TPattern::FStartTexts: lists of words, alternations of
// literals). Over the stored bytes a hash of each place's first bytes (for
// a few texts, the packed filter of the byte searches) picks the places
// worth comparing; only places where a whole text lies are handed to the
// attempts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "foundations/editdata/byte_filter.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TPattern;

class TStartTextScan {
 public:
  TStartTextScan() = default;
  // The packed filter points into the scan's own tables.
  TStartTextScan(const TStartTextScan&) = delete;
  TStartTextScan& operator=(const TStartTextScan&) = delete;

  enum class TResult : std::uint8_t {
    None,    // no match starts at or after the position
    Found,   // a text lies at start
    Unsure,  // the bytes cannot tell for the starts start..end: try each
    Passed,  // no start before start (a long stretch was searched): ask again from there
  };

  // Before each search; false when the byte search does not apply to the
  // data's format. The tables are kept while the pattern and format stay.
  bool Reset(const TPattern* pattern, TVXEditorData* data);
  // The pattern or the data may have changed (even at the same address).
  void Forget() { FPattern = nullptr; }
  // The bytes may have changed: what was learnt of them goes.
  void ForgetPlaces() { FDoubtFrom = FDoubtTo = FDoubtAt = -1; }

  // From a character start `from`: the next place where a match may begin.
  // start need not be a character start for Unsure and Passed.
  TResult Next(std::int64_t from, std::int64_t endLimit, std::int64_t& start, std::int64_t& end);
  // After Found, when the texts are the whole pattern (FWholeTexts): the
  // length of the match at start; -1 otherwise.
  std::int64_t FoundLength() const { return FFoundLength; }

 private:
  struct TText {
    std::vector<std::uint8_t> Bytes;  // ASCII, in lower case when IgnoreCase
    bool IgnoreCase = false;
  };

  // The first place among count places from b (avail bytes readable) where
  // a text lies, with that text's index in text; -1 when none.
  std::int64_t Scan(const std::uint8_t* b, std::int64_t count, std::int64_t avail, std::size_t& text) const;
  // The index of a text that lies at b; -1 when none.
  std::int64_t Verify(const std::uint8_t* b, std::int64_t avail, std::uint32_t hash) const;
  // Whether text t lies at b.
  bool TextAt(const TText& t, const std::uint8_t* b, std::int64_t avail) const;
  // The length of the first whole text that lies at b; -1 when none.
  std::int64_t WholeLength(const std::uint8_t* b, std::int64_t avail) const;
  // Lists texts by Bucket of their key's hash: texts[order[start[b]...]],
  // each bucket in the texts' order; hashes gets each text's hash.
  void Index(const std::vector<TText>& texts, std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& order,
             std::vector<std::uint32_t>& hashes) const;
  // The packed first-bytes filter, for a few texts: Scan's hash judges only
  // the places it leaves.
  void PreparePacked();
  // A fixed shift: the scan hashes every place.
  static constexpr int kHashBits = 16;
  static std::uint32_t HashOf(std::uint32_t key) { return (key * 2654435761u) >> (32 - kHashBits); }
  std::uint32_t Hash(std::uint32_t key) const { return HashOf(key & FKeyMask); }
  std::uint32_t Bucket(std::uint32_t hash) const { return hash >> (kHashBits - FBucketBits); }
  // FirstOverlongLead of the n bytes b that lie at p, remembered.
  std::int64_t DoubtfulByte(std::int64_t p, const std::uint8_t* b, std::int64_t n);

  const TPattern* FPattern = nullptr;
  TVXEditorData* FData = nullptr;
  std::uint64_t FPatternSerial = 0, FDataIdentity = 0;
  TVXDataFormat FFormat = dfBytes;
  bool FUsable = false;
  bool FUtf8 = false;
  // Each byte as the ASCII character it stands for on its own, exactly and
  // in lower case; 0x80 for any other byte.
  TVXByteReading FExact{};
  TVXByteReading FFolded{};
  std::vector<TText> FTexts;
  std::size_t FMinLength = 0;
  std::int64_t FReach = 0;  // bytes from a place that its text may cover
  int FKeyLength = 0;       // bytes hashed per place
  std::uint32_t FKeyMask = 0;
  int FBucketBits = kHashBits;
  std::vector<std::uint64_t> FBits;         // hashes that some text has
  std::vector<std::uint32_t> FBucketStart;  // texts by Bucket(hash), FOrder[FBucketStart[b]...]
  std::vector<std::uint32_t> FOrder;
  std::vector<std::uint8_t> FTail;
  // FWholeTexts as FTexts are, listed like them.
  std::vector<TText> FWhole;
  std::vector<std::uint32_t> FWholeStart, FWholeOrder;
  std::int64_t FFoundLength = -1;
  bool FFoundIsWhole = false;  // the text found is the match
  // The texts' bytes and readings as the packed filter sees them.
  std::vector<TBytes> FPackedNeedles;
  std::vector<const TVXByteReading*> FPackedReadings;
  std::optional<TVXPackedFilter> FPacked;
  // From FDoubtFrom on, the first doubtful UTF-8 byte is at FDoubtAt (-1:
  // none before FDoubtTo).
  std::int64_t FDoubtFrom = -1, FDoubtTo = -1, FDoubtAt = -1;  // places near a span's end, with the bytes after it
};

// The first byte of b (n bytes) that may begin a UTF-8 form of a character
// below U+0080 other than that character's one byte (an over-long form, or a
// lead byte that the decoder completes with zeros); -1 when none. At the end
// of the bytes it errs on the safe side.
std::int64_t FirstOverlongLead(const std::uint8_t* b, std::int64_t n);

}  // namespace scandroft
