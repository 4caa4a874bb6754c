// Colours web and e-mail addresses in a text as links and reports clicks
// and hovers on them. Line-restartable and synchronous.
#pragma once

#include <memory>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_parser.h"

namespace scandroft {

class TPatternGroup;
class TPatternMatcher;

class TSyntaxParserURL final : public TSyntaxParser {
 public:
  // Style indexes.
  enum : int { kPlain = 0, kURL = 1, kMail = 2 };

  TSyntaxParserURL();
  ~TSyntaxParserURL() override;

  // The colours of style 1 (web address), 2 (e-mail address) and 0.
  TSyntaxColor ColorURL;
  TSyntaxColor ColorMail;
  TSyntaxColor ColorPlain;

  // A click on, or the mouse resting over, an address: the editor and the
  // address's text.
  TSyntaxParserEvent OnClickURL;
  TSyntaxParserEvent OnClickMail;
  TSyntaxParserEvent OnHintURL;
  TSyntaxParserEvent OnHintMail;

  int GetSyntaxColorCount() const override { return 3; }
  // 1 and 2 the link colours; any other index plain text.
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  // On an address: fires the event of its kind (when set) and returns true.
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  bool HintAt(TVXLinearEditor& editor, std::int64_t position) override;
  // Plain text without colours, spell-checked; links blue, underlined, with
  // the hand cursor.
  void ResetColors() override;
  // Plain text from entry 0, both links from entry 2 ("Link").
  void AssignColors(const TSyntaxColors& colors) override;

  // The link expression, as compiled.
  static const char16_t* const LinkExpression;

 private:
  // On an address: fires the event of its kind (when set) with its text.
  bool FireAt(TVXLinearEditor& editor, std::int64_t position, const TSyntaxParserEvent& onURL,
              const TSyntaxParserEvent& onMail) const;

  std::unique_ptr<TPatternMatcher> FMatcher;
  TPatternGroup* FMailGroup = nullptr;  // owned by the matcher's pattern
};

}  // namespace scandroft
