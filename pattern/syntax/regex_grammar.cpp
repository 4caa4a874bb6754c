#include "pattern/syntax/regex_grammar.h"

#include "pattern/syntax/unicode_categories.h"

namespace scandroft {

namespace {

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsHexDigit(char16_t C) {
  return IsDigit(C) || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
}
bool IsOctal(char16_t C) { return C >= u'0' && C <= u'7'; }
bool IsAsciiLetter(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }
bool IsModeLetter(char16_t C) { return C == u'-' || (C >= u'a' && C <= u'z'); }
bool IsNotCloseBracket(char16_t C) { return C != u')'; }

}  // namespace

bool IsRegexNameChar(char16_t C) {
  return (RegexCategoryBit(C) & 0xF1Fu) != 0;
}
bool IsAsciiNameChar(char16_t C) { return IsAsciiLetter(C) || IsDigit(C) || C == u'_'; }
bool IsPropertyNameChar(char16_t C) {
  return C == u' ' || C == u'&' || C == u'-' || C == u'_' || IsAsciiLetter(C);
}
bool IsGroupPlaceholderChar(char16_t C) { return IsDigit(C) || C == u':' || IsAsciiLetter(C); }
bool IsPlaceholderChar(char16_t C) {
  return C == u'-' || C == u'/' || IsDigit(C) || C == u':' || C == u'<' || C == u'>' ||
         IsAsciiLetter(C) || C == u'\\' || C == u'_';
}

TRegexElement TRegexParserBase::Element(std::size_t First, std::size_t Last) const {
  return TRegexElement{First, Last, FText->Pos(First), FText->Pos(Last)};
}

bool TRegexParserBase::Fire(TCallback Callback, std::size_t First, std::size_t Last) {
  const TRegexElement E = Element(First, Last);
  TGrammarResult R = grContinue;
  switch (Callback) {
#define SCANDROFT_CALLBACK_CASE(Name) \
  case cb##Name:                      \
    R = Do##Name(E);                  \
    break;
    SCANDROFT_REGEX_CALLBACKS(SCANDROFT_CALLBACK_CASE)
#undef SCANDROFT_CALLBACK_CASE
  }
  return R != grReject;
}

// A token repeated 0 to 1 times (not possessive) with a callback: it fires
// over the character when present; when rejected there, once more empty.
bool TRegexParserBase::Optional(bool Present, TCallback Callback, std::size_t At,
                                std::size_t& End) {
  if (Present && Fire(Callback, At, At + 1)) {
    End = At + 1;
    return true;
  }
  if (Fire(Callback, At, At)) {
    End = At;
    return true;
  }
  return false;
}

std::size_t TRegexParserBase::RunOf(std::size_t I, bool (*Member)(char16_t),
                                    std::size_t Max) const {
  std::size_t J = I;
  while (J < FText->Length() && J - I < Max && Member(FText->At(J))) ++J;
  return J;
}

void TRegexParserBase::RunGrammar(const TRegexText& Text) {
  FText = &Text;
  FConditionName = FPropertyName = TRegexElement{};
  struct Reset {
    const TRegexText** Ptr;
    ~Reset() { *Ptr = nullptr; }
  } ResetText{&FText};
  const std::size_t N = Text.Length();
  std::size_t Start = 0;
  bool Continue = false;  // the previous element was not empty
  for (;;) {
    std::size_t S = Start, End = 0;
    bool Found = false;
    for (;;) {
      bool Ok = TopLevel(S, End);
      // An empty element right after a non-empty one does not count (the
      // callbacks have fired all the same, as the end of the text shows).
      if (Ok && Continue && End == S) Ok = false;
      Continue = false;
      if (Ok) {
        Found = true;
        break;
      }
      if (S >= N) break;
      ++S;
    }
    if (!Found) return;
    if (End != S) {
      Start = End;
      Continue = true;
    } else {
      if (End >= N) return;
      Start = S + 1;
    }
  }
}

bool TRegexParserBase::TopLevel(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  const char16_t C = FText->At(I);
  if (I < N) {
    switch (C) {
      case u'.':
        if (Fire(cbDot, I, I + 1)) return End = I + 1, true;
        break;
      case u'^':
        if (Fire(cbCaret, I, I + 1)) return End = I + 1, true;
        break;
      case u'$':
        if (Fire(cbDollar, I, I + 1)) return End = I + 1, true;
        break;
      case u'\\':
        if (Escape(I + 1, End)) return true;
        break;
      case u'|':
        if (Fire(cbAlternation, I, I + 1)) return End = I + 1, true;
        break;
      case u'?':
        if (Fire(cbQuestionMark, I, I + 1) && QuantifierSuffix(I + 1, End)) return true;
        break;
      case u'*':
        if (Fire(cbStar, I, I + 1) && QuantifierSuffix(I + 1, End)) return true;
        break;
      case u'+':
        if (Fire(cbPlus, I, I + 1) && QuantifierSuffix(I + 1, End)) return true;
        break;
      case u'{':
        if (Interval(I, End)) return true;
        break;
      case u'[':
        if (Fire(cbClassOpen, I, I + 1) && Class(I + 1, End)) return true;
        break;
      case u'(':
        if (Group(I + 1, End)) return true;
        break;
      case u')':
        if (Fire(cbGroupClose, I, I + 1)) return End = I + 1, true;
        break;
      case u'%':
        if (FAllowPlaceholders && Placeholder(I + 1, End)) return true;
        break;
      default:
        break;
    }
  }
  const std::size_t Last = I < N ? I + 1 : I;
  if (Fire(cbLiteral, I, Last)) return End = Last, true;
  return false;
}

bool TRegexParserBase::QuantifierSuffix(std::size_t I, std::size_t& End) {
  const char16_t C = FText->At(I);
  if (I < FText->Length()) {
    if (C == u'?' && Fire(cbLazy, I, I + 1)) return End = I + 1, true;
    if (C == u'+' && Fire(cbPossessive, I, I + 1)) return End = I + 1, true;
  }
  End = I;
  return true;
}

bool TRegexParserBase::Interval(std::size_t I, std::size_t& End) {
  std::size_t J = RunOf(I + 1, IsDigit, 9);
  if (J == I + 1) return false;
  if (FText->At(J) == u',' && J < FText->Length()) ++J;
  J = RunOf(J, IsDigit, 9);
  if (J >= FText->Length() || FText->At(J) != u'}') return false;
  if (!Fire(cbInterval, I, J + 1)) return false;
  return QuantifierSuffix(J + 1, End);
}

bool TRegexParserBase::HexDigits(std::size_t I, int Count, TCallback Callback,
                                 std::size_t& End) {
  const std::size_t J = RunOf(I, IsHexDigit, std::size_t(Count));
  if (J == I + std::size_t(Count) && Fire(Callback, I, J)) return End = J, true;
  if (Invalid(I)) return End = I, true;
  return false;
}

// "0" then [0-3]? then [0-7]{1,2}, with backtracking: one to three octal
// digits after the zero, three only when the first is at most 3.
bool TRegexParserBase::Octal(std::size_t I, TCallback Callback, std::size_t& End) {
  if (FText->At(I) != u'0' || I >= FText->Length()) return false;
  const std::size_t Run = RunOf(I + 1, IsOctal, 3) - (I + 1);
  if (Run == 0) return false;
  const bool Small = FText->At(I + 1) <= u'3';
  // Longest first; the matcher gives back one digit at a time on rejection.
  for (std::size_t K = std::min<std::size_t>(Run, Small ? 3 : 2); K >= 1; --K)
    if (Fire(Callback, I, I + 1 + K)) return End = I + 1 + K, true;
  return false;
}

bool TRegexParserBase::Escape(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  const char16_t C = FText->At(I);
  if (I < N) {
    if (C >= u'1' && C <= u'9' && Fire(cbBackreference, I, I + 1)) {
      const std::size_t J = IsDigit(FText->At(I + 1)) && I + 1 < N ? I + 2 : I + 1;
      if (Fire(cbBackreferenceDigit, I + 1, J)) return End = J, true;
    }
    if (Octal(I, cbOctalChar, End)) return true;
    if (C == u'x' && HexDigits(I + 1, 2, cbHexChar, End)) return true;
    if (C == u'u' && HexDigits(I + 1, 4, cbHexChar, End)) return true;
    if (C == u'p' && Property(I + 1, false, false, End)) return true;
    if (C == u'P' && Property(I + 1, true, false, End)) return true;
    if (C == u'k') {
      const char16_t Open = FText->At(I + 1);
      if (I + 1 < N && (Open == u'<' || Open == u'\'') &&
          NameReference(I + 2, Open == u'<' ? u'>' : u'\'', false, cbNamedBackreference, End))
        return true;
      if (Invalid(I + 1)) return End = I + 1, true;
    }
  }
  const std::size_t Last = I < N ? I + 1 : I;
  if (Fire(cbEscape, I, Last)) return End = Last, true;
  return false;
}

// A name (one or more name characters) with its callback, then the closing
// character [DoNameEnd]; Invalid where either is missing.
bool TRegexParserBase::NameReference(std::size_t I, char16_t Close, bool Ascii,
                                     TCallback Callback, std::size_t& End) {
  const std::size_t J = RunOf(I, Ascii ? IsAsciiNameChar : IsRegexNameChar);
  if (J > I && Fire(Callback, I, J)) {
    if (J < FText->Length() && FText->At(J) == Close && Fire(cbNameEnd, J, J + 1))
      return End = J + 1, true;
    if (Invalid(J)) return End = J, true;
  }
  if (Invalid(I)) return End = I, true;
  return false;
}

bool TRegexParserBase::Property(std::size_t I, bool Negated, bool InClass, std::size_t& End) {
  const TCallback Callback = Negated ? (InClass ? cbClassNotProperty : cbNotProperty)
                                     : (InClass ? cbClassProperty : cbProperty);
  const std::size_t N = FText->Length();
  const char16_t C = FText->At(I);
  if (I < N && C == u'{') {
    const std::size_t J = RunOf(I + 1, IsPropertyNameChar);
    bool Done = false;
    if (J > I + 1) {
      FPropertyName = Element(I + 1, J);
      if (J < N && FText->At(J) == u'}' && Fire(Callback, J, J + 1)) {
        End = J + 1;
        return true;
      }
      if (Invalid(J)) End = J, Done = true;
    }
    if (!Done && Invalid(I + 1)) End = I + 1, Done = true;
    if (Done) return true;
  }
  if (I < N) {
    static constexpr std::u16string_view kSeconds[] = {
        u"L&lmotu", u"Mcen", u"Zlps", u"Sckmo", u"Ndlo", u"Pcdefios", u"Ccfno"};
    const char16_t Upper = (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C;
    for (std::u16string_view Set : kSeconds) {
      if (Set[0] != Upper) continue;
      const char16_t Second = FText->At(I + 1);
      if (I + 1 < N && Set.substr(1).find(Second) != std::u16string_view::npos) {
        FPropertyName = Element(I, I + 2);
        if (Fire(Callback, I, I + 2)) return End = I + 2, true;
      }
      FPropertyName = Element(I, I + 1);
      if (Fire(Callback, I, I + 1)) return End = I + 1, true;
      break;
    }
  }
  if (Invalid(I)) return End = I, true;
  return false;
}

bool TRegexParserBase::Class(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  std::size_t J = 0;
  if (!Optional(I < N && FText->At(I) == u'^', cbClassNegate, I, J)) return false;
  const char16_t First = FText->At(J);
  if (!Optional(J < N && (First == u'-' || First == u']'), cbClassLiteral, J, J)) return false;
  // The loop is possessive: an item that fails ends it for good.
  for (std::size_t Next = 0; J < N && ClassItem(J, Next);) J = Next;
  return Optional(J < N && FText->At(J) == u']', cbClassClose, J, End);
}

bool TRegexParserBase::ClassItem(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  const char16_t C = FText->At(I);
  if (C == u'\\') {
    const std::size_t K = I + 1;
    const char16_t D = FText->At(K);
    if (K < N) {
      if (D == u'p' && Property(K + 1, false, true, End)) return true;
      if (D == u'P' && Property(K + 1, true, true, End)) return true;
      if (D == u'x' && HexDigits(K + 1, 2, cbClassHexChar, End)) return true;
      if (D == u'u' && HexDigits(K + 1, 4, cbClassHexChar, End)) return true;
      if (Octal(K, cbClassOctalChar, End)) return true;
    }
    const std::size_t Last = K < N ? K + 1 : K;
    if (Fire(cbClassEscape, K, Last)) return End = Last, true;
    return false;
  }
  if (C == u'-') {
    if (Fire(cbClassRange, I, I + 1)) return End = I + 1, true;
    return false;
  }
  if (C != u']' && Fire(cbClassLiteral, I, I + 1)) return End = I + 1, true;
  return false;
}

bool TRegexParserBase::Group(std::size_t I, std::size_t& End) {
  if (I < FText->Length() && FText->At(I) == u'?' && GroupQuestion(I + 1, End)) return true;
  if (Fire(cbGroupOpen, I, I)) return End = I, true;
  return false;
}

bool TRegexParserBase::GroupQuestion(std::size_t K, std::size_t& End) {
  const std::size_t N = FText->Length();
  auto At = [&](std::size_t I) { return I < N ? FText->At(I) : char16_t(0xFFFF); };
  const char16_t C = At(K);
  auto Single = [&](TCallback Callback) {
    if (Fire(Callback, K, K + 1)) return End = K + 1, true;
    return false;
  };
  switch (C) {
    case u':':
      if (Single(cbNonCapturingGroup)) return true;
      break;
    case u'=':
      if (Single(cbLookahead)) return true;
      break;
    case u'!':
      if (Single(cbNegativeLookahead)) return true;
      break;
    case u'>':
      if (Single(cbAtomicGroup)) return true;
      break;
    case u'<':
      if (At(K + 1) == u'=' && Fire(cbLookbehind, K + 1, K + 2)) return End = K + 2, true;
      if (At(K + 1) == u'!' && Fire(cbNegativeLookbehind, K + 1, K + 2)) return End = K + 2, true;
      if (NameReference(K + 1, u'>', false, cbNamedGroup, End)) return true;
      break;
    case u'\'':
      if (NameReference(K + 1, u'\'', false, cbNamedGroup, End)) return true;
      break;
    case u'P':
      if (At(K + 1) == u'<' && NameReference(K + 2, u'>', true, cbPythonNamedGroup, End))
        return true;
      if (At(K + 1) == u'=' && NameReference(K + 2, u')', true, cbNamedBackreference, End))
        return true;
      if (Invalid(K + 1)) return End = K + 1, true;
      break;
    case u'#': {
      const std::size_t J = RunOf(K + 1, IsNotCloseBracket);
      const std::size_t Last = J < N ? J + 1 : J;
      if (Fire(cbComment, J, Last)) return End = Last, true;
      break;
    }
    case u'(': {
      const std::size_t J = RunOf(K + 1, IsRegexNameChar);
      if (J > K + 1 && At(J) == u')') {
        FConditionName = Element(K + 1, J);
        if (Fire(cbConditionalGroup, J, J + 1)) return End = J + 1, true;
      }
      const std::size_t L = At(K + 2) == u'<' ? K + 3 : K + 2;
      if (At(K + 1) == u'?' && (At(L) == u'=' || At(L) == u'!') &&
          Fire(cbConditionalLookaround, K, K))
        return End = K, true;
      break;
    }
    default:
      break;
  }
  const std::size_t J = RunOf(K, IsModeLetter);
  if (J > K && At(J) == u':' && Fire(cbModeGroup, J, J + 1)) return End = J + 1, true;
  if (J > K && At(J) == u')' && Fire(cbModeModifiers, J, J + 1)) return End = J + 1, true;
  if (Invalid(K)) return End = K, true;
  return false;
}

bool TRegexParserBase::Placeholder(std::size_t I, std::size_t& End) {
  const std::size_t N = FText->Length();
  static constexpr std::u16string_view kGroup = u"group";
  if (FText->HasWordAt(I, kGroup)) {
    const std::size_t From = I + kGroup.size();
    const std::size_t J = RunOf(From, IsGroupPlaceholderChar);
    if (J > From && FText->At(J) == u'%' && J < N && Fire(cbGroupPlaceholder, J, J + 1))
      return End = J + 1, true;
  }
  const std::size_t J = RunOf(I, IsPlaceholderChar);
  if (J > I && J < N && FText->At(J) == u'%' && Fire(cbPlaceholder, J, J + 1))
    return End = J + 1, true;
  return false;
}

}  // namespace scandroft
