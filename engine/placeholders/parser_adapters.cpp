/*
 * Connects the pattern parsers to the run's placeholders. The three GetPlaceholder overrides pass
 * their text and source position to one shared lookup, which differs only in whether the text is a
 * replacement. In replacements, a group reference is first split into name and suffix, and a
 * suffix then turns it into a placeholder for the group's position instead of its text.
 */
#include "engine/placeholders/parser_adapters.h"

#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_graph.h"

namespace scandroft {

namespace {

TPatternPlaceholder* Resolve(const TPlaceholderSettings& s, const WideString& text, std::int64_t startPos,
                             int charWidth, bool isReplacement) {
  if (!s.ExpandPlaceholders || !s.Placeholders) return nullptr;
  // The end position counts in units of the source: 8 characters of width 2 starting at 100 end at
  // 116.
  return s.Placeholders->ResolvePlaceholder(text, s.PartKind, s.LinesAllowed, startPos,
                                            startPos + std::int64_t(text.size()) * charWidth,
                                            isReplacement);
}

}  // namespace

TPatternPlaceholder* TScandroftRegexParser::GetPlaceholder(const WideString& text) {
  return Resolve(Settings, text, LastPos(), SourceCharWidth(), false);
}

TPatternPlaceholder* TScandroftRegexParserMulti::GetPlaceholder(const WideString& text) {
  return Resolve(Settings, text, LastPos(), SourceCharWidth(), false);
}

TPatternReplacement* TScandroftRegexReplaceParser::ParseFor(TPattern& pattern, TPatternGroup* savedChain,
                                                            const TRegexText& source) {
  // Set before Parse, so that references by name can be resolved while it runs.
  FExtraGroups = pattern.FGroupNames;
  return Parse(pattern.FGroups, pattern.FGroups, savedChain, source);
}

TPatternPlaceholder* TScandroftRegexReplaceParser::GetPlaceholder(const WideString& text) {
  return Resolve(Settings, text, LastPos(), SourceCharWidth(), true);
}

TGrammarResult TScandroftRegexReplaceParser::DoGroupPlaceholder(const TRegexElement& e) {
  // With expansion off the grammar element is refused, so the text isn't taken as a group
  // placeholder.
  if (!Settings.ExpandPlaceholders) return grReject;
  return TRegexReplaceParser::DoGroupPlaceholder(e);
}

void TScandroftRegexReplaceParser::SplitGroupSuffix(WideString& name, WideString& suffix) {
  const WideString upper = WideUpperCase(name);
  // The name must be longer than the suffix, so a group called just START keeps its name. 1STARTZ
  // splits into 1 and STARTZ, and 1stop into 1 and STOP.
  auto endsWith = [&](std::size_t longerThan, std::u16string_view s) {
    return upper.size() > longerThan && WideStringView(upper).ends_with(s);
  };
  suffix.clear();
  if (endsWith(4, u"STOP")) suffix = u"STOP";
  else if (endsWith(5, u"STOPZ")) suffix = u"STOPZ";
  else if (endsWith(5, u"START")) suffix = u"START";
  else if (endsWith(6, u"STARTZ")) suffix = u"STARTZ";
  name.resize(name.size() - suffix.size());
}

void TScandroftRegexReplaceParser::AddGroupReference(TPatternGroup* group, const WideString& suffix,
                                                     std::unique_ptr<TPlaceholderOptions> options) {
  if (suffix.empty() || !Settings.Placeholders) {
    TRegexReplaceParser::AddGroupReference(group, suffix, std::move(options));
    return;
  }
  const TPlaceholderKind kind = suffix.starts_with(u"START") ? pkGroupStart : pkGroupStop;
  const TNumberStyle style = suffix.ends_with(u'Z') ? nsDecimalFromZero : nsDecimal;
  // The positions come from the group's captures, which must be kept.
  group->FUsed = true;
  AddReplaceToken(nullptr, Settings.Placeholders->AddGroupPosition(kind, style, std::move(options), group),
                  rcNone);
}

}  // namespace scandroft
