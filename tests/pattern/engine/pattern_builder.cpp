/*
 * A recursive-descent parser turns regex text into a linked graph of TPatternToken in one pass.
 * Alternation calls Sequence, which takes an atom and then its quantifier, and a parenthesis leads
 * from Atom through Group back to Alternation. They share the cursor FPos, and each leaves it just
 * behind what it consumed. Tokens of a sequence are chained by FNext, branches by FAlternative,
 * and the last token of a group's branch points back to the group by FParent. The backward flag
 * travels down the calls, so that everything inside a lookbehind is linked right to left.
 */
#include "tests/pattern/engine/pattern_builder.h"

#include <algorithm>
#include <vector>

#include "pattern/engine/pattern_char.h"

namespace scandroft::test {

namespace {

// Good for one Build call: the cursor, the group counter and the pattern are never reset.
class TBuilder {
 public:
  TBuilder(WideStringView regex, const TBuildOptions& options) : FText(regex), FOptions(options) {}

  // The caller owns the returned pattern. A stray ")" ends the top-level Alternation early, as it
  // would end a group's body, so text left over at that point means the parentheses do not
  // balance.
  TPattern* Build() {
    FPattern = new TPattern;
    try {
      FPattern->FMainChain = Alternation(false, nullptr);
      if (FPos != FText.size()) Fail("unbalanced )");
    } catch (...) {
      delete FPattern;
      throw;
    }
    return FPattern;
  }

 private:
  [[noreturn]] void Fail(const char* what) { throw std::invalid_argument(what); }
  bool More() const { return FPos < FText.size(); }
  // Does no bounds check, so ask More() first.
  WideChar Peek() const { return FText[FPos]; }

  // Links the branches and returns the first token; the last tokens of every
  // branch return to parent.
  TPatternToken* Alternation(bool backward, TPatternToken* parent) {
    std::vector<TPatternToken*> branches{Sequence(backward)};
    while (More() && Peek() == u'|') {
      ++FPos;
      branches.push_back(Sequence(backward));
    }
    // The link runs from first token to first token. For "a|bc|d" that is a to b to d, while c is
    // reached through b's FNext.
    for (std::size_t i = 0; i + 1 < branches.size(); ++i) branches[i]->FAlternative = branches[i + 1];
    // At the top level parent is null and the chains simply end. Inside a group the engine needs
    // FParent to find its way out of the body, so it goes on the last token of each branch, not on
    // the first.
    if (parent)
      for (TPatternToken* b : branches) {
        TPatternToken* t = b;
        while (t->FNext) t = t->FNext;
        t->FParent = parent;
      }
    return branches[0];
  }

  TPatternToken* Sequence(bool backward) {
    std::vector<TPatternToken*> items;
    while (More() && Peek() != u'|' && Peek() != u')') {
      TPatternToken* t = Atom(backward);
      Quantifier(t);
      // The quantifier is read before this test, so a repeated character never joins its
      // neighbours: "abc+" gives the text "ab" and a separate c+, and in "ab{3}c" all three tokens
      // stay apart.
      if (FOptions.JoinLiterals && !items.empty() && IsPlainChar(t) && IsPlainChar(items.back(), true)) {
        TPatternToken* prev = items.back();
        // The first join turns the single-character token into a text token. Later characters are
        // just appended to it.
        if (prev->FChar) {
          prev->FText = WideString(1, prev->FChar);
          prev->FChar = 0;
          prev->FSingleChar = false;
        }
        prev->FText.push_back(t->FChar);
        // One cased character makes the whole text case-insensitive: in "1a" the digit's token has
        // the flag off and the letter's token turns it on.
        prev->FCaseInsensitive = prev->FCaseInsensitive || t->FCaseInsensitive;
        delete t;
        continue;
      }
      items.push_back(t);
    }
    // An empty branch, as in "a|" or "()", still needs a token that Alternation can link and give
    // a parent.
    if (items.empty()) items.push_back(TPatternToken::CreateEmpty());
    // Reversal comes after joining, so a joined text keeps its reading order and only the order of
    // the tokens changes. The token returned is the first one to be matched, which for a backward
    // sequence is the last one written.
    if (backward) std::reverse(items.begin(), items.end());
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->FNext = items[i + 1];
    return items[0];
  }

  // With orText a text token that earlier joins have built counts as well. Placeholder tokens are
  // kept out, since their text must not absorb neighbouring literals.
  static bool IsPlainChar(const TPatternToken* t, bool orText = false) {
    if (t->FSubPattern || t->FNegated || t->FMin != 1 || t->FMax != 1 || t->FCaptureGroup) return false;
    if (t->FChar) return true;
    return orText && !t->FText.empty() && !t->FPlaceholder;
  }

  // Leaves t at its 1..1 repeat when no quantifier follows. One quantifier is taken per atom, so
  // in "a**" the second star reaches Atom, which rejects it.
  void Quantifier(TPatternToken* t) {
    if (!More()) return;
    std::int32_t min, max;
    const WideChar c = Peek();
    if (c == u'*') min = 0, max = MaxRepeat;
    else if (c == u'+') min = 1, max = MaxRepeat;
    else if (c == u'?') min = 0, max = 1;
    else if (c == u'{') {
      std::size_t p = FPos + 1;
      // Reads digits at p and tells whether there were any. "{2,5}" gives 2 and 5, "{3}" copies
      // min to max, "{3,}" finds no second number and becomes unbounded, and "{,5}" fails on the
      // missing minimum.
      auto number = [&](std::int32_t& n) {
        const std::size_t s = p;
        n = 0;
        while (p < FText.size() && FText[p] >= u'0' && FText[p] <= u'9') n = n * 10 + (FText[p++] - u'0');
        return p > s;
      };
      if (!number(min)) Fail("bad interval");
      max = min;
      if (p < FText.size() && FText[p] == u',') {
        ++p;
        if (!number(max)) max = MaxRepeat;
      }
      if (p >= FText.size() || FText[p] != u'}') Fail("bad interval");
      // FPos stops on the closing brace, because the shared step below moves past the last
      // character of each kind of quantifier.
      FPos = p;
    } else {
      return;
    }
    ++FPos;
    bool lazy = false, possessive = false;
    if (More() && Peek() == u'?') lazy = true, ++FPos;
    else if (More() && Peek() == u'+') possessive = true, ++FPos;
    t->SetRepeat(min, max, lazy, possessive);
  }

  TPatternToken* Char(WideChar c, bool backward) {
    TPatternToken* t = TPatternToken::CreateLiteralChar(c, false, FOptions.CaseInsensitive);
    t->FBackward = backward;
    return t;
  }

  TPatternToken* Class(TPatternChar* charClass, bool negated, bool backward) {
    TPatternToken* t = TPatternToken::CreateCharClass(charClass, negated);
    t->FBackward = backward;
    return t;
  }

  TPatternToken* Atom(bool backward) {
    const WideChar c = FText[FPos++];
    switch (c) {
      case u'(': return Group(backward);
      case u'[': return Bracket(backward);
      case u'\\': return Escape(backward);
      case u'.': {
        TPatternToken* t = TPatternToken::CreateAnyChar();
        t->FBackward = backward;
        return t;
      }
      case u'^': return TPatternToken::CreateLineStart();
      case u'$': return TPatternToken::CreateLineEnd();
      case u'%':
        // With an empty table "%" is an ordinary character. Otherwise it must open a known name.
        if (!FOptions.Placeholders.empty()) {
          const std::size_t end = FText.find(u'%', FPos);
          if (end == WideStringView::npos) Fail("unterminated placeholder");
          // The key keeps both percent signs. For "%AB%" at the start FPos is 1 and end is 3, so
          // four characters are taken from position 0.
          const WideString name(FText.substr(FPos - 1, end - FPos + 2));
          auto it = FOptions.Placeholders.find(name);
          if (it == FOptions.Placeholders.end()) Fail("unknown placeholder");
          FPos = end + 1;
          TPatternToken* t = TPatternToken::CreatePlaceholder(it->second, FOptions.CaseInsensitive);
          t->FBackward = backward;
          return t;
        }
        return Char(c, backward);
      case u'*': case u'+': case u'?': case u'{': Fail("nothing to repeat");
      default:
        // A surrogate pair is one character, as the compiler makes it.
        if (c >= 0xD800 && c <= 0xDBFF && More() && Peek() >= 0xDC00 && Peek() <= 0xDFFF) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is consumed
          // here, so a quantifier that follows repeats the whole pair.
          const char32_t cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (FText[FPos++] - 0xDC00);
          return Class(TPatternChar::CreateCodePointRange(cp, cp), false, backward);
        }
        return Char(c, backward);
    }
  }

  // Returns the positive set even for the upper-case letters and reports the inversion in negated,
  // which is written on every call. Null means that c names no class.
  TPatternChar* ShortClass(WideChar c, bool& negated) {
    negated = c == u'D' || c == u'W' || c == u'S';
    switch (c) {
      case u'd': case u'D': return DigitChars;
      case u'w': case u'W': return AsciiWordChars;
      case u's': case u'S': return WhiteSpaceChars;
      default: return nullptr;
    }
  }

  // An unknown escape stands for its own character, which is how "\." becomes a plain dot.
  static WideChar ControlEscape(WideChar c) {
    switch (c) {
      case u'n': return u'\n';
      case u'r': return u'\r';
      case u't': return u'\t';
      default: return c;
    }
  }

  TPatternToken* Escape(bool backward) {
    if (!More()) Fail("trailing backslash");
    const WideChar c = FText[FPos++];
    bool negated;
    if (TPatternChar* set = ShortClass(c, negated)) return Class(set, negated, backward);
    switch (c) {
      case u'b': return TPatternToken::CreateWordBoundary();
      case u'B': return TPatternToken::CreateNotWordBoundary();
      case u'A': return TPatternToken::CreateTextAnchor(true);
      case u'z': return TPatternToken::CreateTextAnchor(false);
      case u'Z': return TPatternToken::CreateTextEnd();
      case u'G': return TPatternToken::CreateMatchStart();
      case u'X': {
        TPatternToken* t = TPatternToken::CreateCombiningSequence();
        t->FBackward = backward;
        return t;
      }
      default: break;
    }
    if (c >= u'1' && c <= u'9') {
      // Groups are registered when they open, so \1 is valid even inside group 1, but a reference
      // ahead of its group fails. One digit is read: "\12" is \1 followed by a literal 2.
      TPatternGroup* g = TPatternGroup::FindByNumber(FPattern->FGroups, c - u'0');
      if (!g) Fail("backreference to an undefined group");
      TPatternToken* t = TPatternToken::CreateBackreference(g, FOptions.CaseInsensitive);
      t->FBackward = backward;
      return t;
    }
    return Char(ControlEscape(c), backward);
  }

  TPatternToken* Bracket(bool backward) {
    bool negated = false;
    if (More() && Peek() == u'^') negated = true, ++FPos;
    TPatternChar* set = new TPatternChar;
    // Union builds a new set, so the old one is freed, and so is the part unless it is one of the
    // shared sets.
    auto add = [&](TPatternChar* part) {
      TPatternChar* u = TPatternChar::Union(*set, *part);
      delete set;
      if (!part->Shared) delete part;
      set = u;
    };
    bool first = true;
    // A "]" in first place is a member, not the end: "[]a]" holds "]" and "a".
    while (More() && (Peek() != u']' || first)) {
      first = false;
      WideChar c = FText[FPos++];
      if (c == u'\\' && More()) {
        c = FText[FPos++];
        bool neg;
        if (TPatternChar* shortClass = ShortClass(c, neg)) {
          add(neg ? TPatternChar::Invert(*shortClass) : shortClass);
          continue;
        }
        c = ControlEscape(c);
      }
      WideChar hi = c;
      // A hyphen just before the closing bracket is no range, so "[a-]" holds "a" and "-".
      if (FPos + 1 < FText.size() && Peek() == u'-' && FText[FPos + 1] != u']') {
        hi = FText[FPos + 1];
        FPos += 2;
      }
      add(TPatternChar::CreateRange(c, hi));
    }
    if (!More()) {
      delete set;
      Fail("unterminated class");
    }
    ++FPos;
    // The set is folded while still positive, and the negation stays a flag on the token. That way
    // "[^a]" without case excludes both "a" and "A".
    if (FOptions.CaseInsensitive) {
      TPatternChar* folded = TPatternChar::CaseFold(*set);
      delete set;
      set = folded;
    }
    return Class(set, negated, backward);
  }

  TPatternToken* Group(bool backward) {
    auto* t = new TPatternToken;  // the plain constructor: FMin = FMax = 0
    t->SetRepeat(1, 1, false, false);
    t->FBackward = backward;
    bool bodyBackward = backward;
    if (More() && Peek() == u'?') {
      ++FPos;
      const WideChar k = More() ? FText[FPos++] : 0;
      if (k == u':') {
      } else if (k == u'=' || k == u'!') {
        t->FZeroWidth = true;
        t->FNegative = k == u'!';
        // A lookahead reads forward even when it stands inside a lookbehind, so the inherited
        // direction is replaced here. Non-capturing, atomic and capturing groups keep it.
        bodyBackward = false;
        t->FBackward = false;
      } else if (k == u'<' && More() && (Peek() == u'=' || Peek() == u'!')) {
        t->FZeroWidth = true;
        t->FNegative = FText[FPos++] == u'!';
        bodyBackward = true;
        t->FBackward = true;
      } else if (k == u'>') {
        t->FAtomic = true;
      } else if (k == u'(') {
        return Conditional(t, backward);
      } else {
        delete t;
        Fail("unknown group");
      }
    } else {
      // Numbered before the body is parsed, so numbers follow the opening parentheses: in "(a(b))"
      // the outer group is 1 and the inner one 2.
      auto* g = new TPatternGroup(AnsiString(), ++FGroupNumber);
      FPattern->AddGroup(g);
      t->FCaptureGroup = g;
    }
    t->FSubPattern = Alternation(bodyBackward, t);
    if (!More() || Peek() != u')') Fail("missing )");
    ++FPos;
    return t;
  }

  // (?(n)yes|no): a plain group whose body is the condition token, whose
  // alternative is the else-branch.
  TPatternToken* Conditional(TPatternToken* t, bool backward) {
    std::int32_t n = 0;
    while (More() && Peek() >= u'0' && Peek() <= u'9') n = n * 10 + (FText[FPos++] - u'0');
    if (!More() || Peek() != u')') Fail("bad condition");
    ++FPos;
    TPatternGroup* g = TPatternGroup::FindByNumber(FPattern->FGroups, n);
    if (!g) Fail("condition on an undefined group");
    TPatternToken* cond = TPatternToken::CreateConditional(g);
    cond->FIsCondition = true;
    TPatternToken* yes = Sequence(backward);
    TPatternToken* no = nullptr;
    if (More() && Peek() == u'|') {
      ++FPos;
      no = Sequence(backward);
    } else {
      // Without an else-branch the condition still gets an alternative that matches nothing, so a
      // group that did not take part lets the match go on.
      no = TPatternToken::CreateEmpty();
    }
    if (!More() || Peek() != u')') Fail("missing )");
    ++FPos;
    cond->FNext = yes;
    cond->FAlternative = no;
    // Both branches leave through the enclosing group token, so a quantifier on the group covers
    // the whole conditional.
    for (TPatternToken* b : {yes, no}) {
      TPatternToken* l = b;
      while (l->FNext) l = l->FNext;
      l->FParent = t;
    }
    t->FSubPattern = cond;
    return t;
  }

  WideStringView FText;
  const TBuildOptions& FOptions;
  std::size_t FPos = 0;
  TPattern* FPattern = nullptr;
  std::int32_t FGroupNumber = 0;
};

}  // namespace

// The default options are a temporary that the builder holds by reference. It lives until this
// call ends, and the builder does not outlast it.
TPattern* BuildPattern(WideStringView regex, const TBuildOptions& options) {
  return TBuilder(regex, options).Build();
}

}  // namespace scandroft::test
