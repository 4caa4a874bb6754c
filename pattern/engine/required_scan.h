// The search ahead of the matcher's attempts for the texts every match
// holds (TPattern::FRequiredTexts): over the stored bytes it finds the next
// place of the key text whose other texts can follow in order (within its
// line when no match holds a line break), and the first position from which
// a match could reach it. Starts outside such stretches are never tried.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/find_text_paths.h"
#include "pattern/engine/stop_flags.h"

namespace scandroft {

class TPattern;
struct TRequiredText;

class TRequiredScan {
 public:
  enum class TResult : std::uint8_t {
    None,  // no match at or after the position
    Found,
    Off,  // the byte search does not apply here: try every start
  };

  // Before each search. What was found is kept while the pattern, the data
  // and its format stay (the next search of FindNext goes on in it).
  void Reset(const TPattern* pattern, TVXEditorData* data);
  // For Find alone, over other texts (kept by the caller while in use);
  // in UTF-8 each character of them must be ByteFindable.
  void Reset(const TPattern* pattern, TVXEditorData* data, const std::vector<TRequiredText>& texts);
  // The pattern or the data may have changed (even at the same address).
  void Forget() { FPattern = nullptr; }
  // Once they are raised the searches give up, keeping nothing of the
  // search they broke off (Next: Off, Find: false).
  void WatchStops(const TStopFlags* stops) { FStops = stops; }
  // The bytes or the end limit may have changed: what was found in them
  // goes; the tables and the key chosen for the data stay.
  void ForgetPlaces();

  // From a character start `from`: the first stretch [start, key] of start
  // positions (start >= from, a character start) where a match may begin;
  // key is where the key text lies.
  TResult Next(std::int64_t from, std::int64_t endLimit, std::int64_t& start, std::int64_t& key);

  // The first place at or after from where text i lies (-1: none); false
  // when the byte search does not apply.
  bool Find(std::size_t i, std::int64_t from, std::int64_t endLimit, std::int64_t& at);

 private:
  // Find for a text of one byte, through the places in a block of bytes
  // found at once; false where it does not apply.
  bool FindInBlock(std::size_t i, std::int64_t from, std::int64_t endLimit, std::int64_t& at);
  // Find over the spans the data hands out; false where a span cannot be
  // judged by its bytes (the search over characters then decides).
  bool FindInSpans(std::size_t i, std::int64_t from, std::int64_t endLimit, std::int64_t& at);
  enum class TFollow : std::uint8_t { Fits, NotHere, Nowhere, Off };
  // Whether texts first..last-1 lie in order from x, each ending by the end
  // of the line that holds key when no match holds a line break, and by key
  // for texts before it when FKeyOutsideLead.
  TFollow Follow(std::size_t first, std::size_t last, std::int64_t x, std::int64_t key, std::int64_t endLimit);
  // Where the line holding pos ends at the latest (breaks the byte tables
  // cannot see only make it later).
  std::int64_t LineEnd(std::int64_t pos, std::int64_t endLimit);
  // The first of the n bytes b that is a line break (n: none).
  std::int64_t FindBreak(const std::uint8_t* b, std::int64_t n) const;
  // The first position from which the lead characters reach key.
  std::int64_t LeadStart(std::int64_t key, std::int64_t floor);
  // Takes the key among the pattern's choices by a count of the bytes ahead.
  void ChooseKey(std::int64_t from, std::int64_t endLimit);
  void SetKey(std::int32_t key);

  // The bytes that stand for each character of a text.
  struct TTextBytes {
    std::vector<std::array<bool, 256>> Accept;
    std::size_t Anchor = 0;  // the character looked for first
    int AnchorByte = -1;     // its one byte, when it has one
    std::vector<std::uint8_t> FirstBytes, LastBytes;  // of the first and last character
    // Accept as lists: character k's bytes are AcceptedBytes[AcceptedEnds[k - 1]
    // .. AcceptedEnds[k]), for counting them over a sample.
    std::vector<std::uint8_t> AcceptedBytes;
    std::vector<std::uint32_t> AcceptedEnds;
  };

  struct TPlace {
    std::int64_t From = -1;  // the place searched from
    std::int64_t At = -1;    // the first place at or after From (-1: none)
  };

  bool Stopped() const { return FStops && FStops->Raised(); }

  const TStopFlags* FStops = nullptr;
  const TPattern* FPattern = nullptr;
  std::uint64_t FPatternSerial = 0;
  const std::vector<TRequiredText>* FTextList = nullptr;
  TVXEditorData* FData = nullptr;
  std::uint64_t FDataIdentity = 0;
  TVXDataFormat FFormat = dfBytes;
  bool FUsable = false;
  std::int32_t FKey = -1;  // -1: not chosen yet
  std::int32_t FStopKey = -1;  // the key FStop was made for (-1: none)
  std::array<std::uint32_t, 256> FChars{};  // what each byte is on its own (kNoChar: part of more)
  std::vector<TPlace> FPlaces;
  // Per text: where it lies in bytes From..To-1 (bit k: at From + k).
  struct TBlock {
    std::int64_t From = -1, To = -1;
    std::array<std::uint64_t, 8> Bits{};
  };
  std::vector<TBlock> FBlocks;
  std::vector<TTextBytes> FTexts;
  bool FUtf8 = false;
  std::int64_t FCleanFrom = -1, FCleanTo = -1;  // bytes known to hold no over-long form
  std::int64_t FLineFrom = -1, FLineEnd = -1;
  // Bytes that are whole characters: those no match holds before the key
  // (FStop, with FKey), and the line breaks.
  std::array<bool, 256> FStop{};
  std::array<bool, 256> FBreak{};
  bool FBreaksFound = false;  // every break byte below 0x80 is 0x0A..0x0D
  bool FBounded = false;  // the lead characters are known
  bool FKeyOutsideLead = false;  // and the key begins with none of them
  std::vector<std::uint8_t> FTail;  // places near a span's end, with the bytes after it
  findtext::TBytesFinder FFinder;
};

}  // namespace scandroft
