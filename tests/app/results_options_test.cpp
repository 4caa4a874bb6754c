// The results pane's option rules, without a window.
#include "app/panes/results_options.h"

#include <gtest/gtest.h>

namespace scandroft {
namespace {

// Checks the rules that keep the results pane's options consistent with each other and with the
// kind of run that gave the results. Opts and Facts build the inputs, and tables pair them with
// the options expected back. ApplyOptionChange is tried with one box set to a new value,
// AdjustOptions with grouped collect results and RebuildOptions with options that meet grouped or
// ungrouped matches. The last two tests cover appending during a run and the number of captions.
TResultsOptions Opts(TResultsDisplayOption d, TResultsGroupOption g, TResultsSortMatchesOption m,
                     TResultsReplaceOption r = rroMatch) {
  TResultsOptions o;
  o.Display = d;
  o.Group = g;
  o.SortMatches = m;
  o.Replace = r;
  return o;
}

// The defaults describe a plain run: not quick, not grouped, its results on show. CollectSort is
// fixed at rsmTotalDec, an order that no Before in the option-change table has, so a row there
// that ends with it proves that the order came from the facts.
TResultsFacts Facts(TActionType type, bool quick = false, bool grouped = false,
                    bool groupFiles = false, bool shown = true) {
  TResultsFacts f;
  f.ActionType = type;
  f.Quick = quick;
  f.Grouped = grouped;
  f.GroupFiles = groupFiles;
  f.CollectSort = rsmTotalDec;
  f.ResultsShown = shown;
  return f;
}

// One change of one option: Box is set to Value on top of Before, and After and Hint must come
// out. Title stays empty where nothing is explained.
struct Case {
  const char* Name;
  TResultsOptions Before;
  TResultsOptionBox Box;
  // An int because the enum it belongs to depends on Box. It may lie past the box's list, as 99
  // does in the last row, which must end at rroSeparate.
  int Value;
  TResultsFacts Facts;
  TResultsOptions After;
  TOptionHint Hint;
  const char* Title;       // with ohError
  const char* MessageHas;  // a piece of the message, with ohError
};

// An ohError does not mean that the value was refused: picking rdoMatch after a find explains why
// no matches can be shown, yet rdoMatch is kept. Grouped collect results do refuse, and turn
// rgoFile into rgoFileMatch. With ResultsShown false the options still change, but the hint is
// ohKeep and nothing is explained.
TEST(ResultsOptions, EachChangeFollowsTheFirstMatchingRowOfItsBox) {
  const TResultsOptions base = Opts(rdoMatchContextNumber, rgoFile, rsmNone);
  const Case cases[] = {
      // Display
      {"display none resets", base, robDisplay, rdoNone, Facts(atFind),
       Opts(rdoNone, rgoFile, rsmNone), ohReset, "", ""},
      {"display file resets even when quick", base, robDisplay, rdoFile, Facts(atSearch, true),
       Opts(rdoFile, rgoFile, rsmNone), ohReset, "", ""},
      {"matches of a find", base, robDisplay, rdoMatch, Facts(atFind),
       Opts(rdoMatch, rgoFile, rsmNone), ohError, "Cannot display matches", "find files"},
      {"matches of a quick run", base, robDisplay, rdoMatchContext, Facts(atSearch, true),
       Opts(rdoMatchContext, rgoFile, rsmNone), ohError, "Cannot display matches",
       "Quick Execute"},
      {"match alone keeps grouping", Opts(rdoFile, rgoFileMatch, rsmAlphaInc), robDisplay,
       rdoMatch, Facts(atSearch, false, true), Opts(rdoMatch, rgoFileMatch, rsmAlphaInc),
       ohReset, "", ""},
      {"context of grouped matches ungroups and explains",
       Opts(rdoFile, rgoFileMatchVoid, rsmAlphaInc), robDisplay, rdoMatchContext,
       Facts(atSearch, false, true), Opts(rdoMatchContext, rgoFileVoid, rsmAlphaInc), ohError,
       "Cannot display match context", "group identical matches"},
      {"context ungroups without a word", Opts(rdoFile, rgoMatch, rsmAlphaInc), robDisplay,
       rdoMatchNumber, Facts(atSearch), Opts(rdoMatchNumber, rgoNone, rsmAlphaInc), ohReset, "",
       ""},
      {"context of file match", Opts(rdoFile, rgoFileMatch, rsmAlphaInc), robDisplay,
       rdoMatchContextNumber, Facts(atReplace), Opts(rdoMatchContextNumber, rgoFile, rsmAlphaInc),
       ohReset, "", ""},
      // Group
      {"group match sorts even without results", Opts(rdoMatch, rgoFile, rsmNone), robGroup,
       rgoMatch, Facts(atSearch, false, false, false, false), Opts(rdoMatch, rgoMatch, rsmAlphaInc),
       ohKeep, "", ""},
      {"grouped collect by file refuses file", Opts(rdoMatch, rgoFileMatch, rsmAlphaInc),
       robGroup, rgoFile, Facts(atCollect, false, true), Opts(rdoMatch, rgoFileMatch, rsmTotalDec),
       ohError, "Must group identical matches", "only display match groups"},
      {"grouped collect by file keeps void", Opts(rdoMatch, rgoFileMatch, rsmAlphaInc), robGroup,
       rgoFileVoid, Facts(atCollect, false, true),
       Opts(rdoMatch, rgoFileMatchVoid, rsmTotalDec), ohError, "Must group identical matches",
       ""},
      {"grouped collect over files refuses file match", Opts(rdoMatch, rgoMatch, rsmAlphaInc),
       robGroup, rgoFileMatch, Facts(atCollect, false, true, true),
       Opts(rdoMatch, rgoMatch, rsmTotalDec), ohError, "Must group identical matches", ""},
      {"grouped collect accepts file match void", Opts(rdoMatch, rgoFileMatch, rsmAlphaInc),
       robGroup, rgoFileMatchVoid, Facts(atCollect, false, true),
       Opts(rdoMatch, rgoFileMatchVoid, rsmAlphaInc), ohReset, "", ""},
      {"below file match resets", Opts(rdoMatch, rgoMatch, rsmAlphaInc), robGroup, rgoFileVoid,
       Facts(atFind), Opts(rdoMatch, rgoFileVoid, rsmAlphaInc), ohReset, "", ""},
      {"identical matches of a find", Opts(rdoMatch, rgoFile, rsmNone), robGroup, rgoFileMatch,
       Facts(atFind), Opts(rdoMatch, rgoFileMatch, rsmNone), ohError,
       "Cannot group identical matches", "find files"},
      {"identical matches of a quick run", Opts(rdoMatch, rgoFile, rsmNone), robGroup, rgoMatch,
       Facts(atReplace, true), Opts(rdoMatch, rgoMatch, rsmAlphaInc), ohError,
       "Cannot group identical matches", "Quick Execute"},
      {"identical matches sort them", Opts(rdoMatch, rgoFile, rsmNone), robGroup,
       rgoFileMatchVoid, Facts(atSearch), Opts(rdoMatch, rgoFileMatchVoid, rsmAlphaInc), ohReset,
       "", ""},
      // Totals
      {"totals say nothing", base, robTotals, rtoBeforeGroup, Facts(atFind), [] {
         // Opts has no parameter for Totals, so this lambda, called on the spot, sets it on the
         // otherwise unchanged base options.
         TResultsOptions o = Opts(rdoMatchContextNumber, rgoFile, rsmNone);
         o.Totals = rtoBeforeGroup;
         return o;
       }(), ohKeep, "", ""},
      // Sort files
      {"file order shows files", Opts(rdoNone, rgoMatch, rsmAlphaInc), robSortFiles,
       rsfTotalDec, Facts(atSearch, false, false, false, false), [] {
         // A file order needs files to order: the display goes from rdoNone to rdoFile and the
         // group from rgoMatch to rgoFileMatch, while the match order stays.
         TResultsOptions o = Opts(rdoFile, rgoFileMatch, rsmAlphaInc);
         o.SortFiles = rsfTotalDec;
         return o;
       }(), ohKeep, "", ""},
      // Sort matches
      {"original order ungroups matches", Opts(rdoMatch, rgoMatch, rsmAlphaInc), robSortMatches,
       rsmNone, Facts(atSearch, false, false, false, false), Opts(rdoMatch, rgoFile, rsmNone),
       ohKeep, "", ""},
      {"sorting a find", base, robSortMatches, rsmAlphaDec, Facts(atFind),
       Opts(rdoMatchContextNumber, rgoFile, rsmAlphaDec), ohError, "Cannot sort matches",
       "find files"},
      {"sorting a quick run", base, robSortMatches, rsmAlphaDec, Facts(atSearch, true),
       Opts(rdoMatchContextNumber, rgoFile, rsmAlphaDec), ohError, "Cannot sort matches",
       "Quick Execute"},
      {"original order of identical matches", Opts(rdoMatch, rgoFileMatch, rsmAlphaInc),
       robSortMatches, rsmNone, Facts(atSearch), Opts(rdoMatch, rgoFileMatch, rsmNone), ohError,
       "Cannot sort matches in original order", "no original order"},
      {"sorting resets", base, robSortMatches, rsmTotalInc, Facts(atReplace),
       Opts(rdoMatchContextNumber, rgoFile, rsmTotalInc), ohReset, "", ""},
      // Replace
      {"replacements of a quick run", base, robReplace, rroMatch, Facts(atReplace, true),
       Opts(rdoMatchContextNumber, rgoFile, rsmNone, rroMatch), ohError, "Cannot display matches",
       "Quick Execute"},
      {"replacements of a search", base, robReplace, rroInline, Facts(atSearch),
       Opts(rdoMatchContextNumber, rgoFile, rsmNone, rroInline), ohError,
       "Cannot display replacements", "search-and-replace"},
      {"replacements of a collect", base, robReplace, rroSeparate, Facts(atCollect),
       Opts(rdoMatchContextNumber, rgoFile, rsmNone, rroSeparate), ohReset, "", ""},
      {"matches of a search", base, robReplace, rroMatch, Facts(atFind),
       Opts(rdoMatchContextNumber, rgoFile, rsmNone, rroMatch), ohReset, "", ""},
      // Without results nothing is explained
      {"no results no word", base, robDisplay, rdoMatch, Facts(atFind, true, true, true, false),
       Opts(rdoMatch, rgoFile, rsmNone), ohKeep, "", ""},
      {"an index past the list takes the last item", base, robReplace, 99,
       Facts(atReplace), Opts(rdoMatchContextNumber, rgoFile, rsmNone, rroSeparate), ohReset, "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOptionChange change = ApplyOptionChange(c.Before, c.Box, c.Value, c.Facts);
    EXPECT_EQ(change.Options.Display, c.After.Display);
    EXPECT_EQ(change.Options.Group, c.After.Group);
    EXPECT_EQ(change.Options.Totals, c.After.Totals);
    EXPECT_EQ(change.Options.SortFiles, c.After.SortFiles);
    EXPECT_EQ(change.Options.SortMatches, c.After.SortMatches);
    EXPECT_EQ(change.Options.Replace, c.After.Replace);
    EXPECT_EQ(change.Hint, c.Hint);
    // Compared in every row, so a row without ohError also proves that no title is given.
    EXPECT_EQ(change.Title, c.Title);
    // An empty piece is found at position 0, so rows that leave MessageHas empty accept any
    // message here.
    EXPECT_NE(change.Message.find(c.MessageHas), std::string::npos) << change.Message;
  }
}

// When a collect has grouped its matches, the group option must be one that shows match groups.
// GroupFiles selects rgoMatch; without it the file groups gain their match form, so rgoFileVoid
// becomes rgoFileMatchVoid, and even rgoMatch becomes rgoFileMatch. A search or an ungrouped
// collect passes unchanged.
TEST(ResultsOptions, AdjustOptionsPutsBackWhatGroupedCollectResultsRequire) {
  struct AdjustCase {
    TResultsFacts Facts;
    TResultsGroupOption Group;
    TResultsGroupOption Want;
    TResultsSortMatchesOption WantSort;
  };
  const AdjustCase cases[] = {
      {Facts(atCollect, false, true, true), rgoFile, rgoMatch, rsmTotalDec},
      {Facts(atCollect, false, true), rgoNone, rgoFileMatch, rsmTotalDec},
      {Facts(atCollect, false, true), rgoFileVoid, rgoFileMatchVoid, rsmTotalDec},
      {Facts(atCollect, false, true), rgoFileMatchVoid, rgoFileMatchVoid, rsmTotalDec},
      {Facts(atCollect, false, true), rgoMatch, rgoFileMatch, rsmTotalDec},
      // Not grouped, or not a collect: untouched.
      {Facts(atCollect), rgoNone, rgoNone, rsmNone},
      {Facts(atSearch, false, true, true), rgoFile, rgoFile, rsmNone},
  };
  for (const AdjustCase& c : cases) {
    // Starting from rsmNone shows that the order is filled in from CollectSort even where the
    // group was already allowed, as with rgoFileMatchVoid.
    const TResultsOptions o = AdjustOptions(Opts(rdoMatch, c.Group, rsmNone), c.Facts);
    EXPECT_EQ(o.Group, c.Want) << int(c.Group);
    EXPECT_EQ(o.SortMatches, c.WantSort) << int(c.Group);
    EXPECT_EQ(o.Display, rdoMatch);
  }
}

// Options chosen for ungrouped matches are fitted to grouped ones: context and numbers fall back
// to rdoMatch, the group takes its match form, and rsmNone becomes rsmAlphaInc. An order already
// set stays, as rsmTotalDec does in the second row, and so does rdoFile. Unlike with
// AdjustOptions, the collect row gets rsmAlphaInc and not the order in CollectSort.
TEST(ResultsOptions, RebuildDropsContextAndOriginalOrderOfGroupedMatches) {
  struct RebuildCase {
    TResultsFacts Facts;
    TResultsOptions Before;
    TResultsOptions After;
  };
  // Without GroupFiles rgoNone becomes rgoMatch and rgoFile becomes rgoFileMatch; with it, in the
  // fourth row, even rgoFileMatch becomes rgoMatch. The last two rows are not grouped and so keep
  // their context.
  const RebuildCase cases[] = {
      {Facts(atSearch, false, true), Opts(rdoMatchContextNumber, rgoNone, rsmNone),
       Opts(rdoMatch, rgoMatch, rsmAlphaInc)},
      {Facts(atStats, false, true), Opts(rdoMatchNumber, rgoFile, rsmTotalDec),
       Opts(rdoMatch, rgoFileMatch, rsmTotalDec)},
      {Facts(atCollect, false, true), Opts(rdoFile, rgoFileVoid, rsmNone),
       Opts(rdoFile, rgoFileMatchVoid, rsmAlphaInc)},
      {Facts(atSearch, false, true, true), Opts(rdoMatchContext, rgoFileMatch, rsmNone),
       Opts(rdoMatch, rgoMatch, rsmAlphaInc)},
      // A replace never groups its stored matches.
      {Facts(atReplace, false, true), Opts(rdoMatchContext, rgoFile, rsmNone),
       Opts(rdoMatchContext, rgoFile, rsmNone)},
      {Facts(atReplace), Opts(rdoMatchContext, rgoFileMatch, rsmNone),
       Opts(rdoMatchContext, rgoFileMatch, rsmAlphaInc)},
      {Facts(atSearch), Opts(rdoMatchContext, rgoMatch, rsmNone),
       Opts(rdoMatchContext, rgoMatch, rsmNone)},
  };
  for (const RebuildCase& c : cases) {
    const TResultsOptions o = RebuildOptions(c.Before, c.Facts);
    EXPECT_EQ(o, c.After) << int(c.Before.Display) << " " << int(c.Before.Group);
  }
}

// One accepted setting, then three refused ones: identical matches grouped in sorted order, no
// display at all, and sorted files.
TEST(ResultsOptions, OnlyUnsortedFileGroupsWithTextCanGrowDuringARun) {
  EXPECT_TRUE(CanAppendResults(Opts(rdoMatch, rgoFile, rsmNone)));
  EXPECT_FALSE(CanAppendResults(Opts(rdoMatch, rgoMatch, rsmAlphaInc)));
  EXPECT_FALSE(CanAppendResults(Opts(rdoNone, rgoFile, rsmNone)));
  TResultsOptions sorted = Opts(rdoMatch, rgoFile, rsmNone);
  // Opts leaves SortFiles at its default, so this one assignment is the whole difference from the
  // accepted setting.
  sorted.SortFiles = rsfNewOld;
  EXPECT_FALSE(CanAppendResults(sorted));
}

TEST(ResultsOptions, EveryBoxHasOneCaptionPerValue) {
  // Indexed by the box's enum value, so the order follows TResultsOptionBox; a new box or a new
  // value needs its count changed here.
  const size_t counts[] = {6, 6, 6, 6, 5, 4};
  for (int box = robDisplay; box <= robReplace; ++box)
    EXPECT_EQ(ResultsOptionItems(TResultsOptionBox(box)).size(), counts[box]);
}

}  // namespace
}  // namespace scandroft
