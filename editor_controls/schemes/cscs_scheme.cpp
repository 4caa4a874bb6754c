/*
 * Defines the members that need the full matcher and replacement types, which the scheme header
 * only forward-declares for its unique_ptr members.
 */
#include "editor_controls/schemes/cscs_scheme.h"

#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"

namespace scandroft {

TCSCSColor::TCSCSColor() = default;
TCSCSColor::~TCSCSColor() = default;

TCSCSSubSyntax::TCSCSSubSyntax(std::int32_t firstIndex, std::uint8_t kind,
                               std::int32_t defaultStyle, bool spellCheck)
    : DefaultStyle(defaultStyle), FirstIndex(firstIndex), Kind(kind) {
  DefaultColor.SpellCheck = spellCheck;
}

TCSCSSubSyntax::~TCSCSSubSyntax() = default;

void TCSCSSubSyntax::FinishRegex(TPattern* pattern) {
  // Takes the place of any earlier matcher, which is destroyed.
  Matcher = std::make_unique<TPatternMatcher>(pattern);
}

}  // namespace scandroft
