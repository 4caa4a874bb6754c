// The colouring tokens of a regex or replacement text: what the regex boxes
// colour, select on a click and match as brackets. Positions are byte
// positions in the editor data the text lies in; a "character" is always
// whole (a surrogate pair is never split).
//
// Tokens inside an open group, class or conditional are its children. A
// tree owns its tokens; the links between them are plain pointers.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

enum TRegexTokenKind : std::uint8_t {
  tkLiteral = 0,         // literal text (a run of literal characters)
  tkEscapedLiteral,      // an escaped literal character
  tkShorthand,           // "." or a shorthand or control escape (\d \s \w \n ...)
  tkOctal,               // octal escape
  tkHex,                 // hexadecimal escape
  tkAnchor,              // "^", "$", \A \B \G \Z \b \z
  tkClass,               // character class; children are its contents
  tkClassLiteral,        // literal characters inside a class
  tkClassEscape,         // escape inside a class
  tkClassRange,          // the "-" of a class range
  tkClassProperty,       // \p{...} inside a class
  tkClassNotProperty,    // \P{...} inside a class
  tkQuantifier,
  tkComment,             // "(?#...)"
  tkReference,           // backreference, group reference of a replacement
  tkGroup,               // group of any kind; children are its contents
  tkAlternation,         // "|"
  tkConditional,         // "(?(...)"; children are its contents
  tkModifiers,           // "(?mods)"
  tkProperty,            // \p{...}
  tkNotProperty,         // \P{...}
  tkPlaceholder,         // "%name%"
  tkError,
  tkBadQuantifier,       // a quantifier with nothing it may repeat
  tkEmptyAlternative,    // "|" at the top with an empty left side
};

struct TSyntaxRegexToken {
  TSyntaxRegexToken* Next = nullptr;
  TSyntaxRegexToken* Prev = nullptr;
  TSyntaxRegexToken* FirstChild = nullptr;
  TSyntaxRegexToken* Parent = nullptr;
  std::int64_t Start = 0;
  std::int64_t End = 0;
  // A quantifier's repetition (Max -1: unbounded); also on a group that a
  // quantifier joined.
  std::int32_t Min = 1;
  std::int32_t Max = 1;
  bool Lazy = false;
  bool Possessive = false;
  // Byte lengths of the opening part ("(", "(?:", "[^", "(?<name>" ...) and
  // of the closing part (")", "]", ")+" ...) of a bracketing token;
  // CloseLen 0: not closed (yet).
  std::int64_t OpenLen = 0;
  std::int64_t CloseLen = 0;
  // Nesting level of a group, 0 at the top.
  std::int32_t Level = 0;
  // The group a group defines or a reference refers to.
  std::int32_t GroupNumber = 0;
  WideString GroupName;
  // Replacement references: 0 none, 1 "U", 2 "L", 3 "I", 4 "F".
  std::uint8_t CaseConversion = 0;
  bool HasAlternation = false;
  // The mode letters of "(?mods)" and "(?mods:".
  WideString Modifiers;
  // 0 none, 1 "(?=", 2 "(?!", 3 "(?<=", 4 "(?<!".
  std::uint8_t Lookaround = 0;
  bool Atomic = false;
  // Unicode categories of a property token.
  std::uint32_t CategoryMask = 0;
  TRegexTokenKind Kind = tkLiteral;
  // The compiler refuses the opening of this group or conditional (unknown
  // mode letters, an undefined group, too deep): it is coloured as an error
  // while its contents keep their colours.
  bool Refused = false;

  bool IsContainer() const { return Kind == tkGroup || Kind == tkClass || Kind == tkConditional; }
  bool Closed() const { return CloseLen >= 1; }
};

// The tokens of one text.
class TSyntaxRegex {
 public:
  TSyntaxRegex() = default;
  virtual ~TSyntaxRegex();
  TSyntaxRegex(const TSyntaxRegex&) = delete;
  TSyntaxRegex& operator=(const TSyntaxRegex&) = delete;

  // Built by the regex front-end (else by the replacement front-end).
  bool IsRegex = false;
  TSyntaxRegexToken* First = nullptr;
  // Where the next element attaches.
  TSyntaxRegexToken* Current = nullptr;
  bool HasTopAlternation = false;
  // Groups numbered so far ("(" and "(?P<name>"); after the text, named
  // groups included.
  std::int32_t GroupCount = 0;

  // A new token owned by the tree, linked nowhere yet.
  TSyntaxRegexToken* NewToken();
  // Forgets every token.
  void Clear();
  // Every token the tree holds, linked or withdrawn.
  const std::vector<std::unique_ptr<TSyntaxRegexToken>>& Tokens() const { return FTokens; }

 private:
  std::vector<std::unique_ptr<TSyntaxRegexToken>> FTokens;
};

// One part of a delimited list: a tree with its byte range, in a chain of
// parts in text order.
class TSyntaxRegexList : public TSyntaxRegex {
 public:
  // Linked between prev and next (either may be null).
  TSyntaxRegexList(TSyntaxRegexList* prev, TSyntaxRegexList* next);
  // Unlinks the part from its chain.
  ~TSyntaxRegexList() override;

  std::int64_t Start = 0;
  std::int64_t End = 0;
  TSyntaxRegexList* PrevItem = nullptr;
  TSyntaxRegexList* NextItem = nullptr;

  // Moves the part and every token by delta bytes.
  void Shift(std::int64_t delta);
};

// The innermost token at position: null in an empty tree.
TSyntaxRegexToken* FindToken(const TSyntaxRegex& tree, std::int64_t position);
// Adds delta to the range of token, its later siblings and all their
// descendants.
void ShiftTokens(TSyntaxRegexToken* token, std::int64_t delta);

// The tree as text, one token a line in document order: "kind start-end
// level", then "error" for a refused group, " min,max" for a quantifier
// and the group number or name of a reference or a group when set.
std::string DumpTokens(const TSyntaxRegex& tree);

}  // namespace scandroft
