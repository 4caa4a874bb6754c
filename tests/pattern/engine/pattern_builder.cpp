#include "tests/pattern/engine/pattern_builder.h"

#include <algorithm>
#include <vector>

#include "pattern/engine/pattern_char.h"

namespace scandroft::test {

namespace {

class TBuilder {
 public:
  TBuilder(WideStringView Regex, const TBuildOptions& Options) : FText(Regex), FOptions(Options) {}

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
  [[noreturn]] void Fail(const char* What) { throw std::invalid_argument(What); }
  bool More() const { return FPos < FText.size(); }
  WideChar Peek() const { return FText[FPos]; }

  // Links the branches and returns the first token; the last tokens of every
  // branch return to Parent.
  TPatternToken* Alternation(bool Backward, TPatternToken* Parent) {
    std::vector<TPatternToken*> Branches{Sequence(Backward)};
    while (More() && Peek() == u'|') {
      ++FPos;
      Branches.push_back(Sequence(Backward));
    }
    for (std::size_t I = 0; I + 1 < Branches.size(); ++I) Branches[I]->FAlternative = Branches[I + 1];
    if (Parent)
      for (TPatternToken* B : Branches) {
        TPatternToken* T = B;
        while (T->FNext) T = T->FNext;
        T->FParent = Parent;
      }
    return Branches[0];
  }

  TPatternToken* Sequence(bool Backward) {
    std::vector<TPatternToken*> Items;
    while (More() && Peek() != u'|' && Peek() != u')') {
      TPatternToken* T = Atom(Backward);
      Quantifier(T);
      if (FOptions.JoinLiterals && !Items.empty() && IsPlainChar(T) && IsPlainChar(Items.back(), true)) {
        TPatternToken* Prev = Items.back();
        if (Prev->FChar) {
          Prev->FText = WideString(1, Prev->FChar);
          Prev->FChar = 0;
          Prev->FSingleChar = false;
        }
        Prev->FText.push_back(T->FChar);
        Prev->FCaseInsensitive = Prev->FCaseInsensitive || T->FCaseInsensitive;
        delete T;
        continue;
      }
      Items.push_back(T);
    }
    if (Items.empty()) Items.push_back(TPatternToken::CreateEmpty());
    if (Backward) std::reverse(Items.begin(), Items.end());
    for (std::size_t I = 0; I + 1 < Items.size(); ++I) Items[I]->FNext = Items[I + 1];
    return Items[0];
  }

  static bool IsPlainChar(const TPatternToken* T, bool OrText = false) {
    if (T->FSubPattern || T->FNegated || T->FMin != 1 || T->FMax != 1 || T->FCaptureGroup) return false;
    if (T->FChar) return true;
    return OrText && !T->FText.empty() && !T->FPlaceholder;
  }

  void Quantifier(TPatternToken* T) {
    if (!More()) return;
    std::int32_t Min, Max;
    const WideChar C = Peek();
    if (C == u'*') Min = 0, Max = MaxRepeat;
    else if (C == u'+') Min = 1, Max = MaxRepeat;
    else if (C == u'?') Min = 0, Max = 1;
    else if (C == u'{') {
      std::size_t P = FPos + 1;
      auto Number = [&](std::int32_t& N) {
        const std::size_t S = P;
        N = 0;
        while (P < FText.size() && FText[P] >= u'0' && FText[P] <= u'9') N = N * 10 + (FText[P++] - u'0');
        return P > S;
      };
      if (!Number(Min)) Fail("bad interval");
      Max = Min;
      if (P < FText.size() && FText[P] == u',') {
        ++P;
        if (!Number(Max)) Max = MaxRepeat;
      }
      if (P >= FText.size() || FText[P] != u'}') Fail("bad interval");
      FPos = P;
    } else {
      return;
    }
    ++FPos;
    bool Lazy = false, Possessive = false;
    if (More() && Peek() == u'?') Lazy = true, ++FPos;
    else if (More() && Peek() == u'+') Possessive = true, ++FPos;
    T->SetRepeat(Min, Max, Lazy, Possessive);
  }

  TPatternToken* Char(WideChar C, bool Backward) {
    TPatternToken* T = TPatternToken::CreateLiteralChar(C, false, FOptions.CaseInsensitive);
    T->FBackward = Backward;
    return T;
  }

  TPatternToken* Class(TPatternChar* Class, bool Negated, bool Backward) {
    TPatternToken* T = TPatternToken::CreateCharClass(Class, Negated);
    T->FBackward = Backward;
    return T;
  }

  TPatternToken* Atom(bool Backward) {
    const WideChar C = FText[FPos++];
    switch (C) {
      case u'(': return Group(Backward);
      case u'[': return Bracket(Backward);
      case u'\\': return Escape(Backward);
      case u'.': {
        TPatternToken* T = TPatternToken::CreateAnyChar();
        T->FBackward = Backward;
        return T;
      }
      case u'^': return TPatternToken::CreateLineStart();
      case u'$': return TPatternToken::CreateLineEnd();
      case u'%':
        if (!FOptions.Placeholders.empty()) {
          const std::size_t End = FText.find(u'%', FPos);
          if (End == WideStringView::npos) Fail("unterminated placeholder");
          const WideString Name(FText.substr(FPos - 1, End - FPos + 2));
          auto It = FOptions.Placeholders.find(Name);
          if (It == FOptions.Placeholders.end()) Fail("unknown placeholder");
          FPos = End + 1;
          TPatternToken* T = TPatternToken::CreatePlaceholder(It->second, FOptions.CaseInsensitive);
          T->FBackward = Backward;
          return T;
        }
        return Char(C, Backward);
      case u'*': case u'+': case u'?': case u'{': Fail("nothing to repeat");
      default: return Char(C, Backward);
    }
  }

  TPatternChar* ShortClass(WideChar C, bool& Negated) {
    Negated = C == u'D' || C == u'W' || C == u'S';
    switch (C) {
      case u'd': case u'D': return DigitChars;
      case u'w': case u'W': return AsciiWordChars;
      case u's': case u'S': return WhiteSpaceChars;
      default: return nullptr;
    }
  }

  static WideChar ControlEscape(WideChar C) {
    switch (C) {
      case u'n': return u'\n';
      case u'r': return u'\r';
      case u't': return u'\t';
      default: return C;
    }
  }

  TPatternToken* Escape(bool Backward) {
    if (!More()) Fail("trailing backslash");
    const WideChar C = FText[FPos++];
    bool Negated;
    if (TPatternChar* Set = ShortClass(C, Negated)) return Class(Set, Negated, Backward);
    switch (C) {
      case u'b': return TPatternToken::CreateWordBoundary();
      case u'B': return TPatternToken::CreateNotWordBoundary();
      case u'A': return TPatternToken::CreateTextAnchor(true);
      case u'z': return TPatternToken::CreateTextAnchor(false);
      case u'Z': return TPatternToken::CreateTextEnd();
      case u'G': return TPatternToken::CreateMatchStart();
      case u'X': {
        TPatternToken* T = TPatternToken::CreateCombiningSequence();
        T->FBackward = Backward;
        return T;
      }
      default: break;
    }
    if (C >= u'1' && C <= u'9') {
      TPatternGroup* G = TPatternGroup::FindByNumber(FPattern->FGroups, C - u'0');
      if (!G) Fail("backreference to an undefined group");
      TPatternToken* T = TPatternToken::CreateBackreference(G, FOptions.CaseInsensitive);
      T->FBackward = Backward;
      return T;
    }
    return Char(ControlEscape(C), Backward);
  }

  TPatternToken* Bracket(bool Backward) {
    bool Negated = false;
    if (More() && Peek() == u'^') Negated = true, ++FPos;
    TPatternChar* Set = new TPatternChar;
    auto Add = [&](TPatternChar* Part) {
      TPatternChar* U = TPatternChar::Union(*Set, *Part);
      delete Set;
      if (!Part->Shared) delete Part;
      Set = U;
    };
    bool First = true;
    while (More() && (Peek() != u']' || First)) {
      First = false;
      WideChar C = FText[FPos++];
      if (C == u'\\' && More()) {
        C = FText[FPos++];
        bool Neg;
        if (TPatternChar* Short = ShortClass(C, Neg)) {
          Add(Neg ? TPatternChar::Invert(*Short) : Short);
          continue;
        }
        C = ControlEscape(C);
      }
      WideChar Hi = C;
      if (FPos + 1 < FText.size() && Peek() == u'-' && FText[FPos + 1] != u']') {
        Hi = FText[FPos + 1];
        FPos += 2;
      }
      Add(TPatternChar::CreateRange(C, Hi));
    }
    if (!More()) {
      delete Set;
      Fail("unterminated class");
    }
    ++FPos;
    if (FOptions.CaseInsensitive) {
      TPatternChar* Folded = TPatternChar::CaseFold(*Set);
      delete Set;
      Set = Folded;
    }
    return Class(Set, Negated, Backward);
  }

  TPatternToken* Group(bool Backward) {
    auto* T = new TPatternToken;  // the plain constructor: FMin = FMax = 0
    T->SetRepeat(1, 1, false, false);
    T->FBackward = Backward;
    bool BodyBackward = Backward;
    if (More() && Peek() == u'?') {
      ++FPos;
      const WideChar K = More() ? FText[FPos++] : 0;
      if (K == u':') {
      } else if (K == u'=' || K == u'!') {
        T->FZeroWidth = true;
        T->FNegative = K == u'!';
        BodyBackward = false;
        T->FBackward = false;
      } else if (K == u'<' && More() && (Peek() == u'=' || Peek() == u'!')) {
        T->FZeroWidth = true;
        T->FNegative = FText[FPos++] == u'!';
        BodyBackward = true;
        T->FBackward = true;
      } else if (K == u'>') {
        T->FAtomic = true;
      } else if (K == u'(') {
        return Conditional(T, Backward);
      } else {
        delete T;
        Fail("unknown group");
      }
    } else {
      auto* G = new TPatternGroup(AnsiString(), ++FGroupNumber);
      FPattern->AddGroup(G);
      T->FCaptureGroup = G;
    }
    T->FSubPattern = Alternation(BodyBackward, T);
    if (!More() || Peek() != u')') Fail("missing )");
    ++FPos;
    return T;
  }

  // (?(n)yes|no): a plain group whose body is the condition token, whose
  // alternative is the else-branch.
  TPatternToken* Conditional(TPatternToken* T, bool Backward) {
    std::int32_t N = 0;
    while (More() && Peek() >= u'0' && Peek() <= u'9') N = N * 10 + (FText[FPos++] - u'0');
    if (!More() || Peek() != u')') Fail("bad condition");
    ++FPos;
    TPatternGroup* G = TPatternGroup::FindByNumber(FPattern->FGroups, N);
    if (!G) Fail("condition on an undefined group");
    TPatternToken* Cond = TPatternToken::CreateConditional(G);
    Cond->FIsCondition = true;
    TPatternToken* Yes = Sequence(Backward);
    TPatternToken* No = nullptr;
    if (More() && Peek() == u'|') {
      ++FPos;
      No = Sequence(Backward);
    } else {
      No = TPatternToken::CreateEmpty();
    }
    if (!More() || Peek() != u')') Fail("missing )");
    ++FPos;
    Cond->FNext = Yes;
    Cond->FAlternative = No;
    for (TPatternToken* B : {Yes, No}) {
      TPatternToken* L = B;
      while (L->FNext) L = L->FNext;
      L->FParent = T;
    }
    T->FSubPattern = Cond;
    return T;
  }

  WideStringView FText;
  const TBuildOptions& FOptions;
  std::size_t FPos = 0;
  TPattern* FPattern = nullptr;
  std::int32_t FGroupNumber = 0;
};

}  // namespace

TPattern* BuildPattern(WideStringView Regex, const TBuildOptions& Options) {
  return TBuilder(Regex, Options).Build();
}

}  // namespace scandroft::test
