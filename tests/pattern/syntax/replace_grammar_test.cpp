/*
 * Records the callbacks the replacement grammar makes and compares them, as one string, with the
 * expected sequence. Each callback goes through Log, which appends its name and its start and end
 * position, then answers whether the grammar may go on. Rejects names the callbacks to refuse,
 * which shows how a reference falls back to plain text.
 */
#include <gtest/gtest.h>

#include "pattern/syntax/replace_grammar.h"

namespace scandroft {
namespace {

// Records survive nothing but the current call: Record clears the log first, so one recorder can
// serve a whole table. Rejects stays set until it is assigned again.
class TReplaceRecorder : public TRegexReplaceParserBase {
 public:
  using TRegexReplaceParserBase::TRegexReplaceParserBase;
  std::string Record(std::string_view utf8) {
    FLog.clear();
    const TRegexText t = TRegexText::FromUtf8(utf8);
    RunGrammar(t);
    return FLog;
  }
  std::string Rejects;
// Expands to one override per callback in the list, so a callback added to
// SCANDROFT_REPLACE_CALLBACKS is logged without further code here.
#define SCANDROFT_RECORD(Name) \
  TGrammarResult Do##Name(const TRegexElement& E) override { return Log(#Name, E); }
  SCANDROFT_REPLACE_CALLBACKS(SCANDROFT_RECORD)
#undef SCANDROFT_RECORD

 private:
  TGrammarResult Log(const std::string& name, const TRegexElement& e) {
    if (!FLog.empty()) FLog += ' ';
    FLog += name + ' ' + std::to_string(e.StartPos) + '-' + std::to_string(e.EndPos);
    // The added spaces make this a whole-word search: rejecting GroupNumberDigit does not reject
    // GroupNumber as well. An empty Rejects leaves two spaces, which no name matches.
    if ((" " + Rejects + " ").find(" " + name + " ") != std::string::npos) {
      FLog += '!';
      return grReject;
    }
    return grContinue;
  }
  std::string FLog;
};

struct ReplaceCase {
  const char* Text;
  const char* Callbacks;
};

TEST(ReplaceGrammar, CallbackSequences) {
  const ReplaceCase kCases[] = {
      {"", ""},
      {"abc", "LiteralText 0-3"},
      {"$$", "Dollar 1-2"},
      {"\\$", "Dollar 1-2"},
      {"\\\\", "Backslash 1-2"},
      {"a$", "LiteralText 0-1 Dollar 2-2"},
      {"$1", "GroupNumber 1-2 GroupNumberDigit 2-2"},
      {"$12x", "GroupNumber 1-2 GroupNumberDigit 2-3 LiteralText 3-4"},
      {"${13}", "GroupNumber 2-4 ReferenceEnd 4-5"},
      {"${word}", "GroupName 2-6 ReferenceEnd 6-7"},
      {"${word", "GroupName 2-6 UnterminatedReference 6-6 Dollar 1-1 LiteralText 1-6"},
      {"${99", "GroupNumber 2-4 UnterminatedReference 4-4 GroupName 2-4 "
               "UnterminatedReference 4-4 Dollar 1-1 LiteralText 1-4"},
      {"${", "Dollar 1-1 LiteralText 1-2"},
      {"\\U1", "CaseConversion 1-2 GroupNumber 2-3 GroupNumberDigit 3-3"},
      {"\\1", "CaseConversion 1-1 GroupNumber 1-2 GroupNumberDigit 2-2"},
      {"\\f12", "CaseConversion 1-2 GroupNumber 2-3 GroupNumberDigit 3-4"},
      {"\\X1", "CaseConversion 1-1 Backslash 1-1 LiteralText 1-3"},
      {"\\Ux", "CaseConversion 1-2 Backslash 1-1 LiteralText 1-3"},
      {"\\g<word>", "CaseConversion 1-1 GroupName 3-7 ReferenceEnd 7-8"},
      {"\\g<word", "CaseConversion 1-1 GroupName 3-7 UnterminatedReference 7-7 Backslash 1-1 "
                   "LiteralText 1-7"},
      {"\\n\\r\\t", "ControlChar 1-2 ControlChar 3-4 ControlChar 5-6"},
      {"\\q", "CaseConversion 1-1 Backslash 1-1 LiteralText 1-2"},
      {"\\", "CaseConversion 1-1 Backslash 1-1"},
      {"%group1%", "LiteralText 0-8"},
  };
  // With false, percent signs are plain text, as the last row shows. Rows such as "${word" show
  // that callbacks already made are not taken back: GroupName is logged before the text falls back
  // to Dollar and LiteralText.
  TReplaceRecorder r(false);
  for (const ReplaceCase& c : kCases) EXPECT_EQ(r.Record(c.Text), c.Callbacks) << c.Text;
}

TEST(ReplaceGrammar, Placeholders) {
  const ReplaceCase kCases[] = {
      {"100% sure", "LiteralText 0-3 LiteralText 4-9"},
      {"%group1%", "GroupPlaceholder 7-8"},
      {"%group1:U%x", "GroupPlaceholder 9-10 LiteralText 10-11"},
      {"%x%$1", "Placeholder 2-3 GroupNumber 4-5 GroupNumberDigit 5-5"},
      {"%$1", "LiteralText 1-1 GroupNumber 2-3 GroupNumberDigit 3-3"},
  };
  TReplaceRecorder r(true);
  for (const ReplaceCase& c : kCases) EXPECT_EQ(r.Record(c.Text), c.Callbacks) << c.Text;
}

TEST(ReplaceGrammar, RejectedReferencesBecomeText) {
  TReplaceRecorder r(true);
  r.Rejects = "GroupName";
  // The refusal comes before ReferenceEnd, which is therefore absent. The dollar sign is then
  // reported with the empty span 1-1, and everything from 1 on, braces included, becomes literal
  // text.
  EXPECT_EQ(r.Record("${nope}"), "GroupName 2-6! Dollar 1-1 LiteralText 1-7");
  r.Rejects = "Placeholder";
  EXPECT_EQ(r.Record("%ab%"), "Placeholder 3-4! LiteralText 1-3 LiteralText 4-4");
}

}  // namespace
}  // namespace scandroft
