// Line breaks typed in plain texts, rewritten per file to the break the
// file writes: a text typed on one system then finds and writes the breaks
// of files from any other.
#include "engine/matching/matcher_compiler_internal.h"
#include "engine/matching/scandroft_matcher.h"

namespace scandroft {

namespace {

bool HasBreak(WideStringView text) { return text.find_first_of(u"\r\n") != WideStringView::npos; }

// CR LF, LF and CR each become one break of style; nothing else changes
// (a form feed or U+2028 typed is searched as it is).
WideString WithBreaks(WideStringView text, TVXLineBreakStyle style) {
  const WideStringView line = LineBreakStrings[style];
  WideString out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const WideChar c = text[i];
    if (c != u'\r' && c != u'\n') {
      out += c;
      continue;
    }
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    out += line;
  }
  return out;
}

}  // namespace

TVXLineBreakStyle FirstLineBreak(TVXEditorData& data) {
  static const WideString breaks[] = {u"\r", u"\n"};
  TVXDataCursor cursor(0);
  std::int64_t at = -1;
  const std::int32_t found = data.FindAnyText(breaks, cursor, data.Size, at);
  if (found < 0) return lbsLF;
  if (found == 1) return lbsLF;
  // The cursor stands after the CR.
  return cursor.Position < data.Size && data.ReadNext(cursor) == u'\n' ? lbsCRLF : lbsCR;
}

bool TScandroftMatcher::HoldsTypedLineBreak() const {
  for (const WideString& t : SearchTexts)
    if (HasBreak(t)) return true;
  for (const auto& texts : ReplacementTexts)
    for (const WideString& t : texts)
      if (HasBreak(t)) return true;
  for (const WideString& t : ReplacementText)
    if (HasBreak(t)) return true;
  return false;
}

void TScandroftMatcher::ApplyLineBreak(WideString& text) const {
  if (FLineBreak && HasBreak(text)) text = WithBreaks(text, static_cast<TVXLineBreakStyle>(FLineBreak));
}

void TScandroftMatcher::UseLineBreak(TVXLineBreakStyle style) {
  if (!FTypedLineBreaks || style == FLineBreak) return;
  FLineBreak = style;
  for (std::size_t i = 0; i < SearchTexts.size(); ++i) {
    if (!HasBreak(SearchTexts[i])) continue;
    ApplyLineBreak(SearchTexts[i]);
    if (Ascii8Bit && i < SearchBytes.size()) {
      // As the compiler makes them: the byte search without case takes
      // upper case.
      AnsiString bytes(SearchTexts[i].begin(), SearchTexts[i].end());
      SearchBytes[i] = CaseSensitive ? bytes : UpperAscii(bytes);
      FSearchByteArrays[i].assign(SearchBytes[i].begin(), SearchBytes[i].end());
    }
  }
  // What the bytes searches were set up with.
  if (FOtherForms) FOtherForms->Sets.clear();
  for (auto& texts : ReplacementTexts)
    for (WideString& t : texts) ApplyLineBreak(t);
  for (WideString& t : ReplacementText) ApplyLineBreak(t);
}

}  // namespace scandroft
