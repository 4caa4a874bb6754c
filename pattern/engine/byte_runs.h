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

 private:
  using TTable = std::array<bool, 256>;
  const TTable& TableOf(const TPatternToken& t);

  std::uint64_t FSerial = 0;
  TVXDataFormat FFormat = dfBytes;
  bool FKnown = false;
  bool FUsable = false;
  // What each byte is on its own; above 0xFFFF: part of a longer character.
  std::array<std::uint32_t, 256> FChars{};
  std::array<bool, 256> FWhole{};
  std::unordered_map<const TPatternToken*, TTable> FTables;
  const TPatternToken* FLastToken = nullptr;
  const TTable* FLastTable = nullptr;
};

}  // namespace scandroft
