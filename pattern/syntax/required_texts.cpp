// The texts every match of a pattern holds, so that the matcher can look for
// one of them over the stored bytes before it makes any attempt: where the
// text is absent, no start needs trying.
//
// Only what lies on every path counts: the main chain up to its first
// alternative, and the bodies of groups that must match at least once.
// Texts are cut where the byte search of UTF-8 data could not follow them
// (characters above ASCII, and letters that a character above ASCII folds
// to), so each piece is searchable over bytes in every single-byte format.
//
// The start texts (lists of words, alternations of literals) are cut the
// same way.
#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/start_scan.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/unit_set_internal.h"

namespace scandroft {

namespace {

using pattern_detail::TUnitSet;

bool IsAsciiLetter(WideChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Joins the literal characters a match holds one after another into texts.
class TCollector {
 public:
  std::vector<TRequiredText> Texts;
  std::vector<const TPatternToken*> Tops;  // the main-chain token each text starts in
  std::vector<bool> AtTopStarts;           // ... with that token's first character

  void Begin(const TPatternToken* top, bool atStart) {
    FTop = top;
    FAtStart = atStart;
  }
  // c as the token holds it (lower case when ignoreCase).
  void Add(WideChar c, bool ignoreCase) {
    if (!ByteFindable(c, ignoreCase)) {
      Close();
      return;
    }
    // Digits and signs compare alike either way; a letter fixes the mode.
    const int mode = !IsAsciiLetter(c) ? 0 : ignoreCase ? 2 : 1;
    if (mode && FMode && mode != FMode) Close();
    if (FText.empty()) {
      Tops.push_back(FTop);
      AtTopStarts.push_back(FAtStart);
    }
    if (mode) FMode = mode;
    FText.push_back(c);
    FAtStart = false;
  }
  void Close() {
    if (!FText.empty()) Texts.push_back({FText, FMode == 2});
    FText.clear();
    FMode = 0;
    FAtStart = false;
  }

 private:
  WideString FText;
  int FMode = 0;  // 0 open, 1 exact, 2 ignoring case
  const TPatternToken* FTop = nullptr;
  bool FAtStart = false;
};

bool IsLiteralChar(const TPatternToken* t) {
  return t->FChar && !t->FNegated && !t->FCharClass && !t->FCategories && !t->FAnyChar && !t->FSubPattern &&
         !t->FZeroWidth && !t->FAnchor && !t->FBackward && !t->FBackrefGroup && !t->FPlaceholder;
}

bool IsLiteralText(const TPatternToken* t) {
  return !t->FText.empty() && !t->FSubPattern && !t->FBackward && !t->FZeroWidth && !t->FPlaceholder;
}

constexpr std::int32_t kMaxCopies = 64;  // of a repeated literal

// What a chain holds on every path, up to its first alternative.
void Collect(const TPatternToken* t, const TPatternToken* top, TCollector& c) {
  for (; t; t = t->FNextIsLink ? nullptr : t->FNext) {
    if (!top) c.Begin(t, true);
    if (t->FAlternative || t->FIsCondition) break;
    if (t->FZeroWidth || t->FAnchor || t->FEmpty) continue;  // holds nothing; texts go on across it
    const std::int32_t copies = std::min(t->FMin, kMaxCopies);
    if (t->FSubPattern) {
      c.Close();
      if (t->FMin >= 1 && !t->FNegative) Collect(t->FSubPattern, top ? top : t, c);
      c.Close();
    } else if (IsLiteralChar(t) && t->FMin >= 1) {
      for (std::int32_t k = 0; k < copies; ++k) c.Add(t->FChar, t->FCaseInsensitive);
      if (t->FMax != t->FMin || copies < t->FMin) c.Close();
    } else if (IsLiteralText(t) && t->FMin >= 1) {
      for (std::int32_t k = 0; k < copies; ++k)
        for (WideChar ch : t->FText) c.Add(ch, t->FCaseInsensitive);
      if (t->FMax != t->FMin || copies < t->FMin) c.Close();
    } else {
      c.Close();
    }
  }
  c.Close();
}

bool AddConsumedBranches(const TPatternToken* n, TUnitSet& set);

// Adds what one token (with its body and the body's alternatives) can
// consume; false when it may consume anything or cannot be told.
bool AddConsumed(const TPatternToken* t, TUnitSet& set) {
  if (t->FZeroWidth || t->FAnchor || t->FEmpty || t->FFail || t->FConditionGroup) return true;
  if (t->FSubPattern) {
    for (const TPatternToken* b = t->FSubPattern; b; b = b->FAlternative)
      for (const TPatternToken* n = b; n; n = n->FNextIsLink ? nullptr : n->FNext)
        if (!AddConsumed(n, set) || (n->FAlternative && n != b && !AddConsumedBranches(n, set))) return false;
    return true;
  }
  if (t->FAnyChar || t->FBackrefGroup || t->FPlaceholder || t->FCombiningSequence) return false;
  auto add = [&](WideChar c, bool ignoreCase) {
    if (!ignoreCase) set.Set(c);
    else
      for (WideChar d : pattern_detail::LowerCasedTo(c)) set.Set(d);
  };
  if (!t->FText.empty()) {
    for (WideChar c : t->FText) add(c, t->FCaseInsensitive);
    return true;
  }
  if (t->FChar && !t->FNegated && !t->FCharClass && !t->FCategories) {
    add(t->FChar, t->FCaseInsensitive);
    return true;
  }
  if (t->FCharClass) {
    const TPatternChar& k = *t->FCharClass;
    if (!t->FNegated) {
      for (unsigned d = k.Lo; d <= k.Hi && k.Lo <= k.Hi; ++d)
        if (k.Members[d - k.Lo]) set.Set(d);
    } else {
      // Locals, which the byte stores cannot be taken to change.
      std::uint8_t* bits = set.Bits.data();
      const std::uint8_t* members = k.Members.data();
      const unsigned lo = k.Lo, hi = k.Lo <= k.Hi ? k.Hi : k.Lo - 1u;
      std::fill(bits, bits + lo, std::uint8_t(1));
      for (unsigned d = lo; d <= hi; ++d) bits[d] |= std::uint8_t(!members[d - lo]);
      std::fill(bits + hi + 1, bits + 0x10000, std::uint8_t(1));
      set.Lo = 0;
      set.Hi = 0xFFFF;
      set.Tighten();
    }
    return true;
  }
  if (t->FCategories) {
    set.AddCategories(t->FCategories, t->FNegated);
    return true;
  }
  if (!t->FChar) return false;
  // A negated character.
  for (unsigned d = 0; d < 0x10000; ++d)
    if ((t->FCaseInsensitive ? UnicodeLowerTable[d] : d) != t->FChar) set.Set(d);
  return true;
}

// The later alternatives of n (n itself is added by the caller's walk).
bool AddConsumedBranches(const TPatternToken* n, TUnitSet& set) {
  for (const TPatternToken* b = n->FAlternative; b; b = b->FAlternative)
    for (const TPatternToken* m = b; m; m = m->FNextIsLink ? nullptr : m->FNext)
      if (!AddConsumed(m, set) || (m->FAlternative && m != b && !AddConsumedBranches(m, set))) return false;
  return true;
}

// Calls back only as a match ends: then skipping starts that cannot reach
// a required text hides nothing from the callbacks.
bool EventsOnlyAtEnds(const TPatternToken* chain) {
  std::vector<const TPatternToken*> work{chain};
  while (!work.empty()) {
    const TPatternToken* t = work.back();
    work.pop_back();
    for (; t; t = t->FNextIsLink ? nullptr : t->FNext) {
      if (t->FOnFail || t->FOnEnter || (t->FOnMatch && (t->FNext || t->FParent))) return false;
      if (t->FAlternative) work.push_back(t->FAlternative);
      if (t->FSubPattern) work.push_back(t->FSubPattern);
    }
  }
  return true;
}

// Rough share (per mille) of each ASCII character in source text and prose.
double Share(WideChar c) {
  static const std::array<double, 128> table = [] {
    std::array<double, 128> t{};
    t.fill(1);
    const char* letters = "etaoinsrlcduhmpfgbywvkxjqz";
    const double shares[] = {80, 60, 55, 50, 50, 50, 45, 45, 30, 25, 25, 25, 25,
                             20, 18, 15, 15, 12, 10, 10, 8,  6,  4,  2,  1,  1};
    for (int i = 0; letters[i]; ++i) {
      t[std::size_t(letters[i])] = shares[i];
      t[std::size_t(letters[i] - 'a' + 'A')] = std::max(1.0, shares[i] / 4);
    }
    for (char d = '0'; d <= '9'; ++d) t[std::size_t(d)] = 5;
    for (const char* p = " \t\n(),._;=*/-"; *p; ++p) t[std::size_t(*p)] = 10;
    t[' '] = 150;
    t['\n'] = 30;
    return t;
  }();
  return table[c & 0x7F];
}

// How likely a text is at any given place.
double Odds(const TRequiredText& text) {
  double odds = 1;
  for (WideChar c : text.Text) {
    double share = Share(c);
    if (text.IgnoreCase && IsAsciiLetter(c)) share += Share(WideChar(c - 'a' + 'A'));
    odds *= share / 1000;
  }
  return odds;
}

// The texts that may be the key, least likely first: the matcher takes the
// first unless the data searched shows another to be rarer.
constexpr std::size_t kMaxKeyChoices = 8;

std::vector<std::int32_t> KeyChoices(const std::vector<TRequiredText>& texts) {
  std::vector<std::int32_t> order(texts.size());
  std::vector<double> odds(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) order[i] = std::int32_t(i), odds[i] = Odds(texts[i]);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::int32_t a, std::int32_t b) { return odds[std::size_t(a)] < odds[std::size_t(b)]; });
  if (order.size() > kMaxKeyChoices) order.resize(kMaxKeyChoices);
  return order;
}

std::unique_ptr<TPatternChar> MakeLeadSet(const TUnitSet& set) {
  // Nothing: the text starts every match.
  const unsigned lo = set.Empty() ? 0 : set.Lo, hi = set.Empty() ? 0 : set.Hi;
  std::unique_ptr<TPatternChar> lead(TPatternChar::CreateRange(WideChar(lo), WideChar(hi)));
  std::copy(set.Bits.begin() + lo, set.Bits.begin() + hi + 1, lead->Members.begin());
  return lead;
}

// What a match may hold before each text that may be the key: everything
// before the text's main-chain token, and that token too unless the text
// begins with it. One walk along the chain, the set growing as it goes.
void FindLeads(TPattern& p, const TCollector& c) {
  p.FRequiredLeads.clear();
  p.FRequiredLeads.resize(c.Texts.size());
  TUnitSet set;
  const TPatternToken* t = p.FMainChain;
  for (std::size_t i = 0; i < c.Texts.size(); ++i) {
    const TPatternToken* top = c.Tops[i];
    for (; t && t != top; t = t->FNextIsLink ? nullptr : t->FNext)
      if (!AddConsumed(t, set)) return;  // unbounded from here on
    if (std::find(p.FKeyChoices.begin(), p.FKeyChoices.end(), std::int32_t(i)) == p.FKeyChoices.end()) continue;
    if (c.AtTopStarts[i]) {
      p.FRequiredLeads[i] = MakeLeadSet(set);
      continue;
    }
    TUnitSet with = set;
    if (AddConsumed(top, with)) p.FRequiredLeads[i] = MakeLeadSet(with);
  }
}

}  // namespace

void FindRequiredTexts(TPattern& p, bool keyByData) {
  const TPatternToken* chain = p.FMainChain;
  if (!chain || p.FAnchored || !EventsOnlyAtEnds(chain)) return;
  TCollector c;
  Collect(chain, nullptr, c);
  if (c.Texts.empty()) return;
  std::vector<std::int32_t> choices = KeyChoices(c.Texts);
  const std::int32_t key = choices.front();
  // A lone text that leads every match is what the first-token scan looks
  // for already.
  if (c.Texts.size() == 1 && c.Tops[0] == chain && c.AtTopStarts[0] && !chain->FText.empty() &&
      chain->FMin == 1)
    return;
  p.FRequiredTexts = c.Texts;
  p.FRequiredKey = key;
  if (!keyByData) choices.resize(1);
  p.FKeyChoices = choices;
  p.FSingleLine = !TPatternToken::CanMatchLineBreak(chain);
  FindLeads(p, c);
}

// ---- The texts a match begins with.

namespace {

constexpr std::size_t kMaxStartTexts = 20000;
constexpr std::size_t kMaxStartTextLength = 16;
// Bounds the walk through tokens that add no character (\b\b..., (?:|)(?:|)...).
constexpr std::size_t kMaxStartDepth = 256;
constexpr std::size_t kMaxStartSteps = 1000000;

// Walks every way a match can begin, one text per way, each cut at the
// first token that is no literal character (or after kMaxStartTextLength).
class TStartWalk {
 public:
  std::vector<TRequiredText> Texts;
  bool Ok = true;
  // Each text is a whole match: every way ended with the pattern, through
  // nothing but literals, in one case mode, with no capture or event.
  bool Whole = true;

  // t and its alternatives, then what follows the groups being left.
  void Ways(const TPatternToken* t, TRequiredText& text) {
    if (++FSteps > kMaxStartSteps || FDepth >= kMaxStartDepth) Ok = false;
    if (!Ok) return;
    ++FDepth;
    if (!t) Leave(text);
    for (; t && Ok; t = t->FAlternative) Way(t, text);
    --FDepth;
  }

 private:
  // Groups whose bodies are being walked; nil: the walk ends with the body.
  std::vector<const TPatternToken*> FAfter;
  std::size_t FDepth = 0, FSteps = 0;

  // A text the match goes on after.
  void Emit(const TRequiredText& text) {
    Whole = false;
    EmitWhole(text);
  }
  void EmitWhole(const TRequiredText& text) {
    if (text.Text.empty() || Texts.size() >= kMaxStartTexts) Ok = false;
    else Texts.push_back(text);
  }

  void Leave(TRequiredText& text) {
    if (FAfter.empty()) return EmitWhole(text);  // a match may end here
    const TPatternToken* g = FAfter.back();
    FAfter.pop_back();
    if (!g || g->FNextIsLink) Emit(text);
    else Ways(g->FNext, text);
    FAfter.push_back(g);
  }

  // What follows t (one token of a chain).
  void Next(const TPatternToken* t, TRequiredText& text) {
    if (t->FNextIsLink) Emit(text);
    else Ways(t->FNext, text);
  }

  // Whether a text through t is still the whole of its match.
  static bool Plain(const TPatternToken* t) {
    return !t->FZeroWidth && !t->FAnchor && !t->FCaptureGroup && !t->FAtomic && !t->FPossessive && !t->FOnMatch &&
           !t->FOnFail && !t->FOnEnter;
  }

  // Appends c; false when the text must end before it.
  bool Append(TRequiredText& text, WideChar c, bool ignoreCase) {
    if (c == 0 || !ByteFindable(c, ignoreCase)) return false;
    // A letter of the other case mode than the text's earlier ones: the
    // text no longer says what the match holds.
    if (IsAsciiLetter(c) && ignoreCase != text.IgnoreCase &&
        (text.IgnoreCase || std::any_of(text.Text.begin(), text.Text.end(), IsAsciiLetter)))
      Whole = false;
    if (ignoreCase && IsAsciiLetter(c) && !text.IgnoreCase) {
      // Ignoring case everywhere lets through more places, never fewer.
      for (WideChar& d : text.Text) d = UnicodeLowerTable[d];
      text.IgnoreCase = true;
    }
    text.Text.push_back(text.IgnoreCase ? UnicodeLowerTable[c] : c);
    return true;
  }

  void Literal(const TPatternToken* t, const WideString& chars, TRequiredText& text) {
    // Restored by cutting back, unless Append lowers the whole text: a trie
    // of many words passes here once for each of its nodes.
    const std::size_t size = text.Text.size();
    const bool ignoreCase = text.IgnoreCase;
    const WideString before = t->FCaseInsensitive && !ignoreCase ? text.Text : WideString();
    bool whole = true;
    for (std::int32_t k = 0; k < t->FMin && whole; ++k)
      for (WideChar c : chars)
        if (text.Text.size() >= kMaxStartTextLength || !Append(text, c, t->FCaseInsensitive)) {
          whole = false;
          break;
        }
    if (whole && t->FMax == t->FMin) Next(t, text);
    else Emit(text);
    if (text.IgnoreCase != ignoreCase) text.Text = before;
    else text.Text.resize(size);
    text.IgnoreCase = ignoreCase;
  }

  void Way(const TPatternToken* t, TRequiredText& text) {
    if (text.Text.size() >= kMaxStartTextLength || t->FIsCondition || t->FBackward) return Emit(text);
    if (!Plain(t)) Whole = false;
    if (t->FZeroWidth || t->FAnchor || t->FEmpty) return Next(t, text);  // consumes nothing
    if (t->FMin < 1) return Emit(text);
    if (t->FSubPattern) {
      if (t->FNegative) return Emit(text);
      FAfter.push_back(t->FMin == 1 && t->FMax == 1 ? t : nullptr);
      Ways(t->FSubPattern, text);
      FAfter.pop_back();
      return;
    }
    if (IsLiteralChar(t)) return Literal(t, WideString(1, t->FChar), text);
    if (IsLiteralText(t)) return Literal(t, t->FText, text);
    Emit(text);
  }
};

}  // namespace

void FindStartTexts(TPattern& p) {
  p.FStartTexts.clear();
  p.FWholeTexts.clear();
  const TPatternToken* chain = p.FMainChain;
  if (!chain || p.FAnchored || !EventsOnlyAtEnds(chain)) return;
  TStartWalk walk;
  TRequiredText text;
  walk.Ways(chain, text);
  if (!walk.Ok) return;
  const bool whole = walk.Whole && !p.FLookbehindChain;
  std::vector<TRequiredText> inOrder;
  if (whole) inOrder = walk.Texts;
  // A text that begins with another one adds no place.
  std::vector<TRequiredText>& texts = walk.Texts;
  std::sort(texts.begin(), texts.end(), [](const TRequiredText& a, const TRequiredText& b) {
    return a.Text != b.Text ? a.Text < b.Text : a.IgnoreCase > b.IgnoreCase;
  });
  std::set<std::pair<WideString, bool>> kept;
  std::vector<TRequiredText> out;
  for (const TRequiredText& t : texts) {
    bool covered = false;
    for (std::size_t n = 1; n <= t.Text.size() && !covered; ++n) {
      const WideString head = t.Text.substr(0, n);
      covered = kept.count({head, true}) || (!t.IgnoreCase && kept.count({head, false}));
    }
    if (covered) continue;
    kept.insert({t.Text, t.IgnoreCase});
    out.push_back(t);
  }
  if (out.size() < 2) return;
  for (const TRequiredText& t : out)
    if (t.Text.size() < 2) return;
  p.FStartTexts = std::move(out);
  p.FWholeTexts = std::move(inOrder);
}

}  // namespace scandroft
