// Why a unit the DFA rejects holds no match:
//   - the NFA accepts every text a match of the pattern can be, over ASCII:
//     zero-width tests and lookaround pass, repeats and alternatives keep
//     every way (greedy, lazy, atomic and possessive only narrow what the
//     matcher takes), and each character test is the matcher's own;
//   - the DFA starts a new thread at every position from the start of the
//     scan, so it accepts at the first place any match starting there can
//     end; a match holds no separator and is never empty, so it lies within
//     the unit where it starts, and its end is met before the unit ends.
#include "pattern/engine/lazy_dfa.h"

#include <algorithm>

#include "foundations/unicode/char_decoding.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_scan.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

namespace {

constexpr std::int32_t kNew = -1;     // not computed yet
constexpr std::int32_t kSep = -2;     // a separator (FRow only; in FTrans: to the start)
constexpr std::int32_t kOther = -3;   // not a plain ASCII character
constexpr std::int32_t kAccept = -4;  // some match ends after this byte
constexpr std::size_t kMaxNfa = 20000;
constexpr std::size_t kMaxStates = 8192;  // 8 MB of transitions
constexpr int kMaxDepth = 64;
constexpr int kMaxClears = 16;  // per search, then the DFA is thrashing
constexpr std::int64_t kMaxCheck = 1 << 20;

bool HasEvents(const TPatternToken* chain) {
  std::vector<const TPatternToken*> work{chain};
  while (!work.empty()) {
    const TPatternToken* t = work.back();
    work.pop_back();
    for (; t; t = t->FNextIsLink ? nullptr : t->FNext) {
      if (t->FOnMatch || t->FOnFail || t->FOnEnter) return true;
      if (t->FAlternative) work.push_back(t->FAlternative);
      if (t->FSubPattern) work.push_back(t->FSubPattern);
    }
  }
  return false;
}

}  // namespace

std::int32_t TLazyDfa::NewState(std::int32_t out, std::int32_t out2, std::int32_t set) {
  if (FFailed || FNfa.size() >= kMaxNfa) {
    FFailed = true;
    return -1;
  }
  FNfa.push_back({out, out2, set, false});
  return std::int32_t(FNfa.size() - 1);
}

std::int32_t TLazyDfa::Alternatives(const TPatternToken* first, std::int32_t cont, int depth) {
  std::vector<const TPatternToken*> alts;
  for (const TPatternToken* a = first; a; a = a->FAlternative) alts.push_back(a);
  std::int32_t k = -1;
  for (std::size_t i = alts.size(); i-- > 0;) {
    const std::int32_t branch = Sequence(alts[i], cont, depth);
    if (branch < 0) return -1;
    k = k < 0 ? branch : NewState(branch, k, -1);
  }
  return k;
}

// The chain from first to its end; first's own alternatives are the
// caller's.
std::int32_t TLazyDfa::Sequence(const TPatternToken* first, std::int32_t cont, int depth) {
  std::vector<const TPatternToken*> list;
  for (const TPatternToken* t = first; t; t = t->FNextIsLink ? nullptr : t->FNext) {
    if (t->FNextIsLink) return FFailed = true, -1;
    list.push_back(t);
  }
  std::int32_t k = cont;
  for (std::size_t i = list.size(); i-- > 0;) {
    k = Token(list[i], k, depth);
    if (k < 0) return -1;
    if (i > 0 && list[i]->FAlternative) {
      // The matcher tries the alternative's chain in place of the rest of
      // this one; both go on where the chain ends.
      const std::int32_t alt = Alternatives(list[i]->FAlternative, cont, depth + 1);
      if (alt < 0) return -1;
      k = NewState(k, alt, -1);
    }
  }
  return k;
}

std::int32_t TLazyDfa::Token(const TPatternToken* t, std::int32_t cont, int depth) {
  if (depth > kMaxDepth || t->FIsCondition || t->FConditionGroup || t->FBackrefGroup || t->FPlaceholder ||
      t->FCombiningSequence || t->FBackward)
    return FFailed = true, -1;
  if (t->FFail) return NewState(-1, -1, 0);  // the empty set: never goes on
  if (t->FZeroWidth || t->FAnchor || t->FEmpty) return cont;
  const std::int32_t min = t->FMin, max = t->FMax;
  if (min < 0 || max < min || std::size_t(min) > kMaxNfa || (max != MaxRepeat && std::size_t(max - min) > kMaxNfa))
    return FFailed = true, -1;
  std::int32_t k = cont;
  if (max == MaxRepeat) {
    const std::int32_t loop = NewState(-1, cont, -1);
    const std::int32_t body = loop < 0 ? -1 : Once(t, loop, depth);
    if (body < 0) return -1;
    FNfa[std::size_t(loop)].Out = body;
    k = loop;
  } else {
    for (std::int32_t i = min; i < max && k >= 0; ++i) {
      const std::int32_t body = Once(t, k, depth);
      k = body < 0 ? -1 : NewState(body, cont, -1);
    }
  }
  for (std::int32_t i = 0; i < min && k >= 0; ++i) k = Once(t, k, depth);
  return k;
}

std::int32_t TLazyDfa::Once(const TPatternToken* t, std::int32_t cont, int depth) {
  if (t->FSubPattern) return Alternatives(t->FSubPattern, cont, depth + 1);
  if (FFailed || FSets.size() >= kMaxNfa) return FFailed = true, -1;
  std::int32_t k = cont;
  if (!t->FText.empty()) {
    for (std::size_t i = t->FText.size(); i-- > 0 && k >= 0;) {
      std::bitset<128>& s = FSets.emplace_back();
      for (unsigned c = 0; c < 128; ++c)
        s[c] = (t->FCaseInsensitive ? pattern_detail::LowerOf(WideChar(c)) : WideChar(c)) == t->FText[i];
      k = NewState(k, -1, std::int32_t(FSets.size() - 1));
    }
    return k;
  }
  std::bitset<128>& s = FSets.emplace_back();
  for (unsigned c = 0; c < 128; ++c) s[c] = SingleCharAccepts(*t, WideChar(c));
  return NewState(cont, -1, std::int32_t(FSets.size() - 1));
}

bool TLazyDfa::Build(const TPattern& pattern) {
  FNfa.clear();
  FSets.assign(1, {});
  FFailed = false;
  const TPatternToken* chain = pattern.FMainChain;
  if (!chain || pattern.FAnchored || HasEvents(chain) || HasEvents(pattern.FLookbehindChain)) return false;
  const std::int32_t match = NewState(-1, -1, -1);
  FNfa[std::size_t(match)].Match = true;
  FStart = Alternatives(chain, match, 0);
  if (FStart < 0 || FFailed) return false;
  FHeld.reset();
  for (const TState& s : FNfa)
    if (s.Set >= 0) FHeld |= FSets[std::size_t(s.Set)];
  FMark.assign(FNfa.size(), 0);
  FGeneration = 0;
  FStartSet = {FStart};
  Closure(FStartSet);
  FInStart.assign(FNfa.size(), false);
  for (std::int32_t q : FStartSet) {
    if (FNfa[std::size_t(q)].Match) return false;  // matches empty
    FInStart[std::size_t(q)] = true;
  }
  FStartMove.assign(128, {});
  for (unsigned c = 0; c < 128; ++c) {
    std::vector<std::int32_t>& move = FStartMove[c];
    for (std::int32_t q : FStartSet) {
      const TState& s = FNfa[std::size_t(q)];
      if (s.Set >= 0 && FSets[std::size_t(s.Set)][c]) move.push_back(s.Out);
    }
    Closure(move);
    move.erase(std::remove_if(move.begin(), move.end(), [&](std::int32_t q) { return FInStart[std::size_t(q)]; }),
               move.end());
  }
  return true;
}

// The states that read a character or accept, reached from the list without
// reading; sorted.
void TLazyDfa::Closure(std::vector<std::int32_t>& list) {
  if (++FGeneration == 0) {
    std::fill(FMark.begin(), FMark.end(), 0);
    FGeneration = 1;
  }
  std::vector<std::int32_t> work;
  work.swap(list);
  while (!work.empty()) {
    const std::int32_t q = work.back();
    work.pop_back();
    if (q < 0 || FMark[std::size_t(q)] == FGeneration) continue;
    FMark[std::size_t(q)] = FGeneration;
    const TState& s = FNfa[std::size_t(q)];
    if (s.Set >= 0 || s.Match) {
      list.push_back(q);
    } else {
      work.push_back(s.Out2);
      work.push_back(s.Out);
    }
  }
  std::sort(list.begin(), list.end());
}

bool TLazyDfa::Reset(const TPattern* pattern, TVXEditorData* data) {
  if (!pattern->FDfaFilter) return false;
  if (pattern != FPattern || pattern->FSerial != FPatternSerial) {
    FPattern = pattern;
    FPatternSerial = pattern->FSerial;
    FUsable = Build(*pattern);
    FTrans.clear();
  }
  if (!FUsable) return false;
  FData = data;
  FClears = 0;
  if (!FTrans.empty() && data->Format == FFormat) return true;
  FTrans.clear();
  const TVXCharDecoder dec = CharDecoderFor(data->Format);
  FRow.assign(256, kOther);
  FFresh.assign(256, kOther);
  bool anySep = false;
  for (int b = 0; b < 128; ++b) {
    bool plain = false;
    switch (dec.Kind) {
      case TVXDecodeKind::Latin1:
      case TVXDecodeKind::UTF8: plain = true; break;
      case TVXDecodeKind::Table8: plain = dec.Table[b] == b; break;
      default: return false;
    }
    if (!plain) continue;
    FRow[std::size_t(b)] = FHeld[std::size_t(b)] ? kNew : kSep;
    FFresh[std::size_t(b)] = FHeld[std::size_t(b)] ? kNew : 0;
    anySep = anySep || !FHeld[std::size_t(b)];
  }
  if (!anySep) return false;  // one unit: nothing to gain
  FFormat = data->Format;
  ClearCache();
  return true;
}

void TLazyDfa::ClearCache() {
  FIds.clear();
  FKeys.clear();
  FTrans.clear();
  Intern({});
}

std::int32_t TLazyDfa::Intern(const std::vector<std::int32_t>& key) {
  const auto [it, added] = FIds.emplace(key, std::int32_t(FKeys.size()));
  if (added) {
    FKeys.push_back(&it->first);
    FTrans.insert(FTrans.end(), FFresh.begin(), FFresh.end());
  }
  return it->second * 256;
}

bool TLazyDfa::Compute(std::int32_t& s, std::uint8_t c) {
  if (FKeys.size() >= kMaxStates) {
    if (++FClears > kMaxClears) return false;
    const std::vector<std::int32_t> keep = *FKeys[std::size_t(s / 256)];
    ClearCache();
    s = Intern(keep);
  }
  std::vector<std::int32_t> next;
  for (std::int32_t q : *FKeys[std::size_t(s / 256)]) {
    const TState& st = FNfa[std::size_t(q)];
    if (st.Set >= 0 && FSets[std::size_t(st.Set)][c]) next.push_back(st.Out);
  }
  Closure(next);
  const std::vector<std::int32_t>& fromStart = FStartMove[c];
  std::vector<std::int32_t> key;
  key.reserve(next.size() + fromStart.size());
  std::set_union(next.begin(), next.end(), fromStart.begin(), fromStart.end(), std::back_inserter(key));
  key.erase(std::remove_if(key.begin(), key.end(), [&](std::int32_t q) { return FInStart[std::size_t(q)]; }),
            key.end());
  const bool accept = std::any_of(key.begin(), key.end(), [&](std::int32_t q) { return FNfa[std::size_t(q)].Match; });
  const std::int32_t to = accept ? kAccept : Intern(key);
  FTrans[std::size_t(s) + c] = to;
  return true;
}

std::int64_t TLazyDfa::UnitStart(std::int64_t p, std::int64_t floor) {
  while (p > floor) {
    const TVXByteSpan sp = FData->GetByteSpan(p, floor);
    if (sp.Size <= 0 || !sp.Data || sp.Position + sp.Size != p) return floor;
    std::int64_t k = std::min(sp.Size, p - floor);
    const std::uint8_t* b = sp.Data + sp.Size;
    for (std::int64_t i = 1; i <= k; ++i)
      if (FRow[b[-i]] == kSep) return p - i + 1;
    p -= k;
  }
  return floor;
}

std::int64_t TLazyDfa::UnitEnd(std::int64_t p, std::int64_t endLimit) {
  while (p < endLimit) {
    if (FStops && FStops->Raised()) return endLimit;
    const TVXByteSpan sp = FData->GetByteSpan(p, endLimit);
    if (sp.Size <= 0 || !sp.Data || sp.Position != p) return endLimit;
    const std::int64_t n = std::min(sp.Size, endLimit - p);
    for (std::int64_t j = 0; j < n; ++j)
      if (FRow[sp.Data[j]] == kSep) return p + j;
    p += n;
  }
  return endLimit;
}

bool TLazyDfa::Check(std::int64_t from, std::int64_t to, std::int64_t& start) {
  start = from;
  if (to - from > kMaxCheck) return true;  // not worth holding the attempts back for
  std::int64_t p = from;
  std::int32_t s = 0;  // a row's offset in FTrans
  while (p < to) {
    const TVXByteSpan sp = FData->GetByteSpan(p, to);
    if (sp.Size <= 0 || !sp.Data || sp.Position != p) return true;
    const std::int64_t n = std::min(sp.Size, to - p);
    const std::uint8_t* b = sp.Data;
    const std::int32_t* table = FTrans.data();
    for (std::int64_t j = 0; j < n;) {
      std::int32_t v = table[s + b[j]];
      while (v >= 0 && ++j < n) {
        s = v;
        v = table[s + b[j]];
      }
      if (v >= 0) {
        s = v;
        break;
      }
      if (v == kNew) {
        std::int32_t t = s;  // s stays in a register
        if (!Compute(t, b[j])) return true;
        s = t;
        table = FTrans.data();
        continue;
      }
      // A match may end here, or a byte that is not plain ASCII: either
      // way the attempts judge the unit. Every byte before it since from
      // is plain, so its last separator is one.
      start = UnitStart(p + j, from);
      return true;
    }
    p += n;
  }
  return false;
}

}  // namespace scandroft
