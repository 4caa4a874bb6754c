// The colouring parser interface, and its static and decorating variants.
//
// A parser owns a colour table (one TSyntaxColor per style index), colours
// a window of an editor's data into a TSyntaxData, answers clicks and
// hovers over coloured tokens, and may find matching brackets. Attach binds
// it to one model's data before every call. Parsers are shared: models,
// controls and decorators hold them through a TSyntaxParserLink, which lets
// go of a parser when it is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TSyntaxColor;
class TSyntaxColors;
class TSyntaxData;
class TSyntaxParser;
class TVXEditorData;
class TVXLinearEditor;

// A holder's reference to a parser it does not own: empty once the parser
// is destroyed, after which onDestroyed runs.
class TSyntaxParserLink {
 public:
  explicit TSyntaxParserLink(std::function<void()> onDestroyed = {});
  ~TSyntaxParserLink();
  TSyntaxParserLink(const TSyntaxParserLink&) = delete;
  TSyntaxParserLink& operator=(const TSyntaxParserLink&) = delete;

  TSyntaxParser* Get() const { return FParser; }
  void Set(TSyntaxParser* parser);
  TSyntaxParser* operator->() const { return FParser; }
  explicit operator bool() const { return FParser != nullptr; }

 private:
  friend class TSyntaxParser;
  void ParserDestroyed();

  TSyntaxParser* FParser = nullptr;
  std::function<void()> FOnDestroyed;
};

// A click or hover on a token: the editor and the token's text.
using TSyntaxParserEvent = std::function<void(TVXLinearEditor& editor, WideStringView token)>;

class TSyntaxParser {
 public:
  TSyntaxParser() = default;
  // Empties every link that holds this parser.
  virtual ~TSyntaxParser();
  TSyntaxParser(const TSyntaxParser&) = delete;
  TSyntaxParser& operator=(const TSyntaxParser&) = delete;

  // The parser implements FindBracketMatch; otherwise the editor matches
  // plain brackets itself.
  bool HasBrackets = false;
  // Colouring can restart at any line start, so the editor colours just the
  // lines it paints, in the foreground.
  bool LineRestartable = false;
  // What starts and ends a comment in this syntax (empty: none, or a line
  // comment).
  std::string StartOfComment;
  std::string EndOfComment;
  // Set by Attach; not owned.
  TVXEditorData* EditorData = nullptr;
  TSyntaxData* SyntaxData = nullptr;

  // ---- Virtual operations ----
  virtual int GetSyntaxColorCount() const = 0;
  // The colour of a style index; out of range raises an exception naming
  // the class and operation.
  virtual TSyntaxColor& GetSyntaxColors(int index) = 0;
  virtual std::string GetSyntaxColorNames(int index) const = 0;
  // Binds the parser to a model's colouring state and data; called before
  // every Parse, ClickAt, HintAt and FindBracketMatch.
  virtual void Attach(TSyntaxData* syntaxData, TVXEditorData* editorData);
  // Colours at least [start, stop) of the attached data (min and max: the
  // bounds of the text) and returns the range really coloured. Incremental
  // parsers negotiate their window with the data first and add runs in
  // ascending order from its start; the caller runs BeginParse and
  // EndParse.
  virtual void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                     std::int64_t max) = 0;
  // A click on / the mouse resting over the token at position; true when
  // handled.
  virtual bool ClickAt(TVXLinearEditor& editor, std::int64_t position);
  virtual bool HintAt(TVXLinearEditor& editor, std::int64_t position);
  // A new, empty colouring state of the class this parser needs.
  virtual std::unique_ptr<TSyntaxData> CreateSyntaxData();
  // On entry start is the position to look at; on return [start, stop) is
  // the bracket there and [matchStart, matchStop) its partner, or start and
  // matchStart are both -1.
  virtual void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                                std::int64_t& matchStop);
  // The default colours: those of a base colour set.
  virtual void ResetColors();
  // Called on the new parser when an editor switches parsers: takes the old
  // data and returns what of it to keep (null: start afresh).
  virtual std::unique_ptr<TSyntaxData> ConvertSyntaxData(std::unique_ptr<TSyntaxData> oldData,
                                                         TSyntaxParser* oldParser);
  // Takes colours and styles entry by entry (TSyntaxColor::AssignColors), so
  // the parser's own cursors and spell-check flags stay.
  virtual void AssignColors(const TSyntaxColors& colors) = 0;

 private:
  friend class TSyntaxParserLink;
  std::vector<TSyntaxParserLink*> FLinks;
};

// A parser whose owner fills the runs itself (TSyntaxDataStatic); the whole
// text counts as coloured.
class TSyntaxParserStatic : public TSyntaxParser {
 public:
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
};

// A decorator: lays its own highlighting over the colouring of another
// parser, its plug-in, whose runs live inside the decorator's
// TSyntaxDataPlugIn. Decorators call Parse of this class first, then colour
// their own runs with the decorating data's GetParseRange or MergeRange,
// CopyRuns and AddOverlayRun.
class TSyntaxParserPlugIn : public TSyntaxParser {
 public:
  TSyntaxParserPlugIn();

  TSyntaxParser* PlugIn() const { return FPlugIn.Get(); }
  // Calls PlugInChanged when the value differs; a plug-in that is
  // destroyed is dropped the same way.
  void SetPlugIn(TSyntaxParser* plugIn);

  // Runs the plug-in over the wrapped data where it must re-colour.
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  // The plug-in attached to the wrapped data answers.
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  bool HintAt(TVXLinearEditor& editor, std::int64_t position) override;
  void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                        std::int64_t& matchStop) override;
  // A TSyntaxDataPlugIn wrapping the plug-in's new data.
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
  // Keeps the plug-in's colouring when switching from the plug-in itself or
  // from another decorator of the same plug-in.
  std::unique_ptr<TSyntaxData> ConvertSyntaxData(std::unique_ptr<TSyntaxData> oldData,
                                                 TSyntaxParser* oldParser) override;

 protected:
  // Copies the comment texts from the plug-in (empty without one).
  // Decorators rebuild their overlay colours here, calling this first.
  virtual void PlugInChanged();
  // Attaches the plug-in to the wrapped data of the attached decorating
  // data; null when there is no plug-in or wrapped data.
  TSyntaxParser* AttachPlugIn();

 private:
  TSyntaxParserLink FPlugIn;
};

}  // namespace scandroft
