// What one repetition of each kind of token matches, and the position tests
// of the zero-width tokens.
#include "pattern/engine/matcher.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/placeholder.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::CategoryOf;
using pattern_detail::IsCombiningMarkCodePoint;
using pattern_detail::IsWordChar;
using pattern_detail::IsWordCodePoint;
using pattern_detail::LowerOf;

namespace {

// The characters the line tests treat as breaks. CR directly followed by LF counts as one break,
// so those two are tested apart from the other five.
constexpr WideChar LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D, NEL = 0x85, LS = 0x2028, PS = 0x2029;

}  // namespace

// Reads one code unit inside the limits. On false both p and c keep their old values.
bool TPatternMatcher::ReadFwd(TVXDataCursor& p, WideChar& c) {
  if (p.Position >= FEndLimit) return false;
  c = FData->ReadNext(p);
  return true;
}

bool TPatternMatcher::ReadBack(TVXDataCursor& p, WideChar& c) {
  if (p.Position <= FStartLimit) return false;
  c = FData->ReadPrevious(p);
  return true;
}

// Gives direct access to n bytes so that callers can bypass the cursor. Null does not mean a
// mismatch, just that the characters must be read one by one: the range crosses a limit, the span
// is short or starts elsewhere, or a byte is 0x80 or above. With each byte below 0x80, byte
// offsets and character counts agree.
const std::uint8_t* TPatternMatcher::AsciiBytesAt(std::int64_t at, std::int64_t n) {
  if (!FAsciiBytes || at < FStartLimit || at + n > FEndLimit) return nullptr;
  const TVXByteSpan s = FData->GetByteSpan(at, at + n);
  if (s.Size < n || !s.Data || s.Position != at) return nullptr;
  for (std::int64_t i = 0; i < n; ++i)
    if (s.Data[i] >= 0x80) return nullptr;
  return s.Data;
}

namespace {

bool IsHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Each surrogate carries ten bits, the high one the upper ten: D801 DC00 gives 0x10000 + (1 << 10)
// + 0 = U+10400.
char32_t Combine(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

}  // namespace

// Joins a surrogate pair when both halves lie before FEndLimit. The second half is read through a
// copy of p, so a high surrogate followed by anything else is returned alone, with p just after
// it.
bool TPatternMatcher::ReadCharFwd(TVXDataCursor& p, char32_t& c) {
  if (p.Position >= FEndLimit) return false;
  c = FData->ReadNext(p);
  if (IsHigh(c) && p.Position < FEndLimit) {
    TVXDataCursor q = p;
    const char32_t d = FData->ReadNext(q);
    if (IsLow(d)) {
      p = q;
      c = Combine(c, d);
    }
  }
  return true;
}

// Going backward the low half is met first, hence the swapped arguments of Combine. A pair cut by
// FStartLimit gives its low half alone.
bool TPatternMatcher::ReadCharBack(TVXDataCursor& p, char32_t& c) {
  if (p.Position <= FStartLimit) return false;
  c = FData->ReadPrevious(p);
  if (IsLow(c) && p.Position > FStartLimit) {
    TVXDataCursor q = p;
    const char32_t d = FData->ReadPrevious(q);
    if (IsHigh(d)) {
      p = q;
      c = Combine(d, c);
    }
  }
  return true;
}

// Unlike ReadCharFwd, this looks as far as the end of the data, not FEndLimit, and does not check
// the first read: the caller must know that a character follows p.
char32_t TPatternMatcher::NextChar(TVXDataCursor& p) {
  const char32_t c = FData->ReadNext(p);
  if (!IsHigh(c) || p.Position >= FData->Size) return c;
  TVXDataCursor q = p;
  const char32_t d = FData->ReadNext(q);
  if (!IsLow(d)) return c;
  p = q;
  return Combine(c, d);
}

// Here p must be past 0, and a pair is joined even when FStartLimit lies between its halves.
char32_t TPatternMatcher::PreviousChar(TVXDataCursor& p) {
  const char32_t c = FData->ReadPrevious(p);
  if (!IsLow(c) || p.Position <= 0) return c;
  TVXDataCursor q = p;
  const char32_t d = FData->ReadPrevious(q);
  if (!IsHigh(d)) return c;
  p = q;
  return Combine(d, c);
}

bool TPatternMatcher::IsLineStart(const TVXDataCursor& p) {
  TVXDataCursor q = p;
  WideChar c;
  // Text before FStartLimit counts as absent, so the limit itself starts a line.
  if (!ReadBack(q, c)) return true;
  if (c == LF || c == VT || c == FF || c == NEL || c == LS || c == PS) return true;
  if (c != CR) return false;
  TVXDataCursor r = p;
  WideChar d;
  return !ReadFwd(r, d) || d != LF;  // not between CR and LF
}

bool TPatternMatcher::IsLineEnd(const TVXDataCursor& p) {
  TVXDataCursor q = p;
  WideChar c;
  if (!ReadFwd(q, c)) return true;
  if (c == VT || c == FF || c == CR || c == NEL || c == LS || c == PS) return true;
  // An LF with a CR before it ends no line of its own, as the line already ended before the CR. In
  // a, CR, LF position 1 is a line end and position 2 is not.
  if (c != LF) return false;
  TVXDataCursor r = p;
  WideChar d;
  return !ReadBack(r, d) || d != CR;
}

bool TPatternMatcher::IsTextEndZ(const TVXDataCursor& p) {
  // Steps by characters, not by the format's smallest width, so multi-byte
  // breaks (NEL, LS, PS in UTF-8) count too.
  TVXDataCursor q = p;
  WideChar c;
  if (!ReadFwd(q, c)) return true;
  // One character is left. IsLineEnd also looks behind p, so the place between a final CR and LF
  // is refused, while the place before that CR is accepted by the last line.
  if (q.Position >= FEndLimit) return IsLineEnd(p);
  WideChar d;
  return c == CR && ReadFwd(q, d) && d == LF && q.Position >= FEndLimit;
}

bool TPatternMatcher::IsWordBoundary(const TVXDataCursor& p) {
  // Between two bytes that are characters, or at a limit next to one.
  const bool atStart = p.Position <= FStartLimit, atEnd = p.Position >= FEndLimit;
  if (!atStart || !atEnd) {
    // Next to a limit one byte is enough, otherwise two are needed. b[0] is the character before
    // p, except at the start limit, where it is the one after.
    const std::int64_t from = atStart ? p.Position : p.Position - 1;
    if (const std::uint8_t* b = AsciiBytesAt(from, (atStart || atEnd) ? 1 : 2)) {
      const bool before = !atStart && IsWordChar(WideChar(b[0]));
      const bool after = !atEnd && IsWordChar(WideChar(b[atStart ? 0 : 1]));
      return before != after;
    }
  }
  // Whole characters: a letter above U+FFFF is a word character.
  TVXDataCursor q = p;
  char32_t c;
  const bool hasBefore = ReadCharBack(q, c);
  const bool before = hasBefore && IsWordCodePoint(c);
  q = p;
  const bool hasAfter = ReadCharFwd(q, c);
  const bool after = hasAfter && IsWordCodePoint(c);
  if (!hasBefore && !hasAfter) return true;  // an empty text is a boundary
  return before != after;
}

// Tests a token without moving p. The first flag found set decides, and a token with none of them
// passes.
bool TPatternMatcher::TestZeroWidth(const TPatternToken* t, const TVXDataCursor& p) {
  if (t->FLineStart) return IsLineStart(p);
  if (t->FLineEnd) return IsLineEnd(p);
  if (t->FTextEndZ) return IsTextEndZ(p);
  // The comparison flips the result for the negated token: where there is no boundary, false !=
  // true holds.
  if (t->FWordBoundary) return IsWordBoundary(p) != t->FNotWordBoundary;
  if (t->FMatchStartAnchor) return p.Position == FRangeStart.Position;
  if (t->FAnchor) return t->FBackward ? p.Position <= FStartLimit : p.Position >= FEndLimit;
  return true;
}

// Produces a text fit for MatchOne's value argument. False means that the group has no capture; a
// captured empty text is different and gives true with an empty value.
bool TPatternMatcher::TokenValue(const TPatternToken* t, WideString& value) {
  if (t->FBackrefGroup) {
    TPatternGroup* g = t->FBackrefGroup;
    if (g->FCount == 0 || g->GetLastStart() < 0) return false;
    GetGroupText(g, value);
  } else if (t->FPlaceholder) {
    value = t->FPlaceholder->FValue;
  } else {
    value.clear();
  }
  // MatchTextAt folds just the data's side, so the value is lowered here. It is a copy, which
  // leaves the group's cached text and the placeholder unchanged.
  if (t->FCaseInsensitive) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i + 1 < value.size() && IsHigh(value[i]) && IsLow(value[i + 1])) {
        const char32_t l = AstralLowerOf(Combine(value[i], value[i + 1]));
        // Splits the lowered code point into a pair again: U+10428 leaves 0x428, whose upper bits
        // give D801 and whose low ten bits, 0x28, give DC28.
        value[i] = static_cast<WideChar>(0xD800 + ((l - 0x10000) >> 10));
        value[++i] = static_cast<WideChar>(0xDC00 + ((l - 0x10000) & 0x3FF));
      } else {
        value[i] = LowerOf(value[i]);
      }
    }
  }
  return true;
}

namespace {

// Whether text holds a surrogate pair at i (as lowered text does for a
// character above U+FFFF).
bool PairAt(const WideString& text, std::size_t i) {
  return i + 1 < text.size() && IsHigh(text[i]) && IsLow(text[i + 1]);
}

}  // namespace

// With ignoreCase, text must already be lowered. An empty text matches without moving p. After a
// mismatch p has moved part of the way, so a caller that wants to try something else needs its own
// copy.
bool TPatternMatcher::MatchTextAt(const WideString& text, bool ignoreCase, bool backward, TVXDataCursor& p) {
  WideChar c;
  if (!backward) {
    const auto n = static_cast<std::int64_t>(text.size());
    // Taking one byte per code unit of text is sound even if text holds other than ASCII: such a
    // unit equals none of these bytes, so the comparison fails as it should.
    if (const std::uint8_t* b = AsciiBytesAt(p.Position, n)) {
      // As the characters: a mismatch leaves p after the character that differs.
      for (std::int64_t i = 0; i < n; ++i) {
        const WideChar x = ignoreCase ? LowerOf(WideChar(b[i])) : WideChar(b[i]);
        if (x != text[static_cast<std::size_t>(i)]) {
          p.Position += i + 1;
          // Position was changed directly, so the cursor has to be brought in line with it before
          // the next read.
          FData->ResyncCursor(p);
          return false;
        }
      }
      p.Position += n;
      FData->ResyncCursor(p);
      return true;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The case of such a character shows in the whole code point, not in its halves. Without
      // ignoreCase the halves are simply compared unit by unit.
      if (ignoreCase && PairAt(text, i)) {
        // A whole character above U+FFFF, folded as one.
        char32_t whole;
        if (!ReadCharFwd(p, whole) || AstralLowerOf(whole) != Combine(text[i], text[i + 1])) return false;
        ++i;
        continue;
      }
      if (!ReadFwd(p, c)) return false;
      if ((ignoreCase ? LowerOf(c) : c) != text[i]) return false;
    }
  } else {
    // The test comes before the decrement, so i runs from size - 1 down to 0 without wrapping.
    for (std::size_t i = text.size(); i-- > 0;) {
      if (ignoreCase && i > 0 && PairAt(text, i - 1)) {
        char32_t whole;
        if (!ReadCharBack(p, whole) || AstralLowerOf(whole) != Combine(text[i - 1], text[i])) return false;
        --i;
        continue;
      }
      if (!ReadBack(p, c)) return false;
      if ((ignoreCase ? LowerOf(c) : c) != text[i]) return false;
    }
  }
  return true;
}

// Matches one repetition in the token's direction, moving p. A given value takes precedence over
// the token's own text, even when it is empty. On false p may have moved.
bool TPatternMatcher::MatchOne(const TPatternToken* t, TVXDataCursor& p, const WideString* value) {
  const bool back = t->FBackward;
  if (value) return MatchTextAt(*value, t->FCaseInsensitive, back, p);
  if (!t->FText.empty()) return MatchTextAt(t->FText, t->FCaseInsensitive, back, p);
  char32_t c;
  if (t->FCombiningSequence) {
    auto mark = [](char32_t x) { return IsCombiningMarkCodePoint(x); };
    if (!back) {
      if (!ReadCharFwd(p, c) || mark(c)) return false;
      // q looks ahead and p follows it over marks alone, so the first character that is not a mark
      // stays unread.
      TVXDataCursor q = p;
      while (ReadCharFwd(q, c) && mark(c)) p = q;
      return true;
    }
    if (!ReadCharBack(p, c)) return false;
    // Backward, the marks come before their base. For e with U+0301 this reads the mark, then e,
    // and stops. If the limit comes first, c is still a mark and the token fails.
    while (mark(c) && ReadCharBack(p, c)) {
    }
    return !mark(c);
  }
  if (!(back ? ReadCharBack(p, c) : ReadCharFwd(p, c))) return false;
  return CodePointAccepts(*t, c);
}

// ------------------------------------------------------------ groups

void TPatternMatcher::GetGroupText(TPatternGroup* group, WideString& text) {
  // A null group stands for the first one in the pattern's list; GetGroupCopy instead returns null
  // for it.
  if (!group && FPattern) group = FPattern->FGroups;
  text.clear();
  if (!group || group->FCount == 0 || group->GetLastStart() < 0 || group->GetLastLength() == 0) return;
  // The cache is returned without comparing it with the capture, so whatever changes the capture
  // must also clear this flag.
  if (group->FHasCachedText) {
    text = group->FCachedText;
    return;
  }
  if (!FData) return;
  // Captures always run from the lower to the higher position.
  FData->GetText(*group->LastStartCursor(), text, group->GetLastEnd());
  group->FCachedText = text;
  group->FHasCachedText = true;
}

WideString TPatternMatcher::GetGroupText(TPatternGroup* group) {
  WideString text;
  GetGroupText(group, text);
  return text;
}

// The group keeps the copy it gets from release(), and repeated calls return that same object, not
// a fresh one. A missing or empty capture gives null.
TVXEditorData* TPatternMatcher::GetGroupCopy(TPatternGroup* group) {
  if (!group || group->FCount == 0 || group->GetLastStart() < 0 || group->GetLastLength() == 0) return nullptr;
  if (!group->FCachedCopy && FData) {
    TVXDataCursor start = *group->LastStartCursor();
    group->FCachedCopy = FData->Copy(start, group->GetLastEnd()).release();
  }
  return group->FCachedCopy;
}

// Makes the copies while FData still holds the captured text; later GetGroupCopy calls then return
// them without reading FData.
void TPatternMatcher::CacheGroupCopies() {
  if (!FPattern) return;
  for (TPatternGroup* g = FPattern->FGroups; g; g = g->FNext) GetGroupCopy(g);
}

void TPatternMatcher::CacheNamedGroupCopies() {
  if (!FPattern) return;
  for (TPatternGroup* g : FPattern->FGroupNames) GetGroupCopy(g);
}

// The text put into ignored is dropped; the lasting effect is the cache that GetGroupText fills in
// each group with a non-empty capture.
void TPatternMatcher::CacheGroupTexts() {
  if (!FPattern) return;
  WideString ignored;
  for (TPatternGroup* g = FPattern->FGroups; g; g = g->FNext) GetGroupText(g, ignored);
}

void TPatternMatcher::CacheNamedGroupTexts() {
  if (!FPattern) return;
  WideString ignored;
  for (TPatternGroup* g : FPattern->FGroupNames) GetGroupText(g, ignored);
}

}  // namespace scandroft
