// Compiled replacement texts: a list of literal texts, placeholders and
// group references with a case conversion.  The matcher turns the list into
// output for its current match (matcher.h: BuildReplacement,
// AppendReplacement, ReplaceMatch).
#pragma once

#include <cstdint>

#include "platform/strings.h"

namespace scandroft {

class TPatternGroup;
class TPatternPlaceholder;

// Case modes of a group reference.
enum : std::uint8_t {
  rcNone = 0,
  rcUpper = 1,
  rcLower = 2,
  rcTitle = 3,
  rcSentence = 4,
  rcInvert = 5,
};

class TReplaceToken {
 public:
  WideString FLiteral;                          // a literal when not empty
  TPatternPlaceholder* FPlaceholder = nullptr;  // not owned
  // The group whose last capture is inserted; for a literal with FAdaptCase,
  // the group whose text gives the case pattern.
  TPatternGroup* FGroup = nullptr;
  std::uint8_t FCaseMode = rcNone;  // above 5: the group inserts nothing
  bool FAdaptCase = false;
  TReplaceToken* FNext = nullptr;

  // Marks group as used, so that its captures are kept.
  TReplaceToken(const WideString& literal, TPatternPlaceholder* placeholder, TPatternGroup* group,
                std::uint8_t caseMode, bool adaptCase);
  TReplaceToken(const TReplaceToken&) = delete;
  TReplaceToken& operator=(const TReplaceToken&) = delete;
};

class TPatternReplacement {
 public:
  TReplaceToken* FFirst = nullptr;  // owned, with every token after it
  TReplaceToken* FLast = nullptr;

  TPatternReplacement() = default;
  TPatternReplacement(const TPatternReplacement&) = delete;
  TPatternReplacement& operator=(const TPatternReplacement&) = delete;
  ~TPatternReplacement();

  void Add(TReplaceToken* token);
  void RemoveLast();
  void GetLiteralText(WideString& text) const;
  WideString GetLiteralText() const;
  // No token refers to a group or a placeholder.
  bool IsLiteral() const;
};

}  // namespace scandroft
