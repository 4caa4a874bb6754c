// Where the matcher tries an attempt: the start scans that skip the places
// no match can begin (required texts, first characters, line starts, lead
// runs, start texts), over stored bytes where the format allows.
#include <algorithm>

#include "foundations/unicode/char_decoding.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::LowerOf;

const TPatternToken* TPatternMatcher::LoneToken(const TPattern& pattern) {
  const TPatternToken* t = pattern.FMainChain;
  if (!t || pattern.FLookbehindChain || t->FNext || t->FParent || t->FAlternative || t->FBranchChars ||
      t->FIsCondition || !t->FSingleChar || !t->FText.empty() || t->FMin != 1 || t->FMax != 1 || t->FBackward ||
      t->FCombiningSequence || t->FPlaceholder || t->FBackrefGroup || t->FSubPattern || t->FZeroWidth ||
      t->FAnchor || t->FFail || t->FEmpty || t->FConditionGroup || t->FCaptureGroup || t->FOnMatch ||
      t->FOnFail || t->FOnEnter)
    return nullptr;
  return t;
}

bool TPatternMatcher::ScanStart(TVXDataCursor& pos) {
  return FStretchEnd == INT64_MAX ? ScanLead(pos) : ScanRequired(pos);
}

bool TPatternMatcher::ScanRequired(TVXDataCursor& pos) {
  for (;;) {
    if (Aborted()) return false;
    if (pos.Position > FStretchEnd) {
      std::int64_t start = 0, key = 0;
      const TRequiredScan::TResult r = FRequired.Next(pos.Position, FEndLimit, start, key);
      if (Aborted()) return false;  // the scan may have given up half way
      switch (r) {
        case TRequiredScan::TResult::None: return false;
        case TRequiredScan::TResult::Off: FStretchEnd = INT64_MAX; return ScanLead(pos);
        case TRequiredScan::TResult::Found: break;
      }
      // The DFA reads the stretch on to its unit's end: without a match
      // there, none of it needs an attempt. Only a unit that ends after the
      // first start can move the search on.
      const std::int64_t to = FDfaOn ? FDfa.UnitEnd(key, FEndLimit) : 0;
      if (FDfaOn && to > std::max(start, pos.Position) && !FDfa.Check(std::max(start, pos.Position), to, start)) {
        if (to >= FEndLimit || to > FRangeEnd.Position) return false;
        pos.Position = to;
        FData->LocateCursor(pos);
        continue;
      }
      if (start > pos.Position) {
        pos.Position = start;
        FData->LocateCursor(pos);
      }
      FStretchEnd = key;
    }
    if (pos.Position > FRangeEnd.Position) return false;
    // The lead scan within the stretch: its end stands in for the range's.
    const TVXDataCursor rangeEnd = FRangeEnd;
    if (FStretchEnd < FRangeEnd.Position) {
      FRangeEnd = TVXDataCursor(FStretchEnd);
      FData->LocateCursor(FRangeEnd);
    }
    const bool found = ScanLead(pos);
    FRangeEnd = rangeEnd;
    if (Aborted()) return false;
    if (found && pos.Position <= FStretchEnd) return true;
    if (FStretchEnd >= FRangeEnd.Position || FStretchEnd >= FEndLimit) return false;
    pos.Position = FStretchEnd;  // nothing here: on after the key's first byte
    FData->LocateCursor(pos);
    FData->ReadNext(pos);
  }
}

bool TPatternMatcher::ScanLead(TVXDataCursor& pos) {
  if (FStartTextsOn) return ScanStartTexts(pos);
  if (FPattern->FFirstChars) return ScanFirstChars(pos);
  if (FPattern->FScanLineStarts) return ScanLineStarts(pos);
  if (!FPattern->FRunText.empty()) return SeekRunText(pos);
  const TPatternToken* t = LeadToken();
  return t ? ScanRun(t, pos) : true;
}

const TPatternToken* TPatternMatcher::LeadToken() const {
  const TPatternToken* t = FPattern->FMainChain;
  // Tests that consume nothing (\b, lookaround) hold or fail where the
  // match starts, and the token after them still begins it. None of them
  // may call back: skipped starts must go unseen. (With FByteScan off,
  // every start is tried: the tests compare the two.)
  while (FByteScan && t && (t->FZeroWidth || t->FAnchor) && !t->FAlternative && !t->FIsCondition && !t->FNextIsLink &&
         !t->FOnEnter && !t->FOnFail && !t->FOnMatch)
    t = t->FNext;
  // Only a token that every match must begin with is scanned for; a group,
  // an alternative or an optional token could let the match start elsewhere.
  if (!t || t->FSubPattern || t->FAlternative || t->FMin < 1 || t->FBackward || t->FZeroWidth ||
      t->FAnchor || t->FFail || t->FEmpty || t->FConditionGroup || t->FBackrefGroup || t->FOnFail)
    return nullptr;
  return t;
}

bool TPatternMatcher::ScanRun(const TPatternToken* t, TVXDataCursor& pos) {
  // With FByteScan off every start the token can begin is tried (the
  // tests compare the two).
  const bool counted = FByteScan && t->FSingleChar && !t->FCombiningSequence && t->FText.empty() && t->FMin >= 2;
  for (;;) {
    if (!ScanToken(t, pos)) return false;
    if (!counted) return true;
    // ScanToken prepared the table when the bytes can be read.
    if (FStartSkip.SkipShortRuns(*FData, pos, FEndLimit, t->FMin)) {
      if (pos.Position > FRangeEnd.Position) return false;
      continue;
    }
    // A match begins with FMin characters the test accepts; a shorter run
    // holds no start, nor does the character that ends it.
    TVXDataCursor q = pos;
    std::int32_t n = 1;
    NextChar(q);
    while (n < t->FMin && MatchOne(t, q, nullptr)) ++n;
    if (n >= t->FMin) return true;
    if (q.Position >= FEndLimit || Aborted()) return false;
    pos = q;
    if (pos.Position > FRangeEnd.Position) return false;
  }
}

bool TPatternMatcher::ScanStartTexts(TVXDataCursor& pos) {
  for (;;) {
    if (Aborted() || pos.Position > FRangeEnd.Position) return false;
    std::int64_t start = 0, end = 0;
    const TStartTextScan::TResult r = FStartTexts.Next(pos.Position, FEndLimit, start, end);
    if (r == TStartTextScan::TResult::None || start > FRangeEnd.Position) return false;
    if (r == TStartTextScan::TResult::Found) {
      pos.Position = start;
      FData->LocateCursor(pos);
      if (const std::int64_t n = FStartTexts.FoundLength(); n > 0) {
        FFoundAt = start;
        FFoundEnd = start + n;
      }
      return true;
    }
    // On from the character that holds start.
    if (start > pos.Position) {
      TVXDataCursor c(start);
      FData->AlignPosition(c, false);
      if (c.Position > pos.Position) {
        pos.Position = c.Position;
        FData->LocateCursor(pos);
      }
    }
    if (r == TStartTextScan::TResult::Passed) continue;
    // Starts the bytes cannot judge: the other scans find them.
    const TVXDataCursor rangeEnd = FRangeEnd;
    if (end < FRangeEnd.Position) {
      FRangeEnd = TVXDataCursor(end);
      FData->LocateCursor(FRangeEnd);
    }
    FStartTextsOn = false;
    const bool found = ScanLead(pos);
    FStartTextsOn = true;
    FRangeEnd = rangeEnd;
    if (Aborted()) return false;
    if (found && pos.Position <= end) return true;
    if (end >= FRangeEnd.Position || end >= FEndLimit) return false;
    if (pos.Position <= end) {
      pos.Position = end;
      FData->LocateCursor(pos);
      NextChar(pos);
    }
  }
}

namespace {
constexpr std::size_t kPairsReadByCharacter = 32;
}  // namespace

bool TPatternMatcher::ScanFirstChars(TVXDataCursor& pos) {
  const TPatternChar* firstChars = FPattern->FFirstChars;
  const bool negated = FPattern->FFirstCharsNegated;
  const std::vector<TStartPair>& pairs = FPattern->FStartPairs;
  const bool bytes = FByteScan && FStartSkip.Prepare(firstChars, FData->Format, [&](WideChar c) {
    return firstChars->Contains(c) != negated;
  }, negated ? nullptr : &pairs, negated ? nullptr : &FPattern->FStartTriples);
  const std::int64_t bound = std::min(FRangeEnd.Position, FEndLimit);
  while (pos.Position < FRangeEnd.Position && pos.Position < FEndLimit) {
    if (Aborted()) return false;
    if (bytes) {
      // Stopped at a byte that is a character the test accepts: without
      // pairs to check, that is the answer the character read would give.
      bool accepted = false;
      const bool moved = FStartSkip.Skip(*FData, pos, bound, &accepted);
      if (accepted && (negated || pairs.empty() || pairs.size() > kPairsReadByCharacter)) return true;
      if (moved) continue;
    }
    TVXDataCursor q = pos;
    const char32_t whole = NextChar(q);
    // A character above U+FFFF passes on its high surrogate, and is one
    // character: the next unit does not follow it.
    const WideChar c = whole > 0xFFFF ? static_cast<WideChar>(0xD800 + ((whole - 0x10000) >> 10))
                                      : static_cast<WideChar>(whole);
    if (firstChars->Contains(c) != negated) {
      // Every match needs a second unit that fits the first (a long list of
      // pairs is left to the byte scan's table).
      if (negated || pairs.empty() || pairs.size() > kPairsReadByCharacter || q.Position >= FEndLimit ||
          whole > 0xFFFF)
        return true;
      TVXDataCursor r = q;
      if (StartPairFits(pairs, c, FData->ReadNext(r))) return true;
    }
    pos = q;
  }
  return true;  // an attempt at the range end may still match (anchors)
}

namespace {

bool IsLineStartBreak(WideChar c) {
  return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

const int kLineBreakKey = 0;  // the skip table's key for the line breaks

}  // namespace

bool TPatternMatcher::ScanLineStarts(TVXDataCursor& pos) {
  // Bytes that are no line break are passed over; a position after one of
  // them is no line start.
  const bool bytes = FByteScan && FLineSkip.Prepare(&kLineBreakKey, FData->Format, IsLineStartBreak);
  const std::int64_t bound = std::min(FRangeEnd.Position, FEndLimit);
  while (pos.Position < bound) {
    if (IsLineStart(pos)) return true;
    if (Aborted()) return false;
    if (bytes && FLineSkip.Skip(*FData, pos, bound)) continue;
    FData->ReadNext(pos);
  }
  return true;  // an attempt at the range end may still match
}

void TPatternMatcher::SkipRun(TVXDataCursor& pos) {
  // Moves pos to the first character the leading repeat does not accept.
  const TPatternToken* t = FPattern->FMainChain;
  const bool bytes = FByteScan && FRunSkip.Prepare(t, FData->Format, [t](WideChar c) {
    return !SingleCharAccepts(*t, c);
  });
  const std::int64_t bound = std::min(FRangeEnd.Position, FEndLimit);
  while (pos.Position < bound && !Aborted()) {
    if (bytes) {
      // Stopped at a character the repeat rejects: the run ends there.
      bool refused = false;
      const bool moved = FRunSkip.Skip(*FData, pos, bound, &refused);
      if (refused) return;
      if (moved) continue;
    }
    TVXDataCursor q = pos;
    if (!CodePointAccepts(*t, NextChar(q))) return;
    pos = q;
  }
}

bool TPatternMatcher::SeekRunText(TVXDataCursor& pos) {
  // Every match's run reaches the next occurrence r of the text after it,
  // so the runs that end before r (and the character after each) hold no
  // start. They are passed over forward, reading as the attempts read:
  // malformed data need not read the same backward. Without the byte
  // search, every start is tried.
  for (;;) {
    TVXDataCursor r = pos;
    if (pos.Position >= FRunTextFrom && (FRunTextAt < 0 || pos.Position <= FRunTextAt)) {
      // Found for an earlier start, and still the next one.
      if (FRunTextAt < 0) return false;
      r.Position = FRunTextAt;
      FData->LocateCursor(r);
    } else {
      bool found = false;
      if (!FByteScan || !FindRunText(r, found)) return true;
      FRunTextFrom = pos.Position;
      FRunTextAt = found ? r.Position : -1;
      if (!found) return false;
    }
    const std::int64_t bound = std::min(FRangeEnd.Position, FEndLimit);
    while (pos.Position < r.Position && !Aborted()) {
      TVXDataCursor q = pos;
      SkipRun(q);
      if (q.Position >= r.Position || q.Position >= bound) break;
      NextChar(q);
      pos = q;
    }
    if (Aborted() || pos.Position > FRangeEnd.Position) return false;
    // At the text itself: a run of one character or more cannot begin with
    // a character it refuses.
    const TPatternToken* t = FPattern->FMainChain;
    if (pos.Position != r.Position || t->FMin < 1 || pos.Position >= FEndLimit) return true;
    TVXDataCursor q = pos;
    if (CodePointAccepts(*t, NextChar(q))) return true;
    pos = q;
  }
}

bool TPatternMatcher::FindRunText(TVXDataCursor& r, bool& found) {
  const WideString& text = FPattern->FRunText;
  const bool ignoreCase = FPattern->FRunTextIgnoreCase;
  // Its own search keeps what it found, which pays where the text lies
  // every few bytes (`_` in C). In UTF-8, texts of characters that other
  // byte forms fold to are left to the foundations search.
  if (!FRunTextsKnown || FRunTextsFormat != FData->Format) {
    FRunTexts.clear();
    FRunTextScan.Forget();
    if (CharDecoderFor(FData->Format).Kind != TVXDecodeKind::UTF8 ||
        std::all_of(text.begin(), text.end(), [&](WideChar c) { return ByteFindable(c, ignoreCase); }))
      FRunTexts.push_back({text, ignoreCase});
    FRunTextsKnown = true;
    FRunTextsFormat = FData->Format;
    FRunTextRequired = -1;
    for (std::size_t i = 0; i < FPattern->FRequiredTexts.size(); ++i)
      if (FPattern->FRequiredTexts[i].Text == text && FPattern->FRequiredTexts[i].IgnoreCase == ignoreCase)
        FRunTextRequired = std::int32_t(i);
  }
  std::int64_t at = -1;
  // The required scan looks for the same text: the places it found serve
  // the seek too.
  bool known = FRunTextRequired >= 0 && FStretchEnd != INT64_MAX &&
               FRequired.Find(std::size_t(FRunTextRequired), r.Position, FEndLimit, at);
  if (!known && !FRunTexts.empty()) {
    FRunTextScan.Reset(FPattern, FData, FRunTexts);
    known = FRunTextScan.Find(0, r.Position, FEndLimit, at);
  }
  if (!known && Aborted()) return false;  // nothing learnt is kept: every start is left to the attempts
  if (known) {
    found = at >= 0;
    if (found) {
      r.Position = at;
      FData->LocateCursor(r);
    }
    return true;
  }
  return FindTextStart(FTextFinder, *FData, text, ignoreCase, r, FEndLimit, found);
}

bool TPatternMatcher::ScanToken(const TPatternToken* t, TVXDataCursor& pos) {
  if (!t->FText.empty()) return ScanText(t->FText, t->FCaseInsensitive, pos);
  if (t->FPlaceholder) {
    WideString value;
    TokenValue(t, value);
    return value.empty() ? true : ScanText(value, t->FCaseInsensitive, pos);
  }
  if (!t->FSingleChar) return true;
  // A failed single-character test reads exactly one character, so the
  // cursor it leaves is the next candidate.
  const bool bytes = FByteScan && !t->FCombiningSequence && FStartSkip.Prepare(t, FData->Format, [t](WideChar c) {
    return SingleCharAccepts(*t, c);
  });
  const std::int64_t bound = StartBound();
  while (pos.Position <= FRangeEnd.Position && pos.Position < FEndLimit) {
    if (Aborted()) return false;
    if (bytes) {
      // Stopped at a one-byte character the token accepts: that byte is
      // the whole match of a lone token.
      bool accepted = false;
      std::int64_t run = 0;
      const bool moved = FStartSkip.Skip(*FData, pos, bound, &accepted, t == FLoneToken ? &run : nullptr);
      if (accepted) {
        if (t == FLoneToken) {
          FFoundAt = pos.Position;
          FFoundEnd = pos.Position + 1;
          // The bytes after it are the next matches.
          FLoneRunFrom = pos.Position;
          FLoneRunTo = pos.Position + run;
        }
        return true;
      }
      if (moved) continue;
    }
    TVXDataCursor q = pos;
    if (MatchOne(t, q, nullptr)) {
      // The whole match: no attempt needs to read it again.
      if (t == FLoneToken) {
        FFoundAt = pos.Position;
        FFoundEnd = q.Position;
      }
      return true;
    }
    pos = q;
  }
  return false;
}

bool TPatternMatcher::ScanText(const WideString& text, bool ignoreCase, TVXDataCursor& pos) {
  // Knuth-Morris-Pratt over the data: every character is read once.  The
  // search runs to the end limit, so a text that starts inside the range but
  // ends past its end is found.
  if (FByteScan) {
    TVXDataCursor p = pos;
    bool found = false;
    if (FindTextStart(FTextFinder, *FData, text, ignoreCase, p, FEndLimit, found)) {
      if (!found || p.Position > FRangeEnd.Position) return false;
      pos = p;
      return true;
    }
  }
  const std::size_t n = text.size();
  std::vector<std::size_t> fail(n, 0);
  for (std::size_t i = 1, k = 0; i < n; ++i) {
    while (k > 0 && text[i] != text[k]) k = fail[k - 1];
    if (text[i] == text[k]) ++k;
    fail[i] = k;
  }
  std::vector<TVXDataCursor> starts(n);
  std::size_t j = 0;
  std::uint64_t index = 0;
  TVXDataCursor p = pos;
  while (p.Position < FEndLimit) {
    if (j == 0 && p.Position > FRangeEnd.Position) return false;
    if (Aborted()) return false;
    starts[index % n] = p;
    WideChar c = FData->ReadNext(p);
    if (ignoreCase) c = LowerOf(c);
    ++index;
    while (j > 0 && text[j] != c) j = fail[j - 1];
    if (text[j] == c) ++j;
    if (j == n) {
      const TVXDataCursor& start = starts[(index - n) % n];
      if (start.Position > FRangeEnd.Position) return false;
      pos = start;
      return true;
    }
  }
  return false;
}

}  // namespace scandroft
