// Colours text with a loaded colouring scheme file.
//
// LoadFromFile fills a fresh parser from a ".vxcscs" file. Parse walks the
// text with the main syntax's combined expression, switching into toggle
// sub-syntaxes (and back) and colouring the matches of nested ones with
// their own items; it restarts at a line start, or where the runs before it
// show a toggle region began, and stops where the new colouring meets the
// old again. Schemes that cannot restart at any line start colour nothing
// in texts of 20,000,000 bytes or more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/schemes/cscs_scheme.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"
#include "platform/exceptions.h"

namespace scandroft {

class TCSCSReader;
class TCSCSSyntaxData;
class TPatternToken;
class TRegexParserMulti;
class TRegexReplaceParser;
class TStream;
struct TBackTrackInfo;
struct TVXDataCursor;
enum TPatternEventResult : std::uint8_t;

// A click or hover on the text of an item with an action. Nothing in the
// program assigns these: downloaded schemes name programs to run.
using TCSCSActionEvent =
    std::function<void(TVXLinearEditor& editor, TCSCSAction action, std::int64_t start,
                       std::int64_t stop, const std::string& s, const std::string& param1,
                       const std::string& param2)>;

// A scheme file that cannot be read as one (not a file error).
class ECSCSError : public Exception {
 public:
  using Exception::Exception;
};

class TCSCSParser : public TSyntaxParserThreaded {
 public:
  // Texts at least this large are not coloured by schemes that cannot
  // restart at a line start.
  static constexpr std::int64_t kCutoffSize = 20000000;

  TCSCSParser();
  ~TCSCSParser() override;

  // Header fields (UTF-8).
  bool Selectable = false;
  std::string SyntaxName, Extensions, AuthorName, AuthorEmail, AuthorWeb, FileTypeWeb;
  // Blocks of lines, each ending in CR LF.
  std::string Comments, Example;

  TCSCSActionEvent OnAction;
  TCSCSActionEvent OnHint;

  // Set by the match callback: the item whose alternative completed the
  // last match.
  TCSCSColor* MatchedColor = nullptr;
  std::vector<TCSCSBracket> Brackets;
  // Element 0: the main syntax.
  std::vector<std::unique_ptr<TCSCSSubSyntax>> SubSyntaxes;

  // Reads a scheme into this fresh parser. A file that cannot be opened
  // raises the file system's error; anything wrong in it raises
  // ECSCSError "<fileName> is not a valid VXCSCS file".
  void LoadFromFile(const std::string& fileName);
  // The same from the stream's current position; fileName names it in the
  // error.
  void LoadFromStream(TStream& stream, const std::string& fileName);

  int GetSyntaxColorCount() const override;
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t lowest,
             std::int64_t highest) override;
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  bool HintAt(TVXLinearEditor& editor, std::int64_t position) override;
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
  // The scheme's pairs in file order; the first that yields a partner wins.
  void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                        std::int64_t& matchStop) override;
  // Nothing: the colours come from the scheme and AssignColors.
  void ResetColors() override {}
  // Each sub-syntax's default colour and each item's colour take colours and
  // style of their palette entry; cursors and spell-check flags stay.
  void AssignColors(const TSyntaxColors& colors) override;

  // The item of a colour index (null for a sub-syntax's own colour) and, in
  // subIndex, the sub-syntax whose block holds it.
  TCSCSColor* GetCSCS(std::int32_t colorIndex, int& subIndex) const;
  // The palette entry whose colours a colour index takes.
  std::int32_t PaletteEntry(std::int32_t colorIndex) const;

  // Loading steps.
  TCSCSSubSyntax& AddSubSyntax(std::uint8_t kind, std::int32_t style, bool spellCheck);
  void AddBracket(const WideString& open, const WideString& close, std::int32_t mode,
                  bool nestable);
  void SetMainDefaults(std::int32_t style, bool spellCheck);

 private:
  class TWalk;
  struct TLoad;

  void ReadHeader(TLoad& load);
  void ReadColors(TLoad& load, TCSCSSubSyntax& sub);
  void ReadBracket(TLoad& load);
  void ReadSubSyntax(TLoad& load);
  void AddColor(TLoad& load, TCSCSSubSyntax& sub, std::unique_ptr<TCSCSColor> color,
                const WideString& regex, bool dotAll, bool caseInsensitive,
                const WideString& param1, const WideString& param2);
  TPatternEventResult OnItemMatch(TPatternToken& token, TBackTrackInfo& record);
  bool FireAt(TVXLinearEditor& editor, std::int64_t position, const TCSCSActionEvent& event);
  int OwnerOf(std::int32_t colorIndex) const;
};

}  // namespace scandroft
