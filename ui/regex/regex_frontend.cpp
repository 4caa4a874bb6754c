// The regex front-end: one colouring token per element of the grammar.
#include <algorithm>
#include <climits>
#include <memory>

#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/placeholder.h"
#include "pattern/syntax/regex_text.h"
#include "ui/regex/regex_frontend.h"

namespace scandroft {

namespace {

// The compiler's limit: deeper nesting would exhaust its stack.
constexpr std::int32_t kMaxGroupLevel = 1000;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
// An empty string does not count as digits, so DoConditionalGroup and DoGroupPlaceholder treat an
// empty reference as a name, and ToInt32 is not asked to read it as a number.
bool IsDigits(const WideString& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
// Whole numbers above the range saturate, as the compiler reads them.
std::int32_t ToInt32(const WideString& s) {
  // Sixty-four bits leave room for one more digit after a value that still fits in 32, and the
  // return inside the loop stops longer texts from overflowing. "2147483648" saturates;
  // "2147483647" gives the same result by the normal way out, so a caller cannot tell the two
  // apart. The text must hold digits alone, which callers ensure.
  std::int64_t v = 0;
  for (char16_t c : s) {
    v = v * 10 + (c - u'0');
    if (v > INT32_MAX) return INT32_MAX;
  }
  return std::int32_t(v);
}

// An open character class does not qualify, so a ")" is never matched to one.
bool Closable(const TSyntaxRegexToken* t) {
  return t && (t->Kind == tkGroup || t->Kind == tkConditional) && !t->Closed();
}

}  // namespace

TRegexParserSyntax::TRegexParserSyntax() : TRegexParserBase(true) {}
TRegexParserSyntax::~TRegexParserSyntax() = default;

// The temporary text lives until the inner call returns, which is as long as FSource points at it.
void TRegexParserSyntax::Tokenize(TVXEditorData& data, std::int64_t startPos, TSyntaxRegex& tree,
                                  std::int64_t endPos) {
  Tokenize(TRegexText::FromData(data, startPos, endPos), tree);
}

// Every handler below works on this per-parse state. FLastPos is the text unit where the next
// token begins, and FTree->Current is the token that the next one is placed in or after. The state
// lives in members, so one object can do one parse at a time.
void TRegexParserSyntax::Tokenize(const TRegexText& text, TSyntaxRegex& tree) {
  ++TokenizeCount;
  tree.Clear();
  tree.IsRegex = true;
  FTree = &tree;
  FSource = &text;
  FLastPos = 0;
  FNamedGroups.clear();
  FNames.clear();
  // Slot 0 stands for no group, so a group number indexes the vector directly.
  FDefined.assign(1, false);
  // Drops the pointers into the caller's tree and text even when the grammar throws, so none
  // outlives the objects it points at.
  struct Forget {
    TRegexParserSyntax* P;
    ~Forget() {
      P->FTree = nullptr;
      P->FSource = nullptr;
      P->FNamedGroups.clear();
    }
  } forget{this};
  RunGrammar(text);
  // Runs before the guard's destructor, since it still needs FNamedGroups, FTree and FSource.
  Finish();
}

// ---- Placing tokens ----

TSyntaxRegexToken* TRegexParserSyntax::Place(TRegexTokenKind kind, std::size_t end) {
  // The token starts at FLastPos, not at the grammar element, so text consumed just before the
  // element, such as the "(?" of a group, belongs to it. It becomes the root's first token, the
  // last child of an open container, or the next sibling of a finished token. In "(a)b" the "a"
  // goes inside the group, and "b" goes beside it because the close made the group current again.
  TSyntaxRegexToken* t = FTree->NewToken();
  t->Kind = kind;
  t->Start = Pos(FLastPos);
  t->End = Pos(end);
  TSyntaxRegexToken* cur = FTree->Current;
  if (!cur) {
    FTree->First = t;
  } else if (cur->IsContainer() && !cur->Closed()) {
    t->Parent = cur;
    TSyntaxRegexToken* last = cur->FirstChild;
    if (!last) {
      cur->FirstChild = t;
    } else {
      while (last->Next) last = last->Next;
      last->Next = t;
      t->Prev = last;
    }
  } else {
    t->Parent = cur->Parent;
    t->Prev = cur;
    t->Next = cur->Next;
    if (cur->Next) cur->Next->Prev = t;
    cur->Next = t;
  }
  FTree->Current = t;
  // Never moves back, so a token that ends early cannot make later ones cover the same text twice.
  FLastPos = std::max(FLastPos, end);
  return t;
}

TSyntaxRegexToken* TRegexParserSyntax::OpenGroup(TRegexTokenKind kind, std::size_t openEnd) {
  TSyntaxRegexToken* g = Place(kind, openEnd);
  // Covers what has been read so far; for a named group DoNameEnd measures it again once the name
  // is closed.
  g->OpenLen = g->End - g->Start;
  g->Level = g->Parent ? g->Parent->Level + 1 : 0;
  // Levels count from 0, so 1000 nested groups pass and the next one inside them is refused. It
  // stays in the tree as a container, so its contents and its ")" are still matched.
  if (g->Level >= kMaxGroupLevel) g->Refused = true;
  return g;
}

TGrammarResult TRegexParserSyntax::Token(TRegexTokenKind kind, const TRegexElement& e) {
  Place(kind, e.Last);
  return grContinue;
}

// Grows the current token instead of placing a new one. Callers that need the old End, such as
// DoLazy, must read it first.
TGrammarResult TRegexParserSyntax::Extend(std::size_t end) {
  if (TSyntaxRegexToken* cur = FTree->Current) cur->End = std::max(cur->End, Pos(end));
  FLastPos = std::max(FLastPos, end);
  return grContinue;
}

// The inverse of Pos: a binary search for the first unit that does not lie before position, or the
// text's length when there is none. It relies on Pos not decreasing.
std::size_t TRegexParserSyntax::UnitAt(std::int64_t position) const {
  std::size_t lo = 0, hi = Text().Length();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Pos(mid) < position)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Cuts the last character off into a token of its own, because a quantifier or a class range
// applies to one character: "abc" becomes "ab" and "c". Returns null and changes nothing when the
// literal is a single character.
TSyntaxRegexToken* TRegexParserSyntax::SplitLastCharacter(TSyntaxRegexToken* literal) {
  const std::size_t first = UnitAt(literal->Start);
  const std::size_t end = UnitAt(literal->End);
  if (end <= first + 1) return nullptr;
  std::size_t last = end - 1;
  if (IsLowSurrogate(Text().At(last)) && IsHighSurrogate(Text().At(last - 1))) {
    if (last - 1 == first) return nullptr;  // one character: a surrogate pair
    // Steps back over the high half, so that a surrogate pair moves to the tail whole.
    --last;
  }
  TSyntaxRegexToken* tail = FTree->NewToken();
  tail->Kind = literal->Kind;
  tail->Start = Pos(last);
  tail->End = literal->End;
  literal->End = tail->Start;
  tail->Parent = literal->Parent;
  tail->Prev = literal;
  tail->Next = literal->Next;
  if (literal->Next) literal->Next->Prev = tail;
  literal->Next = tail;
  // When a comment or mode modifier follows the literal, Current is that later token and must
  // stay, or the next token would land in front of it.
  if (FTree->Current == literal) FTree->Current = tail;
  return tail;
}

// Finds the token that a quantifier or "|" relates to. It is null at the start of an open
// container, so the "*" in "(*" finds nothing to repeat, while in "a(?#x)*" the comment is passed
// over and "a" is found.
TSyntaxRegexToken* TRegexParserSyntax::EffectivePrevious() const {
  TSyntaxRegexToken* t = FTree->Current;
  if (t && t->IsContainer() && !t->Closed()) return nullptr;
  while (t && (t->Kind == tkComment || t->Kind == tkModifiers)) t = t->Prev;
  return t;
}

// ---- Groups and names ----

bool TRegexParserSyntax::ModifiersValid(std::size_t first, std::size_t last) const {
  for (std::size_t i = first; i < last; ++i) {
    const char16_t c = Text().At(i);
    if (c != u'-' && c != u'i' && c != u'm' && c != u's') return false;
  }
  return true;
}

// Zero and negative numbers are never defined, so the cast that follows is made on a positive
// value.
bool TRegexParserSyntax::NumberDefined(std::int32_t number) const {
  return number > 0 && std::size_t(number) < FDefined.size() && FDefined[std::size_t(number)];
}

// FNames holds lower-case keys, so names match whatever their case.
bool TRegexParserSyntax::NameDefined(const WideString& name) const {
  const WideString key = WideLowerCase(name);
  return std::find(FNames.begin(), FNames.end(), key) != FNames.end();
}

// With SharedNamedGroups any name passes. DoConditionalGroup calls NameDefined instead, so that
// setting has no effect on conditions.
bool TRegexParserSyntax::GroupNameKnown(const WideString& name) const {
  return SharedNamedGroups || NameDefined(name);
}

void TRegexParserSyntax::DefineName(const WideString& name) {
  if (!NameDefined(name)) FNames.push_back(WideLowerCase(name));
}

void TRegexParserSyntax::Finish() {
  // Named groups take the numbers after all others; a name used twice
  // names one group.
  std::vector<std::pair<WideString, std::int32_t>> numbers;
  // For a DoNamedGroup group, then a plain group, then another DoNamedGroup group, the plain one
  // received 1 during the walk, and the named ones now get 2 and 3. FDefined is not extended, as
  // the references were already checked while walking.
  for (TSyntaxRegexToken* g : FNamedGroups) {
    const WideString key = WideLowerCase(g->GroupName);
    auto it = std::find_if(numbers.begin(), numbers.end(), [&](const auto& n) { return n.first == key; });
    if (it != numbers.end()) {
      g->GroupNumber = it->second;
    } else {
      g->GroupNumber = ++FTree->GroupCount;
      numbers.emplace_back(key, g->GroupNumber);
    }
  }
  // A "|" that ends the regex at the top leaves an empty alternative.
  TSyntaxRegexToken* last = FTree->Current;
  while (last && last->Parent) last = last->Parent;
  while (last && (last->Kind == tkComment || last->Kind == tkModifiers)) last = last->Prev;
  // Climbing to the top level first means that a "|" inside a group is not affected; in "a|" the
  // bar turns into an error, also when a comment or mode modifier follows it.
  if (last && last->Kind == tkAlternation) last->Kind = tkError;
  // Open groups and classes reach to the end of the text.
  const std::int64_t end = Pos(FSource->Length());
  // Closing a container makes it current, and new tokens go inside an open one, so whatever is
  // still open lies on this path from Current upwards.
  for (TSyntaxRegexToken* t = FTree->Current; t; t = t->Parent)
    if (t->IsContainer() && !t->Closed()) t->End = std::max(t->End, end);
}

// ---- Literals, escapes and anchors ----

TGrammarResult TRegexParserSyntax::DoLiteral(const TRegexElement& e) {
  if (e.Empty()) return grContinue;
  TSyntaxRegexToken* cur = FTree->Current;
  if (cur && cur->Kind == tkLiteral) return Extend(e.Last);
  return Token(tkLiteral, e);
}

TGrammarResult TRegexParserSyntax::DoDot(const TRegexElement& e) {
  return Token(tkShorthand, e);
}

TGrammarResult TRegexParserSyntax::DoCaret(const TRegexElement& e) {
  return Token(tkAnchor, e);
}

TGrammarResult TRegexParserSyntax::DoDollar(const TRegexElement& e) {
  return Token(tkAnchor, e);
}

// The element is the character after the backslash, and it is empty when the text ends there,
// which leaves the kind at error. Letters outside the two lists are errors too, while any other
// character stands for itself: "q" gives an error, "+" an escaped literal.
TGrammarResult TRegexParserSyntax::DoEscape(const TRegexElement& e) {
  TRegexTokenKind kind = tkError;
  if (!e.Empty()) {
    const char16_t c = Text().At(e.First);
    switch (c) {
      case u'A': case u'B': case u'G': case u'Z': case u'b': case u'z':
        kind = tkAnchor;
        break;
      case u'D': case u'S': case u'W': case u'X': case u'a': case u'd': case u'e': case u'f':
      case u'n': case u'r': case u's': case u't': case u'v': case u'w':
        kind = tkShorthand;
        break;
      default:
        kind = IsAsciiLetter(c) ? tkError : tkEscapedLiteral;
    }
  }
  Place(kind, e.Last);
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoOctalChar(const TRegexElement& e) {
  return Token(tkOctal, e);
}

TGrammarResult TRegexParserSyntax::DoHexChar(const TRegexElement& e) {
  return Token(tkHex, e);
}

TGrammarResult TRegexParserSyntax::DoUnknownToken(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  // The text already belongs to the current token, so that token becomes the error and no second
  // one is laid over it.
  if (e.Last <= FLastPos && cur) {
    cur->Kind = tkError;
    return grContinue;
  }
  if (cur && cur->Kind == tkClassRange) cur->Kind = tkClassLiteral;
  // Without a current token the element may still end before FLastPos; the maximum keeps the
  // token's end from falling before its start.
  Place(tkError, std::max(e.Last, FLastPos));
  return grContinue;
}

// ---- References ----

TGrammarResult TRegexParserSyntax::DoBackreference(const TRegexElement& e) {
  Place(tkReference, e.Last)->GroupNumber = Text().At(e.First) - u'0';
  return grContinue;
}

// With 12 numbered groups opened so far, "\12" reads 1 and then 2 as 1 * 10 + 2 = 12. With 3
// groups it is a reference to group 1 followed by the literal "2". The pointer is taken before
// Place, which makes the literal current, so the check still reaches the reference.
TGrammarResult TRegexParserSyntax::DoBackreferenceDigit(const TRegexElement& e) {
  TSyntaxRegexToken* reference = FTree->Current;
  if (!e.Empty()) {
    // With ten groups or more a second digit belongs to the number, as in
    // the compiler; the number must then name a group defined by now.
    if (FTree->GroupCount >= 10) {
      reference->GroupNumber = reference->GroupNumber * 10 + (Text().At(e.First) - u'0');
      Extend(e.Last);
    } else {
      Place(tkLiteral, e.Last);
    }
  }
  if (!NumberDefined(reference->GroupNumber)) reference->Kind = tkError;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoNamedBackreference(const TRegexElement& e) {
  TSyntaxRegexToken* t = Place(tkReference, e.Last);
  t->GroupName = ElementText(e);
  if (!GroupNameKnown(t->GroupName)) t->Kind = tkError;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoGroupPlaceholder(const TRegexElement& e) {
  // Here the callback merely shows that placeholders are in use; it is not called. Each rejection
  // comes before Place, so a rejected attempt leaves no token behind.
  if (!OnCheckPlaceholder) return grReject;
  TPlaceholderOptions options;
  WideString name;
  if (!TPlaceholderOptions::ParsePlaceholder(options, Text().Slice(FLastPos, e.Last), name))
    return grReject;
  // name is "%group" reference "%".
  const WideString reference = name.substr(6, name.size() - 7);
  TSyntaxRegexToken* t = Place(tkReference, e.Last);
  if (IsDigits(reference)) {
    t->GroupNumber = ToInt32(reference);
    if (!NumberDefined(t->GroupNumber)) t->Kind = tkError;
  } else {
    t->GroupName = reference;
    if (!GroupNameKnown(reference)) t->Kind = tkError;
  }
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoPlaceholder(const TRegexElement& e) {
  if (!OnCheckPlaceholder || !OnCheckPlaceholder(Text().Slice(FLastPos, e.Last))) return grReject;
  return Token(tkPlaceholder, e);
}

// ---- Alternation and quantifiers ----

TGrammarResult TRegexParserSyntax::DoAlternation(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  TSyntaxRegexToken* parent = cur && cur->IsContainer() && !cur->Closed() ? cur : cur ? cur->Parent : nullptr;
  if (parent) {
    if (parent->Kind == tkConditional && parent->HasAlternation) {
      Place(tkError, e.Last);
    } else {
      Place(tkAlternation, e.Last)->Level = parent->Level;
      parent->HasAlternation = true;
    }
    return grContinue;
  }
  FTree->HasTopAlternation = true;
  TSyntaxRegexToken* before = EffectivePrevious();
  const bool empty = !before || before->Kind == tkAlternation || before->Kind == tkEmptyAlternative;
  Place(empty ? tkEmptyAlternative : tkAlternation, e.Last);
  return grContinue;
}

// What the compiler repeats: the token before, passing over comments and
// mode modifiers, unless it is an anchor, a lookaround, a conditional, an
// alternation or already quantified (an interval of exactly one repeats
// again).
TGrammarResult TRegexParserSyntax::Quantifier(const TRegexElement& e, std::int32_t min,
                                              std::int32_t max) {
  TSyntaxRegexToken* target = EffectivePrevious();
  bool repeatable = false;
  if (target) {
    switch (target->Kind) {
      case tkLiteral: case tkEscapedLiteral: case tkShorthand: case tkOctal: case tkHex:
      case tkReference: case tkProperty: case tkNotProperty: case tkPlaceholder:
        repeatable = true;
        break;
      case tkClass:
        repeatable = target->Closed();
        break;
      case tkQuantifier:
        // "a{1}*" is accepted, while "a+*" is not, because "+" has the range 1 to -1.
        repeatable = target->Min == 1 && target->Max == 1;
        break;
      case tkGroup:
        // A group carries its joined quantifier in its own Min and Max, so values other than 1 and
        // 1 show that it has been quantified already. In "(a)+*" the "*" becomes a bad quantifier.
        repeatable = target->Closed() && target->Lookaround == 0 && target->Min == 1 &&
                     target->Max == 1;
        break;
      default:
        break;
    }
  }
  TSyntaxRegexToken* cur = FTree->Current;
  if (!repeatable) {
    TSyntaxRegexToken* t = Place(tkBadQuantifier, e.Last);
    t->Min = min;
    t->Max = max;
    return grContinue;
  }
  // A quantifier right after ")" joins the group's closing part.
  if (target == cur && target->Kind == tkGroup && target->CloseLen == CharBytes(e.First - 1) &&
      Text().At(e.First - 1) == u')' && e.First == FLastPos) {
    // Must precede the change of End, since the added length is measured from the old one.
    target->CloseLen += Pos(e.Last) - target->End;
    target->End = Pos(e.Last);
    target->Min = min;
    target->Max = max;
    FLastPos = e.Last;
    return grContinue;
  }
  // In "abc*" only the "c" repeats. The target need not be the current token, as a comment may
  // stand between them.
  if (target->Kind == tkLiteral) SplitLastCharacter(target);
  TSyntaxRegexToken* t = Place(tkQuantifier, e.Last);
  t->Min = min;
  t->Max = max;
  return grContinue;
}

// In these calls and in DoInterval a maximum of -1 means no upper limit.
TGrammarResult TRegexParserSyntax::DoQuestionMark(const TRegexElement& e) { return Quantifier(e, 0, 1); }
TGrammarResult TRegexParserSyntax::DoStar(const TRegexElement& e) { return Quantifier(e, 0, -1); }
TGrammarResult TRegexParserSyntax::DoPlus(const TRegexElement& e) { return Quantifier(e, 1, -1); }

// In "{2,5}" the comma is at index 2, so the first number is the one character from index 1 and
// the second the one from index 3. "{2,}" leaves the second empty and gives -1, and "{3}" has no
// comma, so both bounds are 3.
TGrammarResult TRegexParserSyntax::DoInterval(const TRegexElement& e) {
  const WideString text = ElementText(e);  // "{" n [ "," [ m ] ] "}"
  const std::size_t comma = text.find(u',');
  const WideString first = text.substr(1, (comma == WideString::npos ? text.size() - 1 : comma) - 1);
  const std::int32_t min = ToInt32(first);
  std::int32_t max = min;
  if (comma != WideString::npos) {
    const WideString second = text.substr(comma + 1, text.size() - comma - 2);
    max = second.empty() ? -1 : ToInt32(second);
  }
  // A count too big for the compiler is its error ("number too big").
  if (min == INT32_MAX || max == INT32_MAX) {
    TSyntaxRegexToken* t = Place(tkBadQuantifier, e.Last);
    t->Min = min;
    t->Max = max;
    return grContinue;
  }
  return Quantifier(e, min, max);
}

// Current is the token that Quantifier just left there: a quantifier, a bad one, or a group whose
// quantifier joined its closing part. For a group the extra mark lengthens that part too, and this
// is done before Extend moves End.
TGrammarResult TRegexParserSyntax::DoLazy(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  cur->Lazy = true;
  if (cur->Kind == tkGroup || cur->Kind == tkConditional) cur->CloseLen += Pos(e.Last) - cur->End;
  return Extend(e.Last);
}

TGrammarResult TRegexParserSyntax::DoPossessive(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  cur->Possessive = true;
  if (cur->Kind == tkGroup || cur->Kind == tkConditional) cur->CloseLen += Pos(e.Last) - cur->End;
  return Extend(e.Last);
}

// ---- Character classes ----

TGrammarResult TRegexParserSyntax::DoClassOpen(const TRegexElement& e) {
  TSyntaxRegexToken* t = Place(tkClass, e.Last);
  t->OpenLen = t->End - t->Start;
  return grContinue;
}

// Takes the negation mark into the class's opening part. The class must still be current, so this
// has to come before any member is placed.
TGrammarResult TRegexParserSyntax::DoClassNegate(const TRegexElement& e) {
  if (e.Empty()) return grContinue;
  TSyntaxRegexToken* cls = FTree->Current;
  Extend(e.Last);
  cls->OpenLen = cls->End - cls->Start;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoClassLiteral(const TRegexElement& e) {
  if (e.Empty()) return grContinue;
  TSyntaxRegexToken* cur = FTree->Current;
  // A literal right after a range mark is the range's end and must stay one character. In "a-cde"
  // the "c" is kept apart, and "d" starts a new token that "e" then joins.
  if (cur && cur->Kind == tkClassLiteral && !(cur->Prev && cur->Prev->Kind == tkClassRange))
    return Extend(e.Last);
  return Token(tkClassLiteral, e);
}

TGrammarResult TRegexParserSyntax::DoClassOctalChar(const TRegexElement& e) {
  return Token(tkClassEscape, e);
}

TGrammarResult TRegexParserSyntax::DoClassHexChar(const TRegexElement& e) {
  return Token(tkClassEscape, e);
}

TGrammarResult TRegexParserSyntax::DoClassEscape(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  const bool afterRange = cur && cur->Kind == tkClassRange;
  if (e.Empty()) {
    // The range mark has no valid end either, so both are shown as errors.
    if (afterRange) cur->Kind = tkError;
    Place(tkError, e.Last);
    return grContinue;
  }
  switch (Text().At(e.First)) {
    case u'D': case u'S': case u'W': case u'd': case u's': case u'w':
      // A set cannot end a range: the "-" is a literal.
      if (afterRange) cur->Kind = tkClassLiteral;
      break;
    default:
      // Any other escaped character is taken literally inside a class.
      break;
  }
  return Token(tkClassEscape, e);
}

// A "-" is literal when it follows a range mark or a finished range, as the last one does in
// "a-c-". Otherwise it forms a range with the single character before it, so "abc-" splits into
// "ab", "c" and the mark. After an error token it is an error as well.
TGrammarResult TRegexParserSyntax::DoClassRange(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  const bool afterRange = cur && (cur->Kind == tkClassRange ||
                                  (cur->Prev && cur->Prev->Kind == tkClassRange));
  if (afterRange) {
    Place(tkClassLiteral, e.Last);
  } else if (cur && cur->Kind == tkError) {
    Place(tkError, e.Last);
  } else {
    if (cur && cur->Kind == tkClassLiteral) SplitLastCharacter(cur);
    Place(tkClassRange, e.Last);
  }
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoClassClose(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  // The text ended before "]". The class stays open, and Finish stretches it to the end of the
  // text.
  if (e.Empty()) {
    if (cur && cur->Kind == tkClassRange) cur->Kind = tkError;
    return grContinue;
  }
  // In "[a-]" the "-" has no end character and stands for itself.
  if (cur && cur->Kind == tkClassRange) cur->Kind = tkClassLiteral;
  TSyntaxRegexToken* cls = cur && cur->Kind == tkClass && !cur->Closed() ? cur : cur->Parent;
  cls->End = Pos(e.Last);
  cls->CloseLen = CharBytes(e.First, e.Last - e.First);
  // Makes the class current again, so that what follows becomes its sibling and a quantifier finds
  // the class as its target.
  FTree->Current = cls;
  FLastPos = e.Last;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoProperty(const TRegexElement& e) {
  const std::uint32_t mask = UnicodeCategoryMask(WideToUtf8(ElementText(PropertyName())));
  // A mask of 0 means that no category was found for the name. The element is rejected before
  // anything is placed, and the other three property handlers do the same.
  if (mask == 0) return grReject;
  Place(tkProperty, e.Last)->CategoryMask = mask;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoNotProperty(const TRegexElement& e) {
  const std::uint32_t mask = UnicodeCategoryMask(WideToUtf8(ElementText(PropertyName())));
  if (mask == 0) return grReject;
  Place(tkNotProperty, e.Last)->CategoryMask = mask;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoClassProperty(const TRegexElement& e) {
  const std::uint32_t mask = UnicodeCategoryMask(WideToUtf8(ElementText(PropertyName())));
  if (mask == 0) return grReject;
  // A property cannot end a range, so the "-" becomes literal. This waits until the name is
  // accepted, so that a rejection leaves the tree as it was.
  if (TSyntaxRegexToken* cur = FTree->Current; cur && cur->Kind == tkClassRange)
    cur->Kind = tkClassLiteral;
  Place(tkClassProperty, e.Last)->CategoryMask = mask;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoClassNotProperty(const TRegexElement& e) {
  const std::uint32_t mask = UnicodeCategoryMask(WideToUtf8(ElementText(PropertyName())));
  if (mask == 0) return grReject;
  if (TSyntaxRegexToken* cur = FTree->Current; cur && cur->Kind == tkClassRange)
    cur->Kind = tkClassLiteral;
  Place(tkClassNotProperty, e.Last)->CategoryMask = mask;
  return grContinue;
}

// ---- Groups ----

TGrammarResult TRegexParserSyntax::DoGroupOpen(const TRegexElement& e) {
  TSyntaxRegexToken* g = OpenGroup(tkGroup, e.Last);
  // Numbers follow the order of the opening parentheses. The number counts as defined from here
  // on, so a reference inside the group itself is accepted.
  g->GroupNumber = ++FTree->GroupCount;
  // Fills any numbers that DoPythonNamedGroup passed over with false.
  FDefined.resize(std::size_t(g->GroupNumber) + 1, false);
  FDefined[std::size_t(g->GroupNumber)] = true;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoNonCapturingGroup(const TRegexElement& e) {
  OpenGroup(tkGroup, e.Last);
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoAtomicGroup(const TRegexElement& e) {
  OpenGroup(tkGroup, e.Last)->Atomic = true;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoLookahead(const TRegexElement& e) {
  // Lookaround is 1 or 2 for ahead and 3 or 4 for behind, the even values being the negated forms.
  // Quantifier refuses to repeat a group where it is not 0.
  OpenGroup(tkGroup, e.Last)->Lookaround = 1;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoNegativeLookahead(const TRegexElement& e) {
  OpenGroup(tkGroup, e.Last)->Lookaround = 2;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoLookbehind(const TRegexElement& e) {
  OpenGroup(tkGroup, e.Last)->Lookaround = 3;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoNegativeLookbehind(const TRegexElement& e) {
  OpenGroup(tkGroup, e.Last)->Lookaround = 4;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoNamedGroup(const TRegexElement& e) {
  TSyntaxRegexToken* g = OpenGroup(tkGroup, e.Last);
  g->GroupName = ElementText(e);
  DefineName(g->GroupName);
  // The group has no number yet; Finish assigns it once all others are counted.
  FNamedGroups.push_back(g);
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoPythonNamedGroup(const TRegexElement& e) {
  TSyntaxRegexToken* g = OpenGroup(tkGroup, e.Last);
  g->GroupName = ElementText(e);
  // Unlike DoNamedGroup, this takes a number at once, even for a repeated name. If group 1 and the
  // next group share a name, the second takes 2, but "\2" is still an error.
  g->GroupNumber = ++FTree->GroupCount;
  // A name used before names that earlier group; the number then stands
  // for none.
  if (!NameDefined(g->GroupName)) {
    DefineName(g->GroupName);
    FDefined.resize(std::size_t(g->GroupNumber) + 1, false);
    FDefined[std::size_t(g->GroupNumber)] = true;
  }
  return grContinue;
}

// Takes in the character that closes a name. For a group it belongs to the opening part, so
// OpenLen is measured again; a named reference merely gets longer.
TGrammarResult TRegexParserSyntax::DoNameEnd(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  Extend(e.Last);
  if (cur->Kind == tkGroup) cur->OpenLen = cur->End - cur->Start;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoModeGroup(const TRegexElement& e) {
  // Has to be computed before OpenGroup, which moves FLastPos past the element.
  const std::size_t letters = FLastPos + 2;  // after "(?"
  TSyntaxRegexToken* g = OpenGroup(tkGroup, e.Last);
  g->Modifiers = Text().Slice(letters, e.First);
  // The group is refused but keeps its kind, because Closable needs that to match its ")".
  if (!ModifiersValid(letters, e.First)) g->Refused = true;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoModeModifiers(const TRegexElement& e) {
  const std::size_t letters = FLastPos + 2;
  TSyntaxRegexToken* t = Place(tkModifiers, e.Last);
  t->OpenLen = CharBytes(letters - 2, 2);
  t->CloseLen = CharBytes(e.First, e.Last - e.First);
  t->Modifiers = Text().Slice(letters, e.First);
  // As an error it is no longer passed over by EffectivePrevious, so a quantifier after it has
  // nothing to repeat.
  if (!ModifiersValid(letters, e.First)) t->Kind = tkError;
  return grContinue;
}

// The group to close is the current token when it is still empty, otherwise the parent of the
// current token. Without an open one the ")" is an error. The closed group becomes current, which
// lets Quantifier join a quantifier to its closing part.
TGrammarResult TRegexParserSyntax::DoGroupClose(const TRegexElement& e) {
  TSyntaxRegexToken* cur = FTree->Current;
  TSyntaxRegexToken* g = Closable(cur) ? cur : cur && Closable(cur->Parent) ? cur->Parent : nullptr;
  if (!g) {
    Place(tkError, e.Last);
    return grContinue;
  }
  g->End = Pos(e.Last);
  g->CloseLen = CharBytes(e.First, e.Last - e.First);
  FTree->Current = g;
  FLastPos = e.Last;
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoConditionalGroup(const TRegexElement& e) {
  TSyntaxRegexToken* g = OpenGroup(tkConditional, e.Last);
  const WideString reference = ElementText(ConditionName());
  // A whole number refers by number, anything else by name, to a group
  // defined before.
  if (IsDigits(reference)) {
    g->GroupNumber = ToInt32(reference);
    if (!NumberDefined(g->GroupNumber)) g->Refused = true;
  } else {
    g->GroupName = reference;
    if (!NameDefined(reference)) g->Refused = true;
  }
  return grContinue;
}

// Opens the conditional just up to the start of the element, so FLastPos stays there and the
// lookaround's own text is left for the next token, placed inside the conditional.
TGrammarResult TRegexParserSyntax::DoConditionalLookaround(const TRegexElement& e) {
  OpenGroup(tkConditional, e.First);
  return grContinue;
}

TGrammarResult TRegexParserSyntax::DoComment(const TRegexElement& e) {
  // Place moves FLastPos, so the start is saved first to measure the three characters of "(?#".
  const std::size_t open = FLastPos;
  TSyntaxRegexToken* t = Place(tkComment, e.Last);
  t->OpenLen = CharBytes(open, 3);
  t->CloseLen = CharBytes(e.First, e.Last - e.First);
  return grContinue;
}

// ---- The program's front-ends ----

namespace {
std::unique_ptr<TRegexParserSyntax> GRegexSyntax;
}  // namespace

// Created on the first call and then shared by all callers, so a parse must finish before another
// begins on it.
TRegexParserSyntax& RegexSyntax() {
  if (!GRegexSyntax) GRegexSyntax = std::make_unique<TRegexParserSyntax>();
  return *GRegexSyntax;
}

}  // namespace scandroft
