// The backtracking matcher: runs one TPattern over editor data between two
// positions.  It never recurses: choice points, group frames and capture
// undo entries live in explicit lists that are reused by every attempt, and
// a search gives up ("too complex") when those lists reach
// MaxBackTrackRecords entries or one attempt resumes MaxBackTrackSteps
// choice points.
//
// A matcher, its pattern and its groups belong to one thread.  The one call
// allowed from another thread is Abort, which only sets an atomic flag.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "pattern/engine/byte_chain.h"
#include "pattern/engine/byte_runs.h"
#include "pattern/engine/lazy_dfa.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/required_scan.h"
#include "pattern/engine/start_scan.h"
#include "pattern/engine/start_text_scan.h"
#include "pattern/engine/stop_flags.h"

namespace scandroft {

class TReplaceToken;
class TPatternReplacement;

class TPatternMatcher {
 public:
  static constexpr std::int32_t MaxBackTrackRecords = 1000000;
  static constexpr std::int32_t MaxBackTrackSteps = 1000000;

  TVXEditorData* FData = nullptr;       // nil between searches that found nothing
  TVXDataCursor FRangeStart, FRangeEnd;  // first and last position a match may start at
  std::int64_t FStartLimit = 0;          // the text visible to the pattern
  std::int64_t FEndLimit = 0;
  TVXDataCursor FMatchStart, FMatchEnd;
  bool FContinue = false;  // the search starts where a non-empty match ended
  bool FFound = false;
  bool FTooComplex = false;
  TPattern* FPattern = nullptr;  // owned
  // The start scans may skip over stored bytes (off: character by character;
  // the tests compare the two).
  bool FByteScan = true;

  TPatternMatcher();
  explicit TPatternMatcher(TPattern* pattern);
  TPatternMatcher(const TPatternMatcher&) = delete;
  TPatternMatcher& operator=(const TPatternMatcher&) = delete;
  ~TPatternMatcher();

  // The whole data: limits 0 and Size, start positions 0 to Size.
  bool FindFirst(TVXEditorData* data);
  // Start positions rangeStart..rangeEnd; nothing outside startLimit..endLimit
  // is read, and anchors treat the limits as the edges of the text.
  bool FindInRange(const TVXDataCursor& rangeStart, const TVXDataCursor& rangeEnd, std::int64_t startLimit,
                   std::int64_t endLimit, TVXEditorData* data, bool continueSearch);
  // The next match after the current one.  Matches never overlap; an empty
  // match right at the end of a non-empty one is not reported.
  bool FindNext();

  // What CountInRange found: how many matches, how many of them count, the
  // last one, and whether a search after it may find more.
  struct TCounted {
    std::int64_t Found = 0;
    std::int64_t Counted = 0;
    TVXDataCursor LastStart, LastEnd;
    bool More = false;
  };
  // The matches FindInRange finds when called again from each match's end
  // (after an empty match from the unit after it, as ReadNext moves) until
  // one ends at the end limit: up to `most` of them in one call, which sets
  // the search up once. Counted: the non-empty ones, or every one with
  // countEmpty. Groups hold nothing useful afterwards.
  TCounted CountInRange(const TVXDataCursor& rangeStart, const TVXDataCursor& rangeEnd, std::int64_t startLimit,
                        std::int64_t endLimit, TVXEditorData* data, bool continueSearch, std::int64_t most,
                        bool countEmpty);

  // Callable from any thread: the running search returns false soon.
  void Abort() { FAborted.store(true, std::memory_order_relaxed); }
  bool Aborted() const { return FStops.Raised(); }
  // A flag of the owner's (a run's abort) that ends every search as Abort
  // does, also one that starts after it was raised; nil: none.
  void WatchStop(const std::atomic<bool>* flag) { FStops.Owner = flag; }
  void DetachData() { FData = nullptr; }
  void ClearGroups();

  std::int64_t MatchStart() const { return FMatchStart.Position; }
  std::int64_t MatchEnd() const { return FMatchEnd.Position; }

  // Text of the group's last capture (group 0 when nil), cached in the group.
  void GetGroupText(TPatternGroup* group, WideString& text);
  WideString GetGroupText(TPatternGroup* group = nullptr);
  // Copy of the last capture's data, owned by the group; nil when empty.
  TVXEditorData* GetGroupCopy(TPatternGroup* group);
  void CacheGroupCopies();
  void CacheNamedGroupCopies();
  void CacheGroupTexts();
  void CacheNamedGroupTexts();

  // Replacement of the current match (replacement.cpp).
  void BuildReplacement(const TReplaceToken* first, WideString& text);
  WideString BuildReplacement(const TPatternReplacement& replacement);
  void AppendReplacement(const TReplaceToken* first, TVXEditorData* target);
  // Replaces the match in the searched data; FMatchEnd moves behind the
  // replacement and the range end and end limit move with it.
  void ReplaceMatch(const TReplaceToken* first);
  void DeleteMatch();

  // Entries in the matcher's lists at their deepest (for tests and tuning).
  std::size_t PeakRecords() const { return FPeakRecords; }

 private:
  struct TFrame;
  struct TChoice;
  enum class TKind : std::uint8_t;
  enum class TStep : std::uint8_t;
  class TAttempt;

  bool Search();
  // What FindInRange and CountInRange search: the range, the limits and
  // where the search starts.
  void SetRange(const TVXDataCursor& rangeStart, const TVXDataCursor& rangeEnd, std::int64_t startLimit,
                std::int64_t endLimit, TVXEditorData* data, bool continueSearch);
  // Search in two halves: what holds for a whole series of searches over
  // the same data, and one search from FMatchStart.
  bool PrepareSearch();
  bool SearchOn();
  // After a match from a run of the lone token's bytes: the bytes after it
  // are matches too, up to at most `most`; the current match moves to the
  // last of them. How many it added.
  std::int64_t TakeLoneRun(std::int64_t most);
  // Counts a lone token's matches from FMatchStart over the stored bytes
  // while the start scan's table can judge them, up to most in all; moves
  // FMatchStart on to where the characters must judge. False when the bytes
  // cannot be counted so.
  bool CountLoneBytes(std::int64_t most, TCounted& c);
  // The same for a chain TByteChain walks: from each byte the start scan
  // does not skip, up to where the walk is unsure or a byte is part of a
  // longer character.
  bool CountChainBytes(std::int64_t most, TCounted& c);
  // The token ScanLead scans for when no other scan applies (nil: none).
  const TPatternToken* LeadToken() const;
  // Where a match may no longer start: past the range's last start, or at
  // the end limit.
  std::int64_t StartBound() const { return std::min(FRangeEnd.Position + 1, FEndLimit); }
  bool Attempt(TPatternToken* chain, const TVXDataCursor& start, bool rejectEmpty, TVXDataCursor& end);
  // The main chain's attempt, over stored bytes where TByteChain can decide.
  bool AttemptMain(const TVXDataCursor& pos, bool rejectEmpty, TVXDataCursor& end);
  // The pattern's one token when a match is that token taken once and
  // nothing else (no capture, test or event): the start scan that finds it
  // has read the whole match.
  static const TPatternToken* LoneToken(const TPattern& pattern);
  bool ScanStart(TVXDataCursor& pos);
  bool ScanRequired(TVXDataCursor& pos);
  bool ScanLead(TVXDataCursor& pos);
  bool ScanStartTexts(TVXDataCursor& pos);
  bool ScanFirstChars(TVXDataCursor& pos);
  bool ScanLineStarts(TVXDataCursor& pos);
  void SkipRun(TVXDataCursor& pos);
  bool SeekRunText(TVXDataCursor& pos);
  // The run text's next place at or after r; false when no byte search applies.
  bool FindRunText(TVXDataCursor& r, bool& found);
  bool ScanToken(const TPatternToken* t, TVXDataCursor& pos);
  // ScanToken, past runs too short for the token's minimum.
  bool ScanRun(const TPatternToken* t, TVXDataCursor& pos);
  bool ScanText(const WideString& text, bool ignoreCase, TVXDataCursor& pos);
  void EndSearch(bool found);
  void AfterEdit();
  // Before a new search: drops what the searches ahead learnt unless it
  // still holds.
  void KeepOrForget();

  // Character access within the limits.
  bool ReadFwd(TVXDataCursor& p, WideChar& c);
  bool ReadBack(TVXDataCursor& p, WideChar& c);
  // One character: a surrogate pair whole when both halves are inside the
  // limits (a lone half is a character of its own).
  bool ReadCharFwd(TVXDataCursor& p, char32_t& c);
  bool ReadCharBack(TVXDataCursor& p, char32_t& c);
  // Moves over one character without limits (a start position or a run
  // given back): never between the halves of a pair.
  char32_t NextChar(TVXDataCursor& p);
  char32_t PreviousChar(TVXDataCursor& p);
  bool Step(TVXDataCursor& p, bool backward, WideChar& c) { return backward ? ReadBack(p, c) : ReadFwd(p, c); }
  // The n bytes from `at` when each is a character below 0x80 on its own
  // (FAsciiBytes) and all lie within the limits; null: ask the characters.
  const std::uint8_t* AsciiBytesAt(std::int64_t at, std::int64_t n);

  // Token tests (matcher_tokens.cpp).
  bool TestZeroWidth(const TPatternToken* t, const TVXDataCursor& p);
  bool MatchOne(const TPatternToken* t, TVXDataCursor& p, const WideString* value);
  bool MatchTextAt(const WideString& text, bool ignoreCase, bool backward, TVXDataCursor& p);
  bool IsLineStart(const TVXDataCursor& p);
  bool IsLineEnd(const TVXDataCursor& p);
  bool IsTextEndZ(const TVXDataCursor& p);
  bool IsWordBoundary(const TVXDataCursor& p);
  // The value a backreference or placeholder token matches; false when a
  // backreference's group has no capture.
  bool TokenValue(const TPatternToken* t, WideString& value);

  // Every choice point goes through here: it records the frame and trail
  // sizes to restore.
  bool PushChoice(TKind kind, TPatternToken* t, const TVXDataCursor& pos, const TVXDataCursor& entry = {},
                  const TVXDataCursor& aux = {}, std::int32_t count = 0);
  bool PushFrame(const TFrame& f);
  bool PushCapture(TPatternGroup* g, const TVXDataCursor& start, const TVXDataCursor& end);
  void UndoTrail(std::size_t size);
  TFrame& MutableFrame();
  bool Full();

  std::atomic<bool> FAborted{false};
  TStopFlags FStops{&FAborted, nullptr};  // read by the searches ahead too
  bool FLastMatchEmpty = false;
  std::vector<TFrame> FFrames;
  std::vector<TChoice> FChoices;
  std::vector<TPatternGroup*> FTrail;
  std::int32_t FCurFrame = -1;
  std::size_t FPeakRecords = 0;
  TPatternToken* FPrevToken = nullptr;
  TByteSkipTable FStartSkip;
  TByteSkipTable FLineSkip;
  TByteSkipTable FRunSkip;
  TRequiredScan FRequired;
  // The stretch of starts the required texts allow: up to this position
  // (-1: none found yet in this search; past every position: not in use).
  std::int64_t FStretchEnd = -1;
  TStartTextScan FStartTexts;
  // The run text's next place from FRunTextFrom on (-1: none up to the end
  // limit); FRunTextFrom past every position: not known.
  std::int64_t FRunTextFrom = INT64_MAX, FRunTextAt = -1;
  // The run text's own search over the stored bytes (empty list: the
  // foundations search instead).
  TRequiredScan FRunTextScan;
  std::vector<TRequiredText> FRunTexts;
  bool FRunTextsKnown = false;
  std::int32_t FRunTextRequired = -1;  // the run text's place among the required texts
  TVXDataFormat FRunTextsFormat = dfBytes;
  findtext::TBytesFinder FTextFinder;  // the byte search of a text token or the run text
  bool FAsciiBytes = false;  // a byte below 0x80 is that character (in this search)
  bool FStartTextsOn = false;  // in this search
  // The match FStartTexts found whole at FFoundAt (-1: none).
  std::int64_t FFoundAt = -1, FFoundEnd = -1;
  const TPatternToken* FLoneToken = nullptr;  // LoneToken of the pattern FLoneTokenSerial
  // Bytes the start scan saw as one-byte characters the lone token takes,
  // each a match of its own (empty when From >= To).
  std::int64_t FLoneRunFrom = -1, FLoneRunTo = -1;
  std::uint64_t FLoneTokenSerial = 0;
  TLazyDfa FDfa;
  TByteRuns FByteRuns;
  TByteChain FByteChain;
  bool FByteChainOn = false;  // in this search
  bool FDfaOn = false;  // in this search, with the required texts
  bool FRequiredOn = false;  // in this search
  // What the last search ran over (KeepOrForget).
  struct TKept {
    std::uint64_t Serial = 0;
    std::uint64_t Data = 0;  // its Identity: another object may take its address
    std::uint64_t Edits = 0;
    std::int64_t Size = -1;
    TVXDataFormat Format = dfBytes;
    std::int64_t EndLimit = -1;
  } FKept;
};

}  // namespace scandroft
