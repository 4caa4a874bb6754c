// Repeats of a one-character token taken over stored bytes inside an
// attempt. Where a byte stands for one whole character on its own (ASCII in
// UTF-8, every byte of a one-byte code page), a run of them that the token
// accepts is taken a byte at a time instead of a character per virtual
// call; any other byte is left to the character reads, so the run ends
// exactly where they would end it.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TPatternToken;

class TByteRuns {
 public:
  enum class TStop : std::uint8_t {
    Rejected,  // at a character the token rejects, at the limit or at max
    Unsure,    // at a byte that is not a whole character: read it as one
    NoBytes,   // the data hands out no bytes here: read characters
  };

  // Before each search: the tables go when the pattern or the format changed.
  void Reset(std::uint64_t serial, TVXDataFormat format);
  // Whether the format's bytes can stand for characters at all.
  bool Usable() const { return FUsable; }

  // From the character start pos (pos < endLimit or not), takes whole
  // characters that t accepts while count < max, counting them. pos and
  // count are left after the last one taken.
  TStop Take(TVXEditorData& data, const TPatternToken& t, std::int64_t& pos, std::int64_t endLimit,
             std::int32_t& count, std::int32_t max);

  // Tokens taken once, one whole character each, from t on along FNext
  // while nothing happens between them in the attempt's steps, within one
  // span. Rejected: t refuses the character at pos (or pos is at the
  // limit); Unsure, NoBytes: t is still to be read at pos (NoBytes also
  // for a token the tables cannot judge); Taken: t took the character
  // before pos and the chain ends. last is the token taken last (nil: none).
  enum class TChain : std::uint8_t { Taken, Rejected, Unsure, NoBytes };
  TChain TakeChain(TVXEditorData& data, const TPatternToken*& t, std::int64_t& pos, std::int64_t endLimit,
                   const TPatternToken*& last);

 private:
  using TTable = std::array<bool, 256>;
  struct TEntry {
    TTable Accept{};
    bool Single = false;  // reads one character once
    bool Joins = false;   // Single, and its next token may follow it in a chain
  };
  struct TCached {
    const TPatternToken* Token = nullptr;
    const TEntry* Entry = nullptr;
  };
  const TEntry& EntryOf(const TPatternToken& t) {
    const TCached& slot = FCache[(reinterpret_cast<std::uintptr_t>(&t) * 0x9E3779B97F4A7C15ull) >> 58];
    return slot.Token == &t ? *slot.Entry : MakeEntry(t);
  }
  const TEntry& MakeEntry(const TPatternToken& t);
  const TTable& TableOf(const TPatternToken& t) { return EntryOf(t).Accept; }

  std::uint64_t FSerial = 0;
  TVXDataFormat FFormat = dfBytes;
  bool FKnown = false;
  bool FUsable = false;
  // What each byte is on its own; above 0xFFFF: part of a longer character.
  std::array<std::uint32_t, 256> FChars{};
  std::array<bool, 256> FWhole{};
  // An entry is made once per token; the few tokens of an attempt find
  // theirs in a small cache in front of the map.
  std::unordered_map<const TPatternToken*, TEntry> FEntries;
  std::array<TCached, 64> FCache{};
};

}  // namespace scandroft
