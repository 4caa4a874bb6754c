// Match, section and line placeholders (%MATCH%, %LINEN%, %SECTIONLEFT:U% ...)
// of a run: resolved while the action's parts compile, given their values
// by the worker as files, sections, lines and matches pass.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "pattern/engine/placeholder.h"
#include "platform/strings.h"

namespace scandroft {

class TPatternGroup;
class TScandroftPathExtracter;

// What a placeholder stands for.
enum TPlaceholderKind : std::uint8_t {
  pkFixedText = 0,       // a literal run of a text with placeholders
  pkSection = 1,
  pkSectionLeft = 2,     // section start to match start
  pkSectionRight = 3,    // match end to section end
  pkSectionNumber = 4,
  pkLine = 5,
  pkLineLeft = 6,
  pkLineRight = 7,
  pkLineNumber = 8,
  pkMatch = 9,
  pkMatchNumber = 10,         // in the whole run
  pkMatchFileNumber = 11,     // in its file
  pkMatchSectionNumber = 12,  // in its section
  pkMatchStart = 13,          // byte offset in the searched text
  pkMatchStop = 14,
  pkGroupStart = 15,          // %groupNSTART%: byte offset of the group's capture
  pkGroupStop = 16,
};

// How numbers are written.
enum TNumberStyle : std::uint8_t {
  nsDecimal = 0,
  nsDecimalFromZero = 1,  // one less
  nsUpperLetters = 2,     // A .. Z, AA ...
  nsLowerLetters = 3,
};

// Which part of the action a text belongs to.
enum TPartKind : std::uint8_t { pkMainPart = 0, pkExtraPart = 1, pkSectionPart = 2 };

// A set of kinds, bit k for kind k; kPathKindBit marks path placeholders.
using TPlaceholderKinds = std::uint32_t;
inline constexpr TPlaceholderKinds kPathKindBit = TPlaceholderKinds(1) << 31;
constexpr TPlaceholderKinds KindSet(std::initializer_list<TPlaceholderKind> kinds) {
  TPlaceholderKinds s = 0;
  for (TPlaceholderKind k : kinds) s |= TPlaceholderKinds(1) << k;
  return s;
}

class TScandroftPlaceholder : public TPatternPlaceholder {
 public:
  TScandroftPlaceholder(TPlaceholderKind kind, TNumberStyle style,
                        std::unique_ptr<TPlaceholderOptions> options, TPatternGroup* group);
  const TPlaceholderKind Kind;
  const TNumberStyle NumberStyle;
  TPatternGroup* const Group;  // kinds 15 and 16

 private:
  std::unique_ptr<TPlaceholderOptions> FOwnedOptions;
};

// A plain or hex text with placeholders, as its pieces in text order: fixed
// runs and placeholders. Empty for a text without placeholders.
using TPlaceholderPieces = std::vector<TPatternPlaceholder*>;

// The pieces' current values joined (8-bit values for the Ansi form).
WideString JoinPieces(const TPlaceholderPieces& pieces);
AnsiString JoinPiecesAnsi(const TPlaceholderPieces& pieces);
// The kinds of the pieces' placeholders, fixed runs left out.
TPlaceholderKinds KindsOf(const TPlaceholderPieces& pieces);

// The placeholders of one run, one list per moment their values change.
// All placeholders, pieces and replacement trees of the run point into it.
class TScandroftPlaceholders {
 public:
  using TList = std::vector<std::unique_ptr<TScandroftPlaceholder>>;

  explicit TScandroftPlaceholders(TScandroftPathExtracter* pathExtracter = nullptr)
      : PathExtracter(pathExtracter) {}

  TList SectionNumbers;  // kind 4 in the sectioning part
  TList SectionValues;   // kinds 1, 4, 5, 8
  TList MatchCounters;   // kinds 10-12
  TList MatchValues;     // kinds 2, 3, 6, 7, 9, 13, 14
  TList FixedTexts;      // kind 0
  TList GroupPositions;  // kinds 15, 16: owned here, values set per match
  // Some placeholder needs the text of the section or the line.
  bool NeedsContext = false;
  // Resolves path placeholders when set (not owned).
  TScandroftPathExtracter* PathExtracter;
  // The run does not section files: a match's section is its line, known
  // only once the match is found, so the main part cannot search for it.
  bool Unsectioned = false;

  // Find-or-add: a placeholder of the same kind, style, group and options
  // is shared (and options dropped).
  TScandroftPlaceholder* AddSectionNumber(TPlaceholderKind kind, TNumberStyle style,
                                          std::unique_ptr<TPlaceholderOptions> options);
  TScandroftPlaceholder* AddSection(TPlaceholderKind kind, TNumberStyle style,
                                    std::unique_ptr<TPlaceholderOptions> options);
  TScandroftPlaceholder* AddMatchNumber(TPlaceholderKind kind, TNumberStyle style,
                                        std::unique_ptr<TPlaceholderOptions> options);
  TScandroftPlaceholder* AddMatch(TPlaceholderKind kind, TNumberStyle style,
                                  std::unique_ptr<TPlaceholderOptions> options);
  TScandroftPlaceholder* AddGroupPosition(TPlaceholderKind kind, TNumberStyle style,
                                          std::unique_ptr<TPlaceholderOptions> options,
                                          TPatternGroup* group);
  TScandroftPlaceholder* AddFixedText(const WideString& text);
  TScandroftPlaceholder* AddFixedTextAnsi(const AnsiString& text);

  // text: "%" to "%" with options; positions for the error. Nil when the
  // text is no placeholder. Raises ERegexParser when the placeholder is
  // not allowed where it stands.
  TPatternPlaceholder* ResolvePlaceholder(const WideString& text, TPartKind partKind,
                                          bool linesAllowed, std::int64_t startPos,
                                          std::int64_t endPos, bool isReplacement);

  // The pieces of a plain text (Ansi: a byte string, one character per
  // byte); positions for errors count two bytes per character in both.
  TPlaceholderPieces ParsePlaceholderPieces(const WideString& text, TPartKind partKind,
                                            bool linesAllowed, bool isReplacement);
  TPlaceholderPieces ParsePlaceholderPiecesAnsi(const AnsiString& text, TPartKind partKind,
                                                bool linesAllowed, bool isReplacement);

 private:
  template <class S>
  TPlaceholderPieces ParsePieces(const S& text, TPartKind partKind, bool linesAllowed,
                                 bool isReplacement);
};

// Sets the value from a number by the placeholder's style, options applied.
void FormatPlaceholderNumber(TScandroftPlaceholder& placeholder, std::int64_t value);
void FormatPlaceholderNumberAnsi(TScandroftPlaceholder& placeholder, std::int64_t value);

// Whether upperName (no percent signs, no options) names a match, section
// or line placeholder: "MATCH", "SECTIONNZ", "MATCHSTOPZ" ... The boxes'
// colouring asks the same table the compiler resolves with.
bool IsPlaceholderName(std::u16string_view upperName);

// Letters for a number: bijective base 26 (1 A, 26 Z, 27 AA); empty below 1.
AnsiString NumberToLetters(std::int64_t value, bool upperCase);

}  // namespace scandroft
