// Placeholders of a run: which names resolve where, into which list, with
// which number style; sharing; number formatting; pieces of plain texts;
// path placeholders.
#include <gtest/gtest.h>

#include "engine/placeholders/path_placeholders.h"
#include "engine/placeholders/placeholders.h"
#include "engine/placeholders/search_errors.h"
#include "platform/format.h"

namespace scandroft {
namespace {

namespace msg = placeholder_messages;

// Where a resolved placeholder went: "List kind style", "path", "nil", or
// the first digits of the refusing message's number.
std::string Describe(TScandroftPlaceholders& ps, TPatternPlaceholder* p) {
  // Null has to be answered first, as both casts below give null for it too and it would end as
  // "unlisted".
  if (!p) return "nil";
  if (dynamic_cast<TPathExtracterPlaceholder*>(p)) return "path";
  auto* s = dynamic_cast<TScandroftPlaceholder*>(p);
  const std::pair<const char*, TScandroftPlaceholders::TList*> lists[] = {
      {"SectionNumbers", &ps.SectionNumbers}, {"SectionValues", &ps.SectionValues},
      {"MatchCounters", &ps.MatchCounters},   {"MatchValues", &ps.MatchValues}};
  // Looks for the very object, not an equal kind and style, so the answer names the list that
  // really holds it. The lists belong to ps, which must still be alive here.
  for (auto [name, list] : lists)
    for (auto& q : *list)
      if (q.get() == s) return std::string(name) + ' ' + std::to_string(s->Kind) + ' ' + std::to_string(s->NumberStyle);
  return "unlisted";
}

// Every call gets a fresh TScandroftPlaceholders, so no case sees what another resolved; only a
// path extracter passed in carries over. The range 10 to 30 is arbitrary, since the result never
// shows it.
std::string Resolve(const char16_t* text, TPartKind part, bool replacement, bool lines,
                    TScandroftPathExtracter* paths = nullptr, bool unsectioned = false) {
  TScandroftPlaceholders ps(paths);
  ps.Unsectioned = unsectioned;
  try {
    return Describe(ps, ps.ResolvePlaceholder(text, part, lines, 10, 30, replacement));
  } catch (const ERegexParser& e) {
    // The message has the placeholder's name filled in, so the template as a whole would not be
    // found in it. Skipping 20 characters passes "The placeholder " and the slot for the name; the
    // remainder must occur word for word. The first template that fits decides.
    for (auto [id, m] : {std::pair{"64522", msg::kReplacementOnly}, std::pair{"64523", msg::kNotInSectioning},
                         std::pair{"64524", msg::kLinesOnly}, std::pair{"sectioned", msg::kSectionedOnly}})
      if (e.Message().find(std::string(m).substr(20)) != std::string::npos) return id;
    // Returning the text makes an unexpected refusal show up in the failed comparison.
    return "other error: " + e.Message();
  }
}

// Expected is what Describe or Resolve returns. "SectionNumbers 4 3" means that list, kind 4,
// number style 3; a bare id means the placeholder was refused.
struct TResolveCase {
  const char16_t* Text;
  TPartKind Part;
  bool Replacement;
  bool Lines;
  const char* Expected;
};

// Names match in any case, but the case of a final A picks the letter style: %SECTIONNA% gives 2,
// %SectionNa% gives 3. Z gives 1 and no suffix 0. The same section number lands in SectionNumbers
// for the section part and in SectionValues for the others. Match counters are allowed in a
// search, while match texts and positions need a replacement of the main or extra part.
TEST(ResolvePlaceholder, NamePartReplacementAndLines) {
  constexpr TPartKind M = pkMainPart, X = pkExtraPart, S = pkSectionPart;
  const TResolveCase cases[] = {
      {u"%SECTION%", M, true, false, "SectionValues 1 0"},
      {u"%SECTION%", M, false, false, "64522"},
      {u"%SECTION%", S, true, false, "64522"},
      {u"%SECTIONLEFT%", X, true, false, "MatchValues 2 0"},
      {u"%sectionRight%", M, true, false, "MatchValues 3 0"},
      {u"%SECTIONN%", S, false, false, "SectionNumbers 4 0"},
      {u"%SECTIONNZ%", M, false, false, "SectionValues 4 1"},
      {u"%SECTIONNA%", M, true, false, "SectionValues 4 2"},
      {u"%SectionNa%", S, true, false, "SectionNumbers 4 3"},
      {u"%LINE%", M, true, true, "SectionValues 5 0"},
      {u"%LINE%", M, true, false, "64524"},
      {u"%LINE%", M, false, false, "64522"},  // 64522 is tested first
      {u"%LINELEFT%", X, true, true, "MatchValues 6 0"},
      {u"%LINERIGHT%", S, true, true, "64522"},
      {u"%LINEN%", M, false, true, "SectionValues 8 0"},
      {u"%LINEN%", S, false, true, "64523"},
      {u"%LINENA%", M, true, false, "64524"},
      {u"%MATCH%", M, false, false, "64522"},
      {u"%match%", M, true, false, "MatchValues 9 0"},
      {u"%MATCH%", S, true, false, "64522"},
      {u"%MATCHSTART%", X, true, false, "MatchValues 13 0"},
      {u"%MATCHSTARTZ%", M, true, false, "MatchValues 13 1"},
      {u"%MATCHSTOPZ%", M, true, false, "MatchValues 14 1"},
      {u"%MATCHSTART%", M, false, false, "64522"},
      {u"%MATCHN%", M, false, false, "MatchCounters 10 0"},
      {u"%MATCHN%", S, true, false, "64523"},
      {u"%MATCHFILENZ%", X, true, false, "MatchCounters 11 1"},
      {u"%MATCHSECTIONNA%", M, true, false, "MatchCounters 12 2"},
      {u"%matchsectionna%", M, true, false, "MatchCounters 12 3"},
      {u"%MATCH:U%", M, true, false, "MatchValues 9 0"},
      {u"%MATCH:Q%", M, true, false, "nil"},  // invalid options: plain text
      {u"%MATCHES%", M, true, false, "nil"},
      {u"%N%", M, true, false, "nil"},
      {u"%FILENAME%", M, true, false, "nil"},  // no path extracter
  };
  for (const TResolveCase& c : cases)
    EXPECT_EQ(Resolve(c.Text, c.Part, c.Replacement, c.Lines), c.Expected)
        << WideToUtf8(c.Text) << " part " << int(c.Part) << (c.Replacement ? " replacement" : " search")
        << (c.Lines ? " lines" : "");
}

// Files searched whole: the main search cannot hold what a match's line
// gives; the replacements and the extra processing, which run after the
// match, can.
TEST(ResolvePlaceholder, UnsectionedRunsKeepLineValuesOutOfTheMainSearch) {
  constexpr TPartKind M = pkMainPart, X = pkExtraPart;
  // The replacement-only check comes before the sectioned one, so %LINE% in the main search still
  // reports 64522. %MATCHFILEN% stays allowed there, as a counter does not depend on sections or
  // lines.
  const TResolveCase cases[] = {
      {u"%LINEN%", M, false, true, "sectioned"},
      {u"%SECTIONNZ%", M, false, false, "sectioned"},
      {u"%LINE%", M, false, true, "64522"},
      {u"%LINEN%", M, true, true, "SectionValues 8 0"},
      {u"%SECTIONN%", M, true, false, "SectionValues 4 0"},
      {u"%LINEN%", X, false, true, "SectionValues 8 0"},
      {u"%MATCHFILEN%", M, false, false, "MatchCounters 11 0"},
  };
  for (const TResolveCase& c : cases)
    EXPECT_EQ(Resolve(c.Text, c.Part, c.Replacement, c.Lines, nullptr, true), c.Expected)
        << WideToUtf8(c.Text) << " part " << int(c.Part) << (c.Replacement ? " replacement" : " search");
}

// The message gives the name in capitals and without its options, so "%match:u%" is reported as
// MATCH. The range comes back just as the caller passed it: 14 to 32 is nine characters at two
// bytes each.
TEST(ResolvePlaceholder, RefusalCarriesTheMessageTopicAndRange) {
  TScandroftPlaceholders ps;
  try {
    ps.ResolvePlaceholder(u"%match:u%", pkMainPart, false, 14, 32, false);
    FAIL() << "accepted";
  } catch (const ERegexParser& e) {
    EXPECT_EQ(e.Message(),
              "The placeholder MATCH is only available in the replacement texts of the main action and the "
              "extra processing.  You cannot use it in regular expressions.");
    EXPECT_EQ(e.HelpTopic, "placeholders.html");
    EXPECT_EQ(e.StartPos(), 14);
    EXPECT_EQ(e.EndPos(), 32);
  }
  // The replacement flag is set here, so the missing line mode is the only reason left to refuse.
  try {
    ps.ResolvePlaceholder(u"%LineN%", pkMainPart, false, 0, 14, true);
    FAIL() << "accepted";
  } catch (const ERegexParser& e) {
    EXPECT_EQ(e.Message(), Format(msg::kLinesOnly, "LINEN"));
    // The comparison above is built from the same constant and would follow any change to it; this
    // one pins the wording itself.
    EXPECT_NE(e.Message().find("\"line by line\" or \"do not section; count line numbers\"."), std::string::npos);
  }
}

// With an extracter, path names resolve in searches as well as replacements. The two objects are
// still listed after the TScandroftPlaceholders of each call is gone, and the unknown name adds
// none.
TEST(ResolvePlaceholder, PathPlaceholdersNeedTheExtracter) {
  TScandroftPathExtracter paths;
  EXPECT_EQ(Resolve(u"%FILENAME%", pkMainPart, true, false, &paths), "path");
  EXPECT_EQ(Resolve(u"%FOLDER2:U%", pkMainPart, false, false, &paths), "path");
  EXPECT_EQ(Resolve(u"%NOTAPATH%", pkMainPart, true, false, &paths), "nil");
  EXPECT_EQ(paths.Placeholders().size(), 2u);
}

TEST(ResolvePlaceholder, SameKindStyleAndOptionsShareOneObject) {
  TScandroftPlaceholders ps;
  // All calls go to one ps, since sharing works only within its lists.
  auto resolve = [&](const char16_t* t) { return ps.ResolvePlaceholder(t, pkMainPart, true, 0, 0, true); };
  TPatternPlaceholder* match = resolve(u"%MATCH%");
  EXPECT_EQ(resolve(u"%match%"), match);
  EXPECT_EQ(resolve(u"%MATCH:%"), match);  // options that change nothing are dropped
  TPatternPlaceholder* upper = resolve(u"%MATCH:U%");
  EXPECT_NE(upper, match);
  EXPECT_EQ(resolve(u"%MATCH:u%"), upper);
  EXPECT_NE(resolve(u"%MATCHN%"), resolve(u"%MATCHNZ%"));
  // Five resolved %MATCH% forms leave two objects, the plain one and the upper-case one. The two
  // counters differ in number style and so stay apart.
  EXPECT_EQ(ps.MatchValues.size(), 2u);
  EXPECT_EQ(ps.MatchCounters.size(), 2u);
  EXPECT_FALSE(ps.NeedsContext);
}

TEST(ResolvePlaceholder, ContextIsNeededForSectionAndLineTexts) {
  // A new ps for each name, as one name that sets NeedsContext would hide another that fails to.
  for (const char16_t* t : {u"%SECTION%", u"%SECTIONLEFT%", u"%SECTIONRIGHT%", u"%SECTIONN%", u"%LINEN%"}) {
    TScandroftPlaceholders ps;
    ps.ResolvePlaceholder(t, pkMainPart, true, 0, 0, true);
    EXPECT_TRUE(ps.NeedsContext) << WideToUtf8(t);
  }
  TScandroftPlaceholders ps;
  ps.ResolvePlaceholder(u"%SECTIONN%", pkSectionPart, true, 0, 0, false);  // a section number only
  ps.ResolvePlaceholder(u"%MATCHSTART%", pkMainPart, true, 0, 0, true);
  EXPECT_FALSE(ps.NeedsContext);
}

// Letters count without a zero digit: 26 is Z, 27 is 1*26+1 and so AA, 702 is 26*26+26 and so ZZ,
// and 703 starts AAA. Zero has no letters and gives an empty text. The Z style subtracts one, so 7
// prints as 6. Options apply to the finished number: 5z pads 42 to 00042, and L turns C into c.
TEST(FormatPlaceholderNumber, StylesLettersAndOptions) {
  struct TCase {
    const char16_t* Text;
    std::int64_t Value;
    const char* Expected;
  } cases[] = {
      {u"%MATCHN%", 7, "7"},       {u"%MATCHNZ%", 7, "6"},      {u"%MATCHNA%", 1, "A"},
      {u"%MATCHNA%", 26, "Z"},     {u"%MATCHNA%", 27, "AA"},    {u"%MATCHNA%", 702, "ZZ"},
      {u"%MATCHNA%", 703, "AAA"},  {u"%MATCHNa%", 28, "ab"},    {u"%MATCHNA%", 0, ""},
      {u"%MATCHN:5z%", 42, "00042"},
      // Kept as specified: a position counted from zero like a counter.
      {u"%MATCHSTARTZ%", 0, "-1"}, {u"%MATCHSTART%", 0, "0"},
      {u"%MATCHNA:L%", 3, "c"},
  };
  for (const TCase& c : cases) {
    TScandroftPlaceholders ps;
    // The cast is unchecked, so each Text in the table must resolve to a number placeholder; a
    // name that resolves to null would be dereferenced on the next line.
    auto* p = static_cast<TScandroftPlaceholder*>(ps.ResolvePlaceholder(c.Text, pkMainPart, false, 0, 0, true));
    // The wide and the Ansi call fill separate fields, and both must give the same characters.
    FormatPlaceholderNumber(*p, c.Value);
    EXPECT_EQ(WideToUtf8(p->FValue), c.Expected) << WideToUtf8(c.Text) << " " << c.Value;
    FormatPlaceholderNumberAnsi(*p, c.Value);
    EXPECT_EQ(p->FValueAnsi, c.Expected) << WideToUtf8(c.Text) << " " << c.Value;
  }
}

// Pieces as "fixed text" and "<KIND>" entries.
std::string PieceList(const TPlaceholderPieces& pieces, bool ansi = false) {
  std::string out;
  for (TPatternPlaceholder* p : pieces) {
    auto* s = dynamic_cast<TScandroftPlaceholder*>(p);
    if (!out.empty()) out += '|';
    // Fixed text is read from the field that the parse in question filled, wide or Ansi.
    if (s && s->Kind == pkFixedText) out += ansi ? p->FValueAnsi : WideToUtf8(p->FValue);
    else if (s) out += '<' + std::to_string(s->Kind) + '>';
    else out += "<path>";
  }
  return out;
}

// A text in which nothing resolves gives an empty list, not one fixed piece. Once something does
// resolve, unknown names stay in the surrounding fixed text. In "100% %MATCH%" the first percent
// sign finds no name before the second, which must remain free to open %MATCH%. Adjacent
// placeholders get no empty piece between them.
TEST(ParsePlaceholderPieces, RunsAndPlaceholdersInTextOrder) {
  struct TCase {
    const char* Text;
    const char* Pieces;
  } cases[] = {
      {"x%MATCHN%y%MATCHFILEN%z", "x|<10>|y|<11>|z"},
      {"100% %MATCH%", "100% |<9>"},
      {"%MATCH%%MATCH%", "<9>|<9>"},
      {"%%", ""},
      {"50%", ""},
      {"%", ""},
      {"a %nothing% b", ""},
      {"%nothing% %MATCH%!", "%nothing% |<9>|!"},
      {"%MATCH:Q% %MATCH%", "%MATCH:Q% |<9>"},
      {"%FILENAME%-%MATCHN%", "<path>|-|<10>"},
  };
  for (const TCase& c : cases) {
    TScandroftPathExtracter paths;
    TScandroftPlaceholders ps(&paths);
    EXPECT_EQ(PieceList(ps.ParsePlaceholderPieces(Utf8ToWide(c.Text), pkMainPart, false, true)), c.Pieces) << c.Text;
    EXPECT_EQ(PieceList(ps.ParsePlaceholderPiecesAnsi(c.Text, pkMainPart, false, true), true), c.Pieces) << c.Text;
  }
}

// "ab" takes bytes 0 to 4 and the seven characters of %MATCH% end at 18. The Ansi parse reports
// the same range, although its text has one byte per character.
TEST(ParsePlaceholderPieces, RefusedPlaceholderNamesItsRangeAtTwoBytesPerCharacter) {
  for (bool ansi : {false, true}) {
    TScandroftPlaceholders ps;
    try {
      if (ansi) ps.ParsePlaceholderPiecesAnsi("ab%MATCH%", pkMainPart, false, false);
      else ps.ParsePlaceholderPieces(u"ab%MATCH%", pkMainPart, false, false);
      FAIL() << "accepted";
    } catch (const ERegexParser& e) {
      EXPECT_EQ(e.StartPos(), 4);
      EXPECT_EQ(e.EndPos(), 18);
    }
  }
}

TEST(PathPlaceholders, ValuesPerFileWithOptionsAndArchiveMembers) {
  TScandroftPathExtracter paths;
  // The local ps is destroyed on return, yet the pointer is used afterwards. That works only
  // because path placeholders are kept by the extracter, which must outlive them.
  auto add = [&](const char16_t* t) {
    TScandroftPlaceholders ps(&paths);
    return ps.ResolvePlaceholder(t, pkMainPart, false, 0, 0, true);
  };
  TPatternPlaceholder* name = add(u"%FILENAME%");
  TPatternPlaceholder* upper = add(u"%FILENAME:U%");
  TPatternPlaceholder* again = add(u"%FILENAME%");
  TPatternPlaceholder* path = add(u"%PATH%");
  EXPECT_NE(name, again);  // every use is an object of its own
  EXPECT_TRUE(paths.Used());
  paths.SetFilePath("/data/a.zip::docs/Report.txt");
  // Values are computed for the path set last, so SetFilePath has to come first.
  paths.FillValues();
  EXPECT_EQ(WideToUtf8(name->FValue), "Report.txt");
  EXPECT_EQ(WideToUtf8(upper->FValue), "REPORT.TXT");
  EXPECT_EQ(WideToUtf8(again->FValue), "Report.txt");
  // The "::" between archive and member becomes a slash in %PATH%, which makes the archive look
  // like a folder: "a.zip/docs".
  EXPECT_EQ(WideToUtf8(path->FValue).find("::"), std::string::npos);
  EXPECT_NE(WideToUtf8(path->FValue).find("a.zip/docs"), std::string::npos);
  paths.SetFilePath("/x/y.c");
  // Refills the same objects for the new file, this time in FValueAnsi; the options apply here
  // too, so y.c becomes Y.C.
  paths.FillValuesAnsi();
  EXPECT_EQ(upper->FValueAnsi, "Y.C");
}

}  // namespace
}  // namespace scandroft
