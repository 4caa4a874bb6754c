// The colouring parsers of delimited lists in the search boxes: lists of
// regular expressions, each optionally led by a prefix and followed by
// replacement texts, and lists of literal texts with their replacements.
//
// An item runs to DelimiterRegex (CR LF when empty). DelimiterPrefix ends
// an optional prefix at its start (coloured as a comment);
// DelimiterReplace separates the search part from each of the
// ReplacementsPerRegex replacement parts. A delimiter after an empty
// search part, or one that ends an item with too few replacement parts,
// is coloured as an error.
#pragma once

#include <vector>

#include "ui/regex/regex_parsers.h"

namespace scandroft {

// The colouring state of a regex list: the runs and one tree per non-empty
// part of the last parse, in text order.
class TSyntaxDataRegexList : public TSyntaxData {
 public:
  TSyntaxDataRegexList() = default;
  ~TSyntaxDataRegexList() override;

  TSyntaxRegexList* First = nullptr;
  // Where each item of the last walk began, and where the next one begins.
  struct TItemExtent {
    std::int64_t Start, Next;
  };
  std::vector<TItemExtent> Items;
  // The parser walked the text since BeginParse.
  bool Walked = false;

  // The runs, no parts: the copy's first parse reads every part afresh.
  std::unique_ptr<TSyntaxData> CreateCopy() const override;
  // Frees every part too.
  void Clear() override;
  // When the parser did not run (an empty window), the parts and items take
  // the edit themselves: those it touched go, those after it move.
  void EndParse(std::int64_t start, std::int64_t stop) override;
  // Frees the parts after item (every part when item is null).
  void FreeAfter(TSyntaxRegexList* item);
  // The part after item, or the first.
  TSyntaxRegexList* After(TSyntaxRegexList* item) const { return item ? item->NextItem : First; }

 private:
  void FollowEdit();
};

// Regexes (and replacement texts, or regexes when RegexPairs) in a
// delimited list. A parse tokenizes only the parts whose text changed;
// parts before the edit keep their trees, parts after it keep them moved.
class TSyntaxParserRegexList : public TSyntaxParserRegex {
 public:
  TSyntaxParserRegexList();

  WideString DelimiterPrefix;
  WideString DelimiterRegex;
  WideString DelimiterReplace;
  std::int32_t ReplacementsPerRegex = 0;
  // The replacement parts are regular expressions too.
  bool RegexPairs = false;
  TSyntaxColor ColorDelimiter;

  int GetSyntaxColorCount() const override { return 13; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  // Colours whole items: those the request covers, those that are not an
  // item of the last walk with the same text (the edit touched them, or
  // changed where they begin or end), and every item between.
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  bool ClickAt(TVXLinearEditor& editor, std::int64_t position) override;
  void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                        std::int64_t& matchStop) override;
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
  void ResetColors() override;
  void AssignColors(const TSyntaxColors& colors) override;

 private:
  // One piece of the text that begins with a run: a part (with its tree,
  // read as a regex or a replacement text) or a stretch of one style (a
  // prefix or a delimiter).
  struct TPiece {
    std::int64_t Position;
    std::int32_t Style;            // of a stretch
    const TSyntaxRegexList* Part;  // null: a stretch
  };
  // The part [start, end) of one kind: the next part of the old chain when
  // its text is the same, else a new one tokenized now (fresh).
  TSyntaxRegexList* UsePart(TSyntaxDataRegexList& data, TSyntaxRegexList* last,
                            std::int64_t start, std::int64_t end, bool regex, bool& fresh);
  // The first occurrence of text in [from, to): its start and end.
  bool Find(const WideString& text, std::int64_t from, std::int64_t to, std::int64_t& found,
            std::int64_t& end) const;

  std::vector<TPiece> FPieces;
  std::vector<TSyntaxDataRegexList::TItemExtent> FItems;
};

// Literal search texts with their replacements, read whole each time;
// placeholders in them are marked as in a literal box.
class TSyntaxParserLiteralReplaceList : public TSyntaxParserPlaceholders {
 public:
  // Its own style indexes.
  enum : int { kPlain = 0, kSpecial = 2, kError = 3, kComment = 4, kDelimiter = 5 };

  TSyntaxParserLiteralReplaceList();

  WideString DelimiterPrefix;
  WideString DelimiterRegex;
  WideString DelimiterReplace;
  std::int32_t ReplacementsPerRegex = 0;
  TSyntaxColor ColorDelimiter;
  TSyntaxColor ColorError;
  TSyntaxColor ColorComment;

  int GetSyntaxColorCount() const override { return 6; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  void ResetColors() override;
  void AssignColors(const TSyntaxColors& colors) override;
};

}  // namespace scandroft
