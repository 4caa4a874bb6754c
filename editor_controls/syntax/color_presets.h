// Ready-made colour sets the user can pick for the editor. Each sets only
// the entries it names; the others keep default colours and no style.
#pragma once

#include "editor_controls/syntax/syntax_colors.h"

namespace scandroft {

// White text on black.
class TSyntaxColorsWOB : public TSyntaxColors {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsWOB() = default;
  void SetDefaults() override;
  void SetDefaultEditorColors() override;
  void SetDefaultBracketColors() override;
};

// Red comments, purple tags; a grey margin and no column leader colour.
class TSyntaxColorsClassic : public TSyntaxColors {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsClassic() = default;
  void SetDefaults() override;
  void SetDefaultEditorColors() override;
  void SetDefaultMarginColors() override;
};

// Bold navy reserved words, green comments.
class TSyntaxColorsNavyKeywords : public TSyntaxColors {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsNavyKeywords() = default;
  void SetDefaults() override;
};

// Yellow text on navy.
class TSyntaxColorsYellowOnNavy : public TSyntaxColors {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsYellowOnNavy() = default;
  void SetDefaults() override;
};

// Blue reserved words, green comments, underlined warnings and errors.
class TSyntaxColorsBlueKeywords : public TSyntaxColors {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsBlueKeywords() = default;
  void SetDefaults() override;
};

}  // namespace scandroft
