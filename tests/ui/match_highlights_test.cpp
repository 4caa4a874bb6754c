// The match editor's colouring parsers: where they lay the highlights of a
// run's results, through edits, against a per-character reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/offset_corrector.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "ui/editor/matches_parsers.h"

namespace scandroft::test {
namespace {

// A match to lay into a section. Start is its first byte and Stop the one after its last.
struct TSpan {
  std::int64_t Start, Stop;
  bool SourceReplaced = false, TargetReplaced = false;
};

// A results file of a replace run with sections holding the given matches
// (file offsets and target offsets alike).
struct TResultsFixture {
  explicit TResultsFixture(TActionType type = atReplace, TResultsSortMatchesOption sort = rsmAlphaInc,
                           bool group = false) {
    TScandroftAction action;
    action.ActionType = type;
    action.CollectSort = sort;
    action.GroupMatches = group;
    Results.SetAction(action);
    File = Results.AddFile(nullptr);
  }
  void AddSection(std::int64_t start, std::int64_t stop, const std::vector<TSpan>& matches) {
    TResultsSection* s = File->AddSection(nullptr, File->SectionCount() + 1, start, stop, -1, u"");
    s->SetOffsets(0, start, stop);
    for (const TSpan& m : matches) {
      // The last two arguments are the same range counted from the section's start: in a section
      // at 100, a match from 103 to 106 also passes 3 and 6.
      TResultsMatch* match = s->AddMatch(-1, u"", m.Start, m.Stop, m.Start - start, m.Stop - start);
      // The target gets the file offsets as well, so one fixture serves the roles that read
      // either.
      match->SetTarget(0, u"", m.Start, m.Stop);
      match->SetSourceReplaced(m.SourceReplaced);
      match->SetTargetReplaced(m.TargetReplaced);
    }
  }
  TScandroftResults Results;
  // Points at the entry that Results holds.
  TResultsFile* File;
};

// The styles the walk must give: per byte, the highlight of the match
// holding it (matches do not overlap).
std::vector<std::int32_t> Reference(const TResultsFile& file, TSyntaxMatchRole mode,
                                    const TOffsetCorrector& corrector, std::int64_t size) {
  // Style 0 is that of a byte outside all matches.
  std::vector<std::int32_t> styles(static_cast<std::size_t>(size), 0);
  for (int i = 0; i < file.SectionCount(); ++i)
    for (int j = 0; j < file.Sections(i)->MatchCount(); ++j) {
      const TResultsMatch& m = *file.Sections(i)->Matches(j);
      // smrReplacement reads the target offsets; every other role passed here reads those of the
      // file.
      const bool target = mode == smrReplacement;
      // The stored offsets are those of the run. The corrector maps them to where later edits have
      // moved them.
      const std::int64_t a = corrector.Correct(target ? m.TargetStart() : m.FileStart());
      const std::int64_t b = corrector.Correct(target ? m.TargetStop() : m.FileStop());
      // A range may reach past the data and is cut there. One that a deletion has closed up has
      // equal ends and paints nothing.
      for (std::int64_t p = a; p < b && p < size; ++p)
        styles[static_cast<std::size_t>(p)] = MatchHighlight(m, mode);
    }
  return styles;
}

// Random sections of random matches, random edits, random windows: the
// parser's runs equal the reference after every step.
TEST(MatchHighlights, TheWalkAgreesWithAPerCharacterReferenceThroughEdits) {
  for (TSyntaxMatchRole mode : {smrMatch, smrReplacement}) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " seed " << seed);
      // Seeded with the number that the trace prints, so a failing round can be repeated.
      std::mt19937 random(seed);
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
      const int size = 600;
      TResultsFixture fixture;
      // The last section may pass the end: from position 559 it can run to 559 + 10 + 60 = 629,
      // beyond the 600 bytes. Reference and parser both have to cope with that.
      for (std::int64_t pos = 0; pos < size - 40;) {
        const std::int64_t start = pos + pick(0, 10);
        const std::int64_t stop = start + pick(5, 60);
        std::vector<TSpan> matches;
        // After a match m stands at its end and then moves on by at least one, so matches neither
        // overlap nor touch. Reference relies on the former.
        for (std::int64_t m = start + pick(0, 4); m < stop - 1; m += pick(1, 6)) {
          // A length of 0 is possible, so empty matches are tried too.
          const std::int64_t end = std::min<std::int64_t>(m + pick(0, 5), stop);
          matches.push_back({m, end, pick(0, 3) == 0, pick(0, 2) == 0});
          m = end;
        }
        fixture.AddSection(start, stop, matches);
        pos = stop;
      }
      TSyntaxParserScandroftMatches parser;
      parser.SetResults(&fixture.Results, fixture.File, mode);
      TColoringRig rig(parser, std::string(size, 'x'));
      TOffsetCorrector corrector;
      // Parser and reference share one corrector, so both see the same shifts.
      dynamic_cast<TSyntaxDataMatches&>(rig.Syntax()).Corrector = &corrector;
      rig.ParseRange(0, rig.Size());
      ASSERT_EQ(rig.CheckValid(Reference(*fixture.File, mode, corrector, rig.Size())), "");
      for (int step = 0; step < 25; ++step) {
        const std::int64_t at = pick(0, static_cast<int>(rig.Size()));
        // Deletes happen only with at least five bytes left, enough for the largest count of 4;
        // otherwise the step inserts.
        if (pick(0, 1) == 0 || rig.Size() - at < 5) {
          const std::string text(static_cast<std::size_t>(pick(1, 12)), 'y');
          rig.Insert(at, text);
          // Every edit has to be told to the corrector at the same place, with a positive length
          // for an insertion and a negative one for a deletion. Otherwise the highlights would
          // stay at their old offsets.
          corrector.Add(at, static_cast<std::int64_t>(text.size()));
        } else {
          const std::int64_t count = pick(1, 4);
          rig.Delete(at, count);
          corrector.Add(at, -count);
        }
        const std::int64_t a = pick(0, static_cast<int>(rig.Size()));
        // Parsing a window at a random place first makes the parser start in the middle of the
        // edited data; the full range after it must still come out right.
        rig.ParseRange(a, std::min<std::int64_t>(rig.Size(), a + pick(1, 200)));
        rig.ParseRange(0, rig.Size());
        ASSERT_EQ(rig.CheckValid(Reference(*fixture.File, mode, corrector, rig.Size())), "")
            << "step " << step;
      }
    }
  }
}

TEST(MatchHighlights, TheHighlightFollowsTheMatchFlags) {
  struct TCase {
    TSyntaxMatchRole Mode;
    bool Source, Target;
    // Under smrMatch a replacement in the source gives 3 and outranks one in the target alone,
    // which gives 2; with neither it is 1. smrReplacement goes by the target flag alone, and
    // smrCollect gives 3 even with no flag set.
    int Highlight;
  } cases[] = {
      {smrMatch, false, false, 1},       {smrMatch, false, true, 2},
      {smrMatch, true, true, 3},         {smrReplaced, true, false, 3},
      {smrReplacement, false, false, 1}, {smrReplacement, true, false, 1},
      {smrReplacement, false, true, 3},  {smrCollect, false, false, 3},
  };
  for (const TCase& c : cases) {
    TResultsFixture fixture;
    fixture.AddSection(0, 10, {{2, 4, c.Source, c.Target}});
    EXPECT_EQ(MatchHighlight(*fixture.File->Sections(0)->Matches(0), c.Mode), c.Highlight)
        << int(c.Mode) << c.Source << c.Target;
  }
}

// Over a scheme of n colours a highlighted character keeps its scheme
// style k and adds a multiple of n: k + 3n for a match replaced in the
// source.
TEST(MatchHighlights, TheDecoratorAddsTheHighlightToTheSchemeStyle) {
  const std::string text = "if abc 12 end x";
  TResultsFixture fixture;
  // The spans cover "abc" at 3, "end" at 10 and "x" at 14, whose flags give the highlights 3, 1
  // and 2.
  fixture.AddSection(0, 15, {{3, 6, true, false}, {10, 13, false, false}, {14, 15, false, true}});
  TWordParser scheme;
  TSyntaxParserPlugInScandroft decorator;
  decorator.SetPlugIn(&scheme);
  decorator.SetResults(&fixture.Results, fixture.File, smrMatch);
  const int n = kToyStyleCount;
  // One block of n styles for the plain scheme and one for each of the three highlights.
  EXPECT_EQ(decorator.GetSyntaxColorCount(), 4 * n);
  TColoringRig rig(decorator, text);
  rig.ParseRange(0, rig.Size());
  std::vector<std::int32_t> expected = ToyStyles(text, false);
  for (int p = 3; p < 6; ++p) expected[p] += 3 * n;
  for (int p = 10; p < 13; ++p) expected[p] += 1 * n;
  expected[14] += 2 * n;
  EXPECT_EQ(rig.CheckValid(expected), "");
  // Makes sure that "abc" is a plain word to the scheme, so the colours compared next belong to
  // the style in use.
  EXPECT_EQ(expected[3], tsWord + 3 * n);

  // The overlays: the scheme's colour under the highlight, with the hand.
  TSyntaxColor overlaid = scheme.GetSyntaxColors(tsWord);
  // ColorCollected is the overlay for highlight 3. It goes over a copy, so the scheme's own colour
  // is unchanged.
  overlaid.Overlay(decorator.ColorCollected);
  overlaid.Cursor = crSyntaxHandPoint;
  EXPECT_EQ(decorator.GetSyntaxColors(tsWord + 3 * n), overlaid);
  // Addresses are compared: without a highlight the decorator hands out the scheme's own colour
  // object.
  EXPECT_EQ(&decorator.GetSyntaxColors(tsWord), &scheme.GetSyntaxColors(tsWord));
  // A style's name ignores the highlight and is that of the scheme style under it.
  EXPECT_EQ(decorator.GetSyntaxColorNames(tsWord + 2 * n), scheme.GetSyntaxColorNames(tsWord));
}

// Collected text: the unique texts in the order the collect sort wrote
// them; walking the wrong way would find only the first.
TEST(MatchHighlights, CollectedTextIsWalkedInTheCollectSortDirection) {
  for (TResultsSortMatchesOption sort : {rsmAlphaInc, rsmAlphaDec}) {
    SCOPED_TRACE(int(sort));
    TResultsFixture fixture(atCollect, sort);
    for (const char16_t* word : {u"apple", u"banana", u"cherry", u"damson"})
      fixture.File->AddUniqueMatch(word, true);
    auto collected = TVXEditorDataBuffered::CreateFromBytes(AnsiString(), dfUTF8);
    const int count = fixture.File->UniqueMatchCount();
    for (int k = 0; k < count; ++k) {
      // For rsmAlphaDec the texts are taken from the last index down: of four, k = 0 takes index
      // 3.
      const int i = sort == rsmAlphaDec ? count - 1 - k : k;
      // Has to come before the line break is appended, so that the break falls between two texts
      // and outside both ranges.
      fixture.File->UniqueMatches(i)->SetCollectOffsets(*collected);
      collected->AppendText(u"\n");
    }
    AnsiString bytes;
    collected->GetAllBytes(dfUTF8, bytes);
    TSyntaxParserScandroftMatches parser;
    parser.SetResults(&fixture.Results, fixture.File, smrCollect);
    TColoringRig rig(parser, bytes);
    // Byte 10 lies in the second text either way, in "banana" ascending and in "cherry"
    // descending, so the parser has to find its place without having passed the first.
    rig.ParseRange(10, rig.Size());  // starting inside the list
    rig.ParseRange(0, rig.Size());
    // Everything is collected text with highlight 3 except the line breaks, which are cleared
    // next.
    std::vector<std::int32_t> expected(bytes.size(), 3);
    for (std::size_t p = 0; p < bytes.size(); ++p)
      if (bytes[p] == '\n') expected[p] = 0;
    EXPECT_EQ(rig.CheckValid(expected), "");
  }
}

TEST(MatchHighlights, OverallCollectionsHighlightOnlyGroupedResults) {
  for (bool group : {false, true}) {
    SCOPED_TRACE(group);
    TResultsFixture fixture(atCollect, rsmAlphaInc, group);
    fixture.File->AddUniqueMatch(u"abc", true);
    // Brings the file's unique texts into those of the whole results, which the overall role
    // reads.
    fixture.File->MergeUniqueMatches(true);
    // The two leading characters make the text start at 2, so offsets wrongly counted from 0 would
    // show.
    auto collected = TVXEditorDataBuffered::CreateFromBytes(AnsiString("__"), dfUTF8);
    ASSERT_EQ(fixture.Results.UniqueMatchCount(), 1);
    fixture.Results.UniqueMatches(0)->SetCollectOffsets(*collected);
    TSyntaxParserScandroftMatches parser;
    // No file is passed, since this role covers the results as a whole.
    parser.SetResults(&fixture.Results, nullptr, smrCollectOverall);
    TColoringRig rig(parser, "__abc");
    rig.ParseRange(0, rig.Size());
    // Both rounds hold the same merged text; the grouping option alone decides between highlight 3
    // and none.
    const std::int32_t h = group ? 3 : 0;
    EXPECT_EQ(rig.CheckValid({0, 0, h, h, h}), "");
  }
}

}  // namespace
}  // namespace scandroft::test
