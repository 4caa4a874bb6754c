// A lazy DFA that checks the stretches the required-text search hands to
// the matcher's attempts. It is built for a language that holds every match
// of the pattern (zero-width tests pass, lookaround is left out) over ASCII
// text, and reads the stored bytes:
//   - a unit is a stretch between two bytes no match can hold (separators),
//     so every non-empty match lies within one unit;
//   - a unit where the DFA reaches no accepting state holds no match, and no
//     start in it is tried;
//   - a unit with a byte that is not a plain ASCII character is left to the
//     attempts, unjudged.
// Off for patterns that can match empty, hold no separator, or have
// backreferences, conditions, callbacks and the like.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "pattern/engine/stop_flags.h"

namespace scandroft {

class TPattern;
class TPatternToken;

class TLazyDfa {
 public:
  // Before each search; false when the DFA does not apply to the pattern or
  // the data's format. The tables are kept while the pattern and format stay.
  bool Reset(const TPattern* pattern, TVXEditorData* data);
  // The pattern or the data may have changed (even at the same address).
  void Forget() { FPattern = nullptr; }
  // Once they are raised UnitEnd gives up (answering the end limit).
  void WatchStops(const TStopFlags* stops) { FStops = stops; }

  // The first separator at or after p (endLimit: none). In UTF-8 it may
  // follow a broken character it belongs to: Check meets that character
  // first, and leaves its unit to the attempts.
  std::int64_t UnitEnd(std::int64_t p, std::int64_t endLimit);

  // Reads the units from the character start `from` to `to` (a separator or
  // the end limit): false when no match starts in from..to; else `start`
  // is where the first unit the DFA cannot rule out begins.
  bool Check(std::int64_t from, std::int64_t to, std::int64_t& start);

 private:
  struct TState {
    std::int32_t Out = -1, Out2 = -1;
    std::int32_t Set = -1;  // >= 0: takes one character of FSets[Set], then Out
    bool Match = false;
  };

  // Thompson construction from the token graph; false when it does not
  // apply. The others return the entry state, -1 when it does not apply.
  bool Build(const TPattern& pattern);
  std::int32_t Alternatives(const TPatternToken* first, std::int32_t cont, int depth);
  std::int32_t Sequence(const TPatternToken* first, std::int32_t cont, int depth);
  std::int32_t Token(const TPatternToken* t, std::int32_t cont, int depth);
  std::int32_t Once(const TPatternToken* t, std::int32_t cont, int depth);
  std::int32_t NewState(std::int32_t out, std::int32_t out2, std::int32_t set);

  void Closure(std::vector<std::int32_t>& list);
  void ClearCache();
  std::int32_t Intern(const std::vector<std::int32_t>& key);
  // The entry of state s (a row offset) for the plain byte c; may renumber
  // s (when the cache was cleared). False when it keeps overflowing.
  bool Compute(std::int32_t& s, std::uint8_t c);
  // The byte after the last separator before p, or floor.
  std::int64_t UnitStart(std::int64_t p, std::int64_t floor);

  const TStopFlags* FStops = nullptr;
  const TPattern* FPattern = nullptr;
  std::uint64_t FPatternSerial = 0;
  TVXDataFormat FFormat = dfBytes;
  TVXEditorData* FData = nullptr;
  bool FUsable = false;  // for FPattern
  bool FFailed = false;  // the build gave up
  std::vector<TState> FNfa;
  std::vector<std::bitset<128>> FSets;
  std::int32_t FStart = -1;
  std::bitset<128> FHeld;  // characters some match may hold
  // Closure of the start, and what it moves to on each character.
  std::vector<std::int32_t> FStartSet;
  std::vector<std::vector<std::int32_t>> FStartMove;
  std::vector<bool> FInStart;
  std::vector<std::uint32_t> FMark;
  std::uint32_t FGeneration = 0;
  // DFA states: the NFA states beyond the start closure; state 0 has none.
  std::map<std::vector<std::int32_t>, std::int32_t> FIds;
  std::vector<const std::vector<std::int32_t>*> FKeys;
  // 256 entries per state: the next state's row offset, or < 0.
  std::vector<std::int32_t> FTrans;
  std::vector<std::int32_t> FRow;    // what each byte is
  std::vector<std::int32_t> FFresh;  // a new state's row
  int FClears = 0;
};

}  // namespace scandroft
