// One part of an action (main, extra processing or sectioning) compiled
// into the searches the worker runs: its items as plain texts, byte strings
// or regexes, their replacement texts, and the options that govern how they
// are found (matcher_compile.cpp, matcher_find.cpp, matcher_replace.cpp).
//
// Threads: Reset, Compile and FinishCompile run on the thread that prepares
// a run, before the worker exists; the searches and replacements on the
// worker. Abort may come from any thread at any time.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/placeholders/placeholders.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/string_tools.h"
#include "model/types/enums.h"
#include "pattern/engine/pattern_graph.h"

namespace scandroft {

class TPatternMatcher;
class TPatternReplacement;
class TVXEditorDataBinary;
class TScandroftCompileContext;
struct TScandroftRunState;

// The compiled replacement texts of one item (index k-1 for text k).
class TMXMReplace {
 public:
  virtual ~TMXMReplace();
  std::array<std::unique_ptr<TPatternReplacement>, 3> Replacements;  // nil: empty text
  std::int32_t ItemIndex = 0;
};

// A compiled regex: one item, or all items of a concurrent list.
class TMXMRegex : public TMXMReplace {
 public:
  ~TMXMRegex() override;
  std::unique_ptr<TPatternMatcher> Matcher;  // owns the pattern
};

class TScandroftMatcher {
 public:
  explicit TScandroftMatcher(TPartKind kind);
  ~TScandroftMatcher();
  TScandroftMatcher(const TScandroftMatcher&) = delete;
  TScandroftMatcher& operator=(const TScandroftMatcher&) = delete;

  // A part's regexes hold at most this many UTF-16 code units together:
  // compiled, each costs a few hundred bytes, where a literal search costs
  // little more than its text.
  static constexpr std::size_t MaxRegexLength = 1048576;
  // Plain and hex search texts of a part together: the searchers' tables
  // and the copies a run keeps cost about 20 bytes a character, so a text
  // at this limit takes about 350 MB where a longer one could take the
  // whole memory.
  static constexpr std::size_t MaxSearchTextLength = 16777216;

  // ---- inputs, filled from the action before Compile (Reset keeps them)
  TSearchType SearchType = stLiteral;  // Compile may turn a literal regex into plain text
  std::vector<bool> Enabled;          // list types
  std::vector<AnsiString> ItemLabels;  // list types, UTF-8
  WideString SearchText;
  std::array<WideString, 3> ReplacementText;
  AnsiString SearchData;  // hex types
  std::array<AnsiString, 3> ReplacementData;
  std::vector<WideString> SearchList;
  std::array<std::vector<WideString>, 3> ReplacementList;
  std::vector<AnsiString> SearchDataList;
  std::array<std::vector<AnsiString>, 3> ReplacementDataList;
  AnsiString PrefixDelimiter, SearchDelimiter, ReplaceDelimiter;  // UTF-8 (raw bytes for hex)
  bool WholeWords = false;
  bool Concurrent = false;
  bool DotAll = false;
  bool CaseSensitive = false;
  bool CaseAdaptive = false;
  std::uint8_t ReplacementCount = 0;  // 0 to 3
  bool WholeSections = false;
  bool SingleReplacement = false;  // one replacement text serves every item
  std::uint8_t SearchEditIndex = 0;
  std::array<std::uint8_t, 3> ReplacementEditIndex{1, 2, 3};

  // ---- compiled
  const TPartKind Kind;
  bool HasReplacement = false;
  std::int32_t ItemCount = 0;
  std::int32_t PatternCount = 0;  // searches per step: 1 when concurrent
  std::vector<WideString> Labels;
  // All plain-text items are pure ASCII without placeholders: in UTF-8 and
  // single-byte data they are compared as bytes (SearchBytes).
  bool Ascii8Bit = false;
  // Per item; plain texts lower-cased and byte strings upper-cased unless
  // CaseSensitive.
  std::vector<WideString> SearchTexts;
  std::array<std::vector<WideString>, 3> ReplacementTexts;
  std::vector<AnsiString> SearchBytes;
  std::array<std::vector<AnsiString>, 3> ReplacementBytes;
  std::vector<TPlaceholderPieces> SearchPieces;
  std::array<std::vector<TPlaceholderPieces>, 3> ReplacementPieces;
  std::array<TPlaceholderPieces, 3> SinglePieces;  // of the single replacement texts
  // A regex part's single replacement 1, compiled: its escapes and case
  // tokens apply where no match stands for a whole section.
  std::unique_ptr<TPatternReplacement> SingleRegexReplacement;
  std::vector<std::unique_ptr<TMXMRegex>> Items;
  std::vector<std::unique_ptr<TMXMReplace>> Replacers;  // concurrent regex lists with replacements

  // ---- the last match
  TVXDataCursor MatchStart, MatchEnd;
  std::int32_t MatchedItem = 0;
  TMXMRegex* CurrentItem = nullptr;
  TMXMReplace* CurrentReplacer = nullptr;
  bool TooComplex = false;  // a regex gave up on a text

  // Empties what Compile made; the inputs stay.
  void Reset();
  // Raises ESearchTextException, EMXMRegexParser, or ERegexParser for a
  // placeholder refused in a plain or hex text.
  void Compile(TScandroftCompileContext& context);
  // Once every part is compiled: captures nothing reads are dropped.
  void FinishCompile();
  // From any thread: the running search and every later one fail.
  void Abort();
  bool Stopped() const { return FStopped.load(std::memory_order_relaxed); }

  // Publishes data for Abort while searches run over it (each search does
  // so itself; a loop of many searches over one data object takes the lock
  // once instead of twice per match). Nests; the data must outlive it.
  class TSearching {
   public:
    TSearching(TScandroftMatcher& matcher, TVXEditorData& data);
    ~TSearching();
    TSearching(const TSearching&) = delete;
    TSearching& operator=(const TSearching&) = delete;

   private:
    TScandroftMatcher& FMatcher;
    bool FPublished = false;
  };

  // Searches data from start up to limit for item itemIndex (every item
  // when concurrent); lowerLimit: how far back a regex may look.
  bool FindMatch(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                 const TVXDataCursor& start, std::int64_t lowerLimit);
  // Whether CountMatches can stand for a series of FindMatch calls: a
  // regex whose every match belongs to the item searched.
  bool CountsInOneCall() const;
  // The matches FindMatch finds when called again from each match's end
  // (after an empty match from the next unit on) until one ends at limit:
  // up to `most` in one call. The last one is the current match; Counted:
  // the non-empty ones (every one with countEmpty); More: a search after
  // the last one may find others.
  struct TCounted {
    std::int64_t Found = 0, Counted = 0;
    bool More = false;
  };
  TCounted CountMatches(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                        const TVXDataCursor& start, std::int64_t lowerLimit, std::int64_t most, bool countEmpty);
  // Keeps the group texts of the current regex match readable after the
  // searched text changes.
  void KeepGroupTexts();
  // Appends replacement 1 of the current match to target; AdaptReplacementCase
  // with the case of the match (in source) carried over.
  void BuildReplacement(TVXEditorData& target);
  // The single replacement 1 where no match gives groups their values:
  // its text with the placeholders' current values, group references
  // inserting nothing (8-bit for a hex part).
  WideString UnmatchedSingleReplacement() const;
  AnsiString UnmatchedSingleReplacementAnsi() const;
  void AdaptReplacementCase(TVXEditorData& source, TVXEditorData& target);
  // Replaces every match in data from from to the end by its replacement 1.
  void ApplyExtraProcessing(TVXEditorData& data, std::int64_t from);
  // Sets the %groupNSTART% and %groupNSTOP% values of the current match.
  void FillGroupPositions();

  // A line break typed in a plain search or replacement text stands for
  // the line break of the file at hand, whichever of LF, CR LF or CR it
  // writes; the escapes of a regex are not typed breaks and keep their
  // meaning. UseLineBreak rewrites the texts for the next file.
  bool TypedLineBreaks() const { return FTypedLineBreaks; }
  void UseLineBreak(TVXLineBreakStyle style);

  // Rebuilds the plain and hex texts whose pieces hold a placeholder of
  // one of kinds (all but the search texts with replacementOnly).
  void UpdatePlaceholderTexts(bool replacementOnly, TPlaceholderKinds kinds);
  void UpdatePathPlaceholderTexts();

  // The handler a concurrent regex list's pattern calls when an item's
  // branch matched.
  TPatternEventResult ReplaceCallback(TPatternToken& token, TBackTrackInfo& record);

 private:
  class TCompiler;

  bool FindText(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                const TVXDataCursor& start, bool bytes);
  bool MatchItemAt(TVXEditorData& data, std::int32_t item, bool bytes, std::int64_t limit);
  std::int64_t FindOneItem(TVXEditorData& data, std::int32_t item, bool bytes, std::int64_t limit);
  bool FindRegex(TVXEditorData& data, const TVXDataCursor& limit, std::int32_t itemIndex,
                 const TVXDataCursor& start, std::int64_t lowerLimit);
  bool UsesBytes(const TVXEditorData& data) const;
  // Searching ASCII texts as bytes without case (matcher_other_forms.cpp):
  // the stored forms of the characters outside ASCII that fold to one of
  // the texts' characters in data's format (U+212A to k, U+0130 to i).
  struct TOtherForms {
    bool Known = false;
    TVXDataFormat Format = dfBytes;
    std::vector<TBytes> Forms;
    // Per item searched alone (and all items last): its bytes and the forms.
    std::vector<std::vector<TBytes>> Sets;
  };
  const std::vector<TBytes>& OtherForms(const TVXEditorData& data);
  // FindOneItem's bytes search (the items first to last, at least one of
  // those forms in the data's format): the match that ends first, as the
  // search of the decoded text finds it.
  std::int64_t FindBesideOtherForms(TVXEditorDataBinary& data, std::int32_t first, std::int32_t last,
                                    std::int64_t end);
  void SyncByteArrays();
  void IndexPieceKinds();
  WideString RegexReplacement();
  void ReplaceInPlace(TVXEditorData& data);
  bool HoldsTypedLineBreak() const;
  void ApplyLineBreak(WideString& text) const;

  // The patterns point into the run state (the destructor frees them first).
  std::shared_ptr<TScandroftRunState> FRunState;
  std::vector<std::vector<std::uint8_t>> FSearchByteArrays;  // SearchBytes as byte arrays
  std::unique_ptr<TOtherForms> FOtherForms;
  // Per item, the kinds its search and first replacement pieces hold (bit
  // kPathKindBit for path placeholders).
  std::vector<TPlaceholderKinds> FSearchKinds, FReplacementKinds;
  // Where the last non-empty match of the data searched last ended: a
  // search that starts there finds no empty match at its start.
  std::uint64_t FContinueData = 0;  // its Identity
  std::int64_t FContinueAt = -1;
  bool FTypedLineBreaks = false;
  std::uint8_t FLineBreak = 0;  // the style the texts hold; 0: as typed
  std::atomic<bool> FStopped{false};
  // The data being searched, published for Abort under FSearchedLock, so
  // that Abort never reaches data the worker has already freed.
  std::mutex FSearchedLock;
  TVXEditorData* FSearchedData = nullptr;
};

// The first line break of data (LF when it has none).
TVXLineBreakStyle FirstLineBreak(TVXEditorData& data);

}  // namespace scandroft
