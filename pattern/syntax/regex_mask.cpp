#include "pattern/syntax/regex_mask.h"

#include <mutex>

#include "foundations/editdata/wide_string_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft {

namespace {

// The process-wide compiler of regex masks.  A mask that mentions a literal
// "/" outside a class (plain or escaped) tests the whole path.
class TRegexParserMask : public TRegexParser {
 public:
  TRegexParserMask() : TRegexParser(/*AllowPlaceholders=*/false, /*SharedNamedGroups=*/false) {}
  bool PathMode = false;

  TGrammarResult DoEscape(const TRegexElement& e) override {
    const TGrammarResult r = TRegexParser::DoEscape(e);
    if (ElementText(e) == u"/") PathMode = true;  // the element is what follows the backslash
    return r;
  }
  TGrammarResult DoLiteral(const TRegexElement& e) override {
    const TGrammarResult r = TRegexParser::DoLiteral(e);
    if (ElementText(e).find(u'/') != WideString::npos) PathMode = true;
    return r;
  }
};

std::mutex MaskParserLock;

TRegexParserMask& MaskParser() {
  // Lives until the program ends; created by the first regex mask.
  static TRegexParserMask* parser = new TRegexParserMask;
  return *parser;
}

class TRegexMask : public TMaskItem {
 public:
  explicit TRegexMask(std::string_view mask) {
    std::lock_guard<std::mutex> lock(MaskParserLock);
    TRegexParserMask& parser = MaskParser();
    parser.PathMode = false;
    try {
      FMatcher.FPattern = parser.Parse(TRegexOptions{.DotAll = true, .CaseInsensitive = true, .MultiLine = false},
                                       Utf8ToWide(mask));
    } catch (const ERegexParser& e) {
      throw ERegexMask(e.Message(), e.ErrorStart, e.ErrorEnd);
    }
    FPathMode = parser.PathMode;
  }

  bool Matches(const TMaskName& path, const TMaskName& fileName) override {
    TVXEditorDataWideString data(Utf8ToWide((FPathMode ? path : fileName).Utf8()));
    return FMatcher.FindFirst(&data);
  }

 private:
  TPatternMatcher FMatcher;
};

}  // namespace

std::unique_ptr<TMaskItem> CreateRegexMask(std::string_view mask) { return std::make_unique<TRegexMask>(mask); }

}  // namespace scandroft
