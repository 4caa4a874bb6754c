/*
 * Cuts texts with %NAME% placeholders into pieces and writes numbers into the placeholders that
 * stand for them. A Parse call hands each stretch between percent signs to ResolvePlaceholder,
 * which looks the name up in kRules, checks that it may stand there and takes an object from the
 * matching list, or else asks PathExtracter. Pieces are plain pointers, so the
 * TScandroftPlaceholders object must outlive them. Values later change in place, and joining reads
 * what they hold at that moment. PathExtracter and Unsectioned steer resolving, so they have to be
 * set before parsing.
 */
#include "engine/placeholders/placeholders.h"

#include <string_view>

#include "engine/placeholders/path_placeholders.h"
#include "engine/placeholders/search_errors.h"
#include "foundations/unicode/unicode_tables.h"
#include "platform/format.h"

namespace scandroft {

TScandroftPlaceholder::TScandroftPlaceholder(TPlaceholderKind kind, TNumberStyle style,
                                             std::unique_ptr<TPlaceholderOptions> options,
                                             TPatternGroup* group)
    : Kind(kind), NumberStyle(style), Group(group), FOwnedOptions(std::move(options)) {
  // Read from the member, as the parameter is null after the move; null means no options.
  FOptions = FOwnedOptions.get();
}

WideString JoinPieces(const TPlaceholderPieces& pieces) {
  WideString s;
  for (const TPatternPlaceholder* p : pieces) s += p->FValue;
  return s;
}

AnsiString JoinPiecesAnsi(const TPlaceholderPieces& pieces) {
  AnsiString s;
  for (const TPatternPlaceholder* p : pieces) s += p->FValueAnsi;
  return s;
}

TPlaceholderKinds KindsOf(const TPlaceholderPieces& pieces) {
  TPlaceholderKinds kinds = 0;
  for (TPatternPlaceholder* p : pieces) {
    if (auto* s = dynamic_cast<TScandroftPlaceholder*>(p)) {
      // Kinds 1 to 16 stay clear of bit 31, which marks paths. Two %MATCH% pieces set bit 9 once,
      // giving 512.
      if (s->Kind != pkFixedText) kinds |= TPlaceholderKinds(1) << s->Kind;
    } else if (dynamic_cast<TPathExtracterPlaceholder*>(p)) {
      kinds |= kPathKindBit;
    }
  }
  return kinds;
}

// ---- the lists

namespace {

// Looks for an equal placeholder first, so two plain %MATCH% share one object and one update
// serves both. The list holds unique_ptrs, so a returned pointer stays good when the list grows.
TScandroftPlaceholder* FindOrAdd(TScandroftPlaceholders::TList& list, TPlaceholderKind kind,
                                 TNumberStyle style, std::unique_ptr<TPlaceholderOptions> options,
                                 TPatternGroup* group) {
  for (auto& p : list)
    if (p->Kind == kind && p->NumberStyle == style && p->Group == group && p->SameOptions(options.get()))
      return p.get();
  list.push_back(std::make_unique<TScandroftPlaceholder>(kind, style, std::move(options), group));
  return list.back().get();
}

}  // namespace

TScandroftPlaceholder* TScandroftPlaceholders::AddSectionNumber(
    TPlaceholderKind kind, TNumberStyle style, std::unique_ptr<TPlaceholderOptions> options) {
  return FindOrAdd(SectionNumbers, kind, style, std::move(options), nullptr);
}

TScandroftPlaceholder* TScandroftPlaceholders::AddSection(
    TPlaceholderKind kind, TNumberStyle style, std::unique_ptr<TPlaceholderOptions> options) {
  // Set for numbers too: %LINEN% passes through here as well as %LINE%.
  NeedsContext = true;
  return FindOrAdd(SectionValues, kind, style, std::move(options), nullptr);
}

TScandroftPlaceholder* TScandroftPlaceholders::AddMatchNumber(
    TPlaceholderKind kind, TNumberStyle style, std::unique_ptr<TPlaceholderOptions> options) {
  return FindOrAdd(MatchCounters, kind, style, std::move(options), nullptr);
}

TScandroftPlaceholder* TScandroftPlaceholders::AddMatch(
    TPlaceholderKind kind, TNumberStyle style, std::unique_ptr<TPlaceholderOptions> options) {
  // These four kinds reach outside the match, so the text around it has to be at hand; %MATCH%
  // itself leaves the flag alone.
  if (kind == pkSectionLeft || kind == pkSectionRight || kind == pkLineLeft || kind == pkLineRight)
    NeedsContext = true;
  return FindOrAdd(MatchValues, kind, style, std::move(options), nullptr);
}

TScandroftPlaceholder* TScandroftPlaceholders::AddGroupPosition(
    TPlaceholderKind kind, TNumberStyle style, std::unique_ptr<TPlaceholderOptions> options,
    TPatternGroup* group) {
  return FindOrAdd(GroupPositions, kind, style, std::move(options), group);
}

TScandroftPlaceholder* TScandroftPlaceholders::AddFixedText(const WideString& text) {
  // Fixed runs are added without looking for an equal one; the value set here needs no later
  // update.
  FixedTexts.push_back(std::make_unique<TScandroftPlaceholder>(pkFixedText, nsDecimal, nullptr, nullptr));
  FixedTexts.back()->FValue = text;
  return FixedTexts.back().get();
}

TScandroftPlaceholder* TScandroftPlaceholders::AddFixedTextAnsi(const AnsiString& text) {
  FixedTexts.push_back(std::make_unique<TScandroftPlaceholder>(pkFixedText, nsDecimal, nullptr, nullptr));
  FixedTexts.back()->FValueAnsi = text;
  return FixedTexts.back().get();
}

// ---- resolving

namespace {

enum class TTarget : std::uint8_t { Section, Match, MatchNumber, SectionNumber };

// One row per name and form. The three flags are tested in this order, so the first that fails
// picks the message: %LINELEFT% in a regex is refused as replacement-only even where lines are not
// allowed either.
struct TRule {
  std::u16string_view Name;  // upper case; counters without their N, NZ or NA
  bool Counter;
  TPlaceholderKind Kind;
  TTarget List;
  bool ReplacementOnly;  // 64522 outside replacements and in the sectioning part
  bool NotInSectioning;  // 64523
  bool NeedsLines;       // 64524
};

// SECTION, LINE and MATCH stand twice, told apart by Counter; each pair of Name and Counter must
// stay unique, as the first hit wins.
constexpr TRule kRules[] = {
    {u"SECTION", false, pkSection, TTarget::Section, true, false, false},
    {u"SECTIONLEFT", false, pkSectionLeft, TTarget::Match, true, false, false},
    {u"SECTIONRIGHT", false, pkSectionRight, TTarget::Match, true, false, false},
    {u"SECTION", true, pkSectionNumber, TTarget::SectionNumber, false, false, false},
    {u"LINE", false, pkLine, TTarget::Section, true, false, true},
    {u"LINELEFT", false, pkLineLeft, TTarget::Match, true, false, true},
    {u"LINERIGHT", false, pkLineRight, TTarget::Match, true, false, true},
    {u"LINE", true, pkLineNumber, TTarget::Section, false, true, true},
    {u"MATCH", false, pkMatch, TTarget::Match, true, false, false},
    {u"MATCHSTART", false, pkMatchStart, TTarget::Match, true, false, false},
    {u"MATCHSTOP", false, pkMatchStop, TTarget::Match, true, false, false},
    {u"MATCH", true, pkMatchNumber, TTarget::MatchNumber, false, true, false},
    {u"MATCHFILE", true, pkMatchFileNumber, TTarget::MatchNumber, false, true, false},
    {u"MATCHSECTION", true, pkMatchSectionNumber, TTarget::MatchNumber, false, true, false},
};

const TRule* FindRule(std::u16string_view name, bool counter) {
  for (const TRule& r : kRules)
    if (r.Counter == counter && r.Name == name) return &r;
  return nullptr;
}

// The rule for an upper-cased name and the number style it asks for.
const TRule* FindRule(std::u16string_view upper, bool writtenLowerA, TNumberStyle& style) {
  style = nsDecimal;
  // The whole name goes first: SECTION itself ends in N and would otherwise be cut to SECTIO and
  // lost.
  if (const TRule* r = FindRule(upper, false)) return r;
  // Positions count from zero as a counter does.
  if (upper == u"MATCHSTARTZ" || upper == u"MATCHSTOPZ") {
    style = nsDecimalFromZero;
    return FindRule(upper.substr(0, upper.size() - 1), false);
  }
  std::u16string_view base = upper;
  // LINENZ becomes LINE counted from zero, and SECTIONN becomes SECTION in decimal. A cut name
  // without a counter row, such as MATCHSTARTN, finds nothing.
  if (base.ends_with(u"NZ")) {
    base.remove_suffix(2);
    style = nsDecimalFromZero;
  } else if (base.ends_with(u"NA")) {
    base.remove_suffix(2);
    // Upper-casing has hidden how the final letter was written, so the caller passes it on:
    // %MATCHNa% asks for a, b, c.
    style = writtenLowerA ? nsLowerLetters : nsUpperLetters;
  } else if (base.ends_with(u"N")) {
    base.remove_suffix(1);
  } else {
    return nullptr;
  }
  return FindRule(base, true);
}

}  // namespace

bool IsPlaceholderName(std::u16string_view upperName) {
  TNumberStyle style;
  return FindRule(upperName, false, style) != nullptr;
}

TPatternPlaceholder* TScandroftPlaceholders::ResolvePlaceholder(const WideString& text,
                                                                TPartKind partKind,
                                                                bool linesAllowed,
                                                                std::int64_t startPos,
                                                                std::int64_t endPos,
                                                                bool isReplacement) {
  auto options = std::make_unique<TPlaceholderOptions>();
  WideString name;
  if (text.size() < 2 || !TPlaceholderOptions::ParsePlaceholder(*options, text, name)) return nullptr;
  // Default options are stored as null, so a plain placeholder has one form when FindOrAdd
  // compares.
  if (options->IsDefault()) options.reset();
  const WideString written = name.substr(1, name.size() - 2);
  const WideString upper = WideUpperCase(written);
  TNumberStyle style;
  if (const TRule* rule = FindRule(upper, !written.empty() && written.back() == u'a', style)) {
    auto refuse = [&](const char* message) {
      throw ERegexParser(Format(message, upper), placeholder_messages::kHelpTopic,
                         std::int32_t(startPos), std::int32_t(endPos));
    };
    if (rule->ReplacementOnly && (!isReplacement || partKind == pkSectionPart))
      refuse(placeholder_messages::kReplacementOnly);
    if (rule->NotInSectioning && partKind == pkSectionPart) refuse(placeholder_messages::kNotInSectioning);
    if (rule->NeedsLines && !linesAllowed) refuse(placeholder_messages::kLinesOnly);
    // Of the names that get this far in a search text, this stops the section and line numbers;
    // %MATCHN% passes because its list is MatchNumber.
    if (Unsectioned && !isReplacement && partKind == pkMainPart && rule->List != TTarget::Match &&
        rule->List != TTarget::MatchNumber)
      refuse(placeholder_messages::kSectionedOnly);
    switch (rule->List) {
      case TTarget::Section: return AddSection(rule->Kind, style, std::move(options));
      case TTarget::Match: return AddMatch(rule->Kind, style, std::move(options));
      case TTarget::MatchNumber: return AddMatchNumber(rule->Kind, style, std::move(options));
      case TTarget::SectionNumber:
        // In the sectioning part the number goes to SectionNumbers; elsewhere it is a section
        // value and also raises NeedsContext.
        return partKind == pkSectionPart ? AddSectionNumber(rule->Kind, style, std::move(options))
                                         : AddSection(rule->Kind, style, std::move(options));
    }
  }
  // Path names are tried last, with their percent signs kept and without the part checks above. An
  // unknown name gives null and stays plain text.
  if (PathExtracter) {
    const std::string utf8 = WideToUtf8(name);
    if (PathExtracter->IsPathPlaceholder(utf8)) return PathExtracter->AddPlaceholder(utf8, std::move(options));
  }
  return nullptr;
}

// ---- pieces

template <class S>
TPlaceholderPieces TScandroftPlaceholders::ParsePieces(const S& text, TPartKind partKind,
                                                       bool linesAllowed, bool isReplacement) {
  TPlaceholderPieces pieces;
  auto addFixed = [&](std::size_t from, std::size_t to) {
    if (from >= to) return;
    if constexpr (std::is_same_v<S, WideString>)
      pieces.push_back(AddFixedText(text.substr(from, to - from)));
    else
      pieces.push_back(AddFixedTextAnsi(text.substr(from, to - from)));
  };
  // For "a%MATCH%b" open is 1 and close is 7: the run "a" is added, then the placeholder, runStart
  // becomes 8 and the tail "b" follows after the loop. An error there would carry the positions 2
  // and 16.
  std::size_t runStart = 0;
  std::size_t open = text.find('%');
  // The opening % is never the last character.
  while (open != S::npos && open + 1 < text.size()) {
    const std::size_t close = text.find('%', open + 1);
    if (close == S::npos) break;
    WideString candidate(text.begin() + open, text.begin() + close + 1);
    // Goes through uint8_t so that a byte such as 0xE9 becomes U+00E9; a signed char would widen
    // to U+FFE9.
    if constexpr (!std::is_same_v<S, WideString>)
      for (std::size_t i = 0; i < candidate.size(); ++i)
        candidate[i] = WideChar(std::uint8_t(text[open + i]));
    if (TPatternPlaceholder* p = ResolvePlaceholder(candidate, partKind, linesAllowed,
                                                    std::int64_t(open) * 2, std::int64_t(close + 1) * 2,
                                                    isReplacement)) {
      addFixed(runStart, open);
      pieces.push_back(p);
      runStart = close + 1;
      open = text.find('%', runStart);
    } else {
      open = close;  // "100% %MATCH%": the closing % may open the next one
    }
  }
  // The check keeps a text without placeholders from coming back as one fixed run.
  if (!pieces.empty()) addFixed(runStart, text.size());
  return pieces;
}

TPlaceholderPieces TScandroftPlaceholders::ParsePlaceholderPieces(const WideString& text,
                                                                  TPartKind partKind,
                                                                  bool linesAllowed,
                                                                  bool isReplacement) {
  return ParsePieces(text, partKind, linesAllowed, isReplacement);
}

TPlaceholderPieces TScandroftPlaceholders::ParsePlaceholderPiecesAnsi(const AnsiString& text,
                                                                      TPartKind partKind,
                                                                      bool linesAllowed,
                                                                      bool isReplacement) {
  return ParsePieces(text, partKind, linesAllowed, isReplacement);
}

// ---- numbers

AnsiString NumberToLetters(std::int64_t value, bool upperCase) {
  AnsiString s;
  const char a = upperCase ? 'A' : 'a';
  while (value > 0) {
    // Stepping down first maps 1..26 to 0..25, as this notation has no zero digit. 28 becomes 27:
    // B is written and 1 remains, which becomes 0: A goes in front, giving AB.
    --value;
    s.insert(s.begin(), char(a + value % 26));
    value /= 26;
  }
  return s;
}

namespace {

// Expects a number counted from one, positions included: the from-zero style turns 1 into 0. The
// default branch serves the lower-case letters.
AnsiString NumberText(const TScandroftPlaceholder& p, std::int64_t value) {
  switch (p.NumberStyle) {
    case nsDecimal: return std::to_string(value);
    case nsDecimalFromZero: return std::to_string(value - 1);
    case nsUpperLetters: return NumberToLetters(value, true);
    default: return NumberToLetters(value, false);
  }
}

}  // namespace

void FormatPlaceholderNumber(TScandroftPlaceholder& placeholder, std::int64_t value) {
  const AnsiString s = NumberText(placeholder, value);
  // The text is digits, a minus sign or ASCII letters, so widening it character by character is
  // exact.
  placeholder.SetValue(WideString(s.begin(), s.end()));
}

void FormatPlaceholderNumberAnsi(TScandroftPlaceholder& placeholder, std::int64_t value) {
  placeholder.SetValueAnsi(NumberText(placeholder, value));
}

}  // namespace scandroft
