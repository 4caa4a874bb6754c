// Folds against plain references: the visible-line walks against a bitmap
// of hidden lines, ApplyFoldRanges against a plain list of the same rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor_controls/ide/editor_ide.h"
#include "tests/editor_controls/support/fold_rig.h"

namespace scandroft {
namespace {

using test::TEditRig;
using test::TFold;
using test::TFoldRig;
using test::CheckEndOrder;
using test::Folds;
using test::Text;

// ---- The plain references ----

// Hidden lines: those after the header's first line up to the fold's last
// paragraph, for every collapsed fold.
std::vector<bool> HiddenBitmap(TVXEditorIDE& model) {
  // One flag per line, indexed 0 to LastLine. Because it is computed from the model's folds and
  // line tables without the visible-line walks, it can serve as a check on them.
  std::vector<bool> hidden(static_cast<std::size_t>(model.LastLine() + 1), false);
  // Gives the line a paragraph starts on. The final paragraph record marks the end of the text, so
  // its offset falls on the last line; adding 1 yields the line past it. A fold reaching the last
  // paragraph then hides through the last line, and paragraph numbers beyond the records are
  // clamped to the same result.
  auto firstLine = [&](std::int32_t paragraph) {
    paragraph = std::min(paragraph, model.ParagraphRecCount() - 1);
    return model.LineFromOffset(model.Paragraphs()[paragraph].Start) +
           (paragraph == model.ParagraphRecCount() - 1 ? 1 : 0);
  };
  for (const TFold& f : Folds(model)) {
    if (!f.Collapsed) continue;
    for (std::int32_t line = firstLine(f.First) + 1; line < firstLine(f.Last + 1); ++line)
      if (line <= model.LastLine()) hidden[static_cast<std::size_t>(line)] = true;
  }
  return hidden;
}

// Signed count of visible lines that leaves out the starting line and includes the target. With 3
// to 5 hidden, 0 to 9 counts 1, 2, 6, 7, 8, 9 and gives 6, while 9 to 0 counts 0, 1, 2, 6, 7, 8
// and gives -6. Equal ends give 0 through the second loop, which then has no steps.
std::int32_t NaiveCount(const std::vector<bool>& hidden, std::int32_t from, std::int32_t to) {
  std::int32_t n = 0;
  if (to > from)
    for (std::int32_t l = from + 1; l <= to; ++l) n += !hidden[static_cast<std::size_t>(l)];
  else
    for (std::int32_t l = to; l <= from - 1; ++l) n -= !hidden[static_cast<std::size_t>(l)];
  return n;
}

// Moves by count visible lines. A limit of 0 or more is what a forward move returns when it
// reaches or passes the last line; -1 means there is none. Backward moves and a count of 0 ignore
// the limit.
std::int32_t NaiveMove(const std::vector<bool>& hidden, std::int32_t line, std::int32_t count,
                       std::int32_t limit) {
  const auto last = static_cast<std::int32_t>(hidden.size()) - 1;
  auto visible = [&](std::int32_t l) { return !hidden[static_cast<std::size_t>(l)]; };
  if (count == 0) {
    if (visible(line)) return line;
    for (std::int32_t l = line + 1; l <= last; ++l)
      if (visible(l)) return l;
    for (std::int32_t l = line - 1;; --l)
      if (visible(l)) return l;
  }
  if (count > 0) {
    if (line >= last) return limit >= 0 ? limit : line;
    std::int32_t counted = 0, lastCounted = line;
    // Hidden lines are passed without being counted. With 3 to 5 hidden, two steps from 1 count 2
    // and then 6. If the lines run out first, the result is the limit, or the last visible line
    // met when there is no limit.
    for (std::int32_t l = line + 1; l <= last; ++l) {
      if (!visible(l)) continue;
      lastCounted = l;
      if (++counted == count) return l == last && limit >= 0 ? limit : l;
    }
    return limit >= 0 ? limit : lastCounted;
  }
  if (line <= 0) return 0;
  // The count is negative here, so it is compared negated. Running out of lines stops at 0.
  std::int32_t counted = 0;
  for (std::int32_t l = line - 1; l >= 0; --l)
    if (visible(l) && ++counted == -count) return l;
  return 0;
}

// ApplyFoldRanges by its rules over a plain list in header order.
void NaiveApply(std::vector<TFold>& folds, const std::vector<std::int64_t>& firsts,
                const std::vector<std::int64_t>& lasts, bool collapsed) {
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    auto first = static_cast<std::int32_t>(firsts[i]);
    auto last = static_cast<std::int32_t>(lasts[i]);
    // This check must come before the trimming below: a range that adds no fold must not shorten
    // the folds ending on its header either.
    if (last <= first) continue;
    // A header can't also be the last paragraph of an earlier fold, so that fold gives up one
    // paragraph: (3,8) becomes (3,7) when 8 turns into a header.
    for (TFold& f : folds)
      if (f.First < first && f.Last == first) --f.Last;
    auto it = std::find_if(folds.begin(), folds.end(), [&](const TFold& f) { return f.First == first; });
    // There is one fold per header. An identical range leaves the fold as it is, even when
    // collapsed is asked for. A different end replaces the old one, and the state can change from
    // expanded to collapsed but not back.
    if (it != folds.end()) {
      if (it->Last == last) continue;
      it->Last = last;
      it->Collapsed = it->Collapsed || collapsed;
      continue;
    }
    // The level -1 is a placeholder until the pass below assigns levels. Headers are unique in the
    // list, so sorting by First leaves no ties.
    folds.push_back({first, last, collapsed, -1});
    std::sort(folds.begin(), folds.end(), [](const TFold& a, const TFold& b) { return a.First < b.First; });
  }
  // A stack of the ends of open folds gives the levels. For (2,29), (10,12), (30,40) it holds 29,
  // then 29 and 12, and 30 pops both, so the levels are 0, 1, 0. Just the top is examined, so with
  // crossing folds an ended fold below a longer one still counts towards the depth.
  std::vector<std::int32_t> ends;
  std::vector<TFold> kept;
  for (TFold f : folds) {
    while (!ends.empty() && ends.back() < f.First) ends.pop_back();
    // A fold beyond the depth limit is dropped without being pushed, so it doesn't add to the
    // depth of the folds after it.
    if (ends.size() >= TVXEditorIDE::kMaxFoldDepth) continue;
    ends.push_back(f.Last);
    f.Level = static_cast<std::int32_t>(ends.size()) - 1;
    kept.push_back(f);
  }
  folds = kept;
}

// ---- Random comparisons ----

TEST(FoldingTest, VisibleLineWalksEqualABitmapOfHiddenLines) {
  // A fixed seed keeps the generated numbers the same from run to run, and the trace names the
  // round that failed.
  std::mt19937 random(11);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    TFoldRig rig;
    // Odd rounds wrap, so that a paragraph can take several lines and line numbers no longer equal
    // paragraph numbers.
    if (round % 2) rig.Model.SetWordWrap(6, 0);
    std::string text;
    const int paragraphs = 3 + below(40);
    for (int p = 0; p < paragraphs; ++p) {
      const int length = below(4) == 0 ? 0 : below(20);
      for (int i = 0; i < length; ++i) text += below(4) == 0 ? ' ' : static_cast<char>('a' + below(26));
      if (p + 1 < paragraphs) text += '\n';
    }
    rig.Load(text);
    std::vector<std::int64_t> firsts, lasts;
    for (int n = below(8); n > 0; --n) {
      const int first = below(paragraphs);
      firsts.push_back(first);
      // The end may be as high as the paragraph count, one past the last paragraph's index, which
      // exercises folds reaching the end of the text.
      lasts.push_back(first + 1 + below(std::max(1, paragraphs - first)));
    }
    // Sorting the headers alone pairs them with other ends: (9,12) and (2,4) become (2,12) and
    // (9,4). That yields crossing ranges and ranges ending before their header. The bitmap is
    // built from the folds the model kept, so it doesn't depend on which were accepted.
    std::sort(firsts.begin(), firsts.end());
    rig.Apply(firsts, lasts, false);
    // Collapsed is written directly on the folds, so FoldsChanged has to follow before any walk is
    // asked. Nothing later in the round alters the folds, which lets one bitmap serve all the
    // queries.
    for (TFoldingPoint* f = rig.Model.FirstFold(); f; f = f->NextByStart)
      f->Collapsed = below(2) == 0;
    rig.Model.FoldsChanged();
    const std::vector<bool> hidden = HiddenBitmap(rig.Model);
    const std::int32_t last = rig.Model.LastLine();
    SCOPED_TRACE(Text(Folds(rig.Model)));
    // Lines in random order, the walks' index of hidden lines sometimes
    // dropped, so that queries meet it built to any extent.
    std::vector<std::int32_t> lines(static_cast<std::size_t>(last + 1));
    for (std::int32_t a = 0; a <= last; ++a) lines[static_cast<std::size_t>(a)] = a;
    std::shuffle(lines.begin(), lines.end(), random);
    for (std::int32_t a : lines) {
      auto mayDrop = [&] {
        if (below(3) == 0) rig.Model.FoldsChanged();
      };
      for (std::int32_t count = -12; count <= 12; ++count)
        for (std::int32_t limit : {-1, last}) {
          mayDrop();
          ASSERT_EQ(rig.Model.MoveVisibleLine(a, count, limit), NaiveMove(hidden, a, count, limit))
              << "line " << a << " count " << count << " limit " << limit;
        }
      mayDrop();
      ASSERT_EQ(rig.Model.LineHidden(a), hidden[static_cast<std::size_t>(a)]) << a;
      for (std::int32_t b = 0; b <= last; ++b) {
        mayDrop();
        ASSERT_EQ(rig.Model.CountVisibleLines(a, b), NaiveCount(hidden, a, b)) << a << ".." << b;
      }
    }
  }
}

TEST(FoldingTest, ApplyFoldRangesEqualsAPlainList) {
  std::mt19937 random(5);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    TFoldRig rig;
    rig.LoadLines(60);
    std::vector<TFold> naive;
    for (int call = 1 + below(4); call > 0; --call) {
      std::vector<std::int64_t> firsts, lasts;
      for (int n = below(10); n > 0; --n) {
        const int first = below(50);
        firsts.push_back(first);
        // The end lies between first - 1 and first + 10, so ranges that add nothing occur as well.
        // The highest header is 49, which keeps the ends within the 60 lines.
        lasts.push_back(first + below(12) - 1);
      }
      // The fold sources deliver ranges by header.
      std::vector<std::size_t> order(firsts.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      // For equal headers the longer range goes first, so the shorter one decides the end: (4,9)
      // and then (4,6) leave a fold ending at 6. Sorting indices keeps each end with its header.
      std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return firsts[x] < firsts[y] || (firsts[x] == firsts[y] && lasts[x] > lasts[y]);
      });
      std::vector<std::int64_t> f2, l2;
      for (std::size_t i : order) {
        f2.push_back(firsts[i]);
        l2.push_back(lasts[i]);
      }
      const bool collapsed = below(2) == 0;
      rig.Apply(f2, l2, collapsed);
      // The plain list carries over from call to call like the model's folds, so later calls meet
      // existing headers, trimmed ends and collapsed folds.
      NaiveApply(naive, f2, l2, collapsed);
      ASSERT_EQ(Text(Folds(rig.Model)), Text(naive));
      ASSERT_EQ(CheckEndOrder(rig.Model), "");
    }
  }
}

// ---- The cases of the rules ----

TEST(FoldingTest, CountsAndStepsOfOneCollapsedFold) {
  TFoldRig rig;
  rig.LoadLines(10);
  EXPECT_EQ(rig.Model.CountVisibleLines(3, 10), 7);  // no folds: the plain difference
  rig.Apply({2}, {5}, true);
  EXPECT_EQ(rig.Model.CountVisibleLines(0, 9), 6);
  EXPECT_EQ(rig.Model.MoveVisibleLine(1, 2, -1), 6);
  EXPECT_EQ(rig.Model.MoveVisibleLine(6, -1, -1), 2);
  EXPECT_EQ(rig.Model.MoveVisibleLine(4, 0, -1), 6);
  rig.Model.ClearFolds();
  rig.Apply({7}, {9}, true);
  EXPECT_EQ(rig.Model.MoveVisibleLine(8, 0, -1), 7);  // no line follows the fold
}

TEST(FoldingTest, ApplyingRanges) {
  struct TCase {
    const char* Name;
    std::vector<std::vector<std::int64_t>> Calls;  // firsts, lasts, collapsed (0/1) per call
    const char* Expected;
  };
  // In the expected text "+" marks a collapsed fold and the number after L is its level. In the
  // last case the second call's header 30 trims (2,30) to (2,29), which ends the nesting before
  // 30, so the new fold is at level 0.
  const TCase cases[] = {
      {"a fold never ends on a later header", {{3}, {8}, {0}, {8}, {12}, {0}}, "(3,7 L0)(8,12 L0)"},
      {"the same range again, collapsed", {{3}, {8}, {0}, {3}, {8}, {1}}, "(3,8 L0)"},
      {"the same header, another end, collapsed", {{3}, {8}, {0}, {3}, {6}, {1}}, "(3,6+ L0)"},
      {"an existing fold is never expanded", {{3}, {8}, {1}, {3}, {9}, {0}}, "(3,9+ L0)"},
      {"last at first adds nothing", {{3}, {3}, {0}}, ""},
      {"nested", {{1, 2, 4}, {9, 5, 5}, {0}}, "(1,9 L0)(2,5 L1)(4,5 L2)"},
      {"a header met later trims every fold ending on it", {{2, 10}, {30, 12}, {0}, {30}, {40}, {1}},
       "(2,29 L0)(10,12 L1)(30,40+ L0)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFoldRig rig;
    rig.LoadLines(20);
    for (std::size_t i = 0; i + 2 < c.Calls.size(); i += 3)
      rig.Apply(c.Calls[i], c.Calls[i + 1], c.Calls[i + 2][0] != 0);
    EXPECT_EQ(Text(Folds(rig.Model)), c.Expected);
  }
}

TEST(FoldingTest, SixtyFiveNestedRangesKeepSixtyFourLevels) {
  TFoldRig rig;
  rig.LoadLines(200);
  std::vector<std::int64_t> firsts, lasts;
  // Range i is (i, 199 - i), each inside the one before. The 65th, (64,135), meets 64 open folds
  // and is dropped.
  for (int i = 0; i < 65; ++i) {
    firsts.push_back(i);
    lasts.push_back(199 - i);
  }
  rig.Apply(firsts, lasts, false);
  std::vector<TFold> folds = Folds(rig.Model);
  ASSERT_EQ(folds.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(folds[static_cast<std::size_t>(i)].Level, i);
  EXPECT_EQ(folds.back().First, 63);  // the innermost went
}

TEST(FoldingTest, RemovingTheExpandedFoldsKeepsTheCollapsedOne) {
  TFoldRig rig;
  rig.LoadLines(20);
  rig.Apply({1, 5, 9}, {3, 7, 12}, false);
  rig.Apply({5}, {7}, true);  // identical: stays expanded
  // Applying the identical range left (5,7) expanded, so the state is set on the fold itself, the
  // second in header order.
  rig.Model.FirstFold()->NextByStart->Collapsed = true;  // the user collapsed it
  rig.Model.FoldsChanged();
  rig.Model.RemoveFolds(false);
  EXPECT_EQ(Text(Folds(rig.Model)), "(5,7+ L0)");
  EXPECT_EQ(CheckEndOrder(rig.Model), "");
}

TEST(FoldingTest, ByteRangesBecomeParagraphs) {
  TFoldRig rig;
  rig.Load("aa\nbb\ncc\ndd\nee");
  // From "bb" up to the line break before "dd"; a range ending where a
  // paragraph starts ends with the one before.
  rig.Model.SetFoldRanges({3, 6}, {9, 6}, true);
  // The second range, 6 to 6, is empty: its header is paragraph 2 and its end paragraph 1. It adds
  // no fold and must not trim (1,2), although that one ends on paragraph 2.
  EXPECT_EQ(Text(Folds(rig.Model)), "(1,2+ L0)");
}

// Ranges in text order are looked up walking on, others by a search: both
// give what a lookup per offset gives, including ranges far apart, out of
// order, at the very start and at the end.
TEST(FoldingTest, ByteRangesInAnyOrderBecomeTheParagraphsOfTheirOffsets) {
  TFoldRig rig;
  rig.LoadLines(400);
  const std::int64_t size = rig.Model.Paragraphs()[rig.Model.ParagraphRecCount() - 1].Start;
  auto start = [&](int paragraph) { return rig.Model.Paragraphs()[paragraph].Start; };
  const std::vector<std::int64_t> starts = {0, start(3), start(3) + 1, start(10), start(300),
                                            start(5), start(350) + 1, start(390), start(398)};
  const std::vector<std::int64_t> stops = {start(2), start(6), start(8) + 1, start(290),
                                           start(302), start(9), start(360), start(392), size};
  rig.Model.SetFoldRanges(starts, stops, false);
  TFoldRig expected;
  expected.LoadLines(400);
  std::vector<std::int64_t> firsts, lasts;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    firsts.push_back(expected.Model.ParagraphFromOffset(starts[i]));
    // Stops are exclusive, so the byte before each one decides the last paragraph: start(6) gives
    // 5, while start(8) + 1 gives 8. Both rigs hold the same text, so offsets taken from one are
    // valid in the other.
    lasts.push_back(expected.Model.ParagraphFromOffset(stops[i] - 1));
  }
  expected.Apply(firsts, lasts, false);
  EXPECT_EQ(Text(Folds(rig.Model)), Text(Folds(expected.Model)));
  EXPECT_EQ(Folds(rig.Model).size(), 8u);  // the two starting in paragraph 3 make one
  EXPECT_EQ(CheckEndOrder(rig.Model), "");
}

// The rows painted: "y:text" for each line drawn.
std::string Rows(const std::string& log) {
  std::string rows;
  std::size_t at = 0;
  while ((at = log.find("text 0,", at)) != std::string::npos) {
    // Skips the seven characters of "text 0,", so this is where the y coordinate begins. Text
    // drawn at another x is left out of the rows.
    const std::size_t comma = at + 7;
    const std::size_t quote = log.find('"', comma);
    rows += log.substr(comma, log.find(' ', comma) - comma) + ":" +
            log.substr(quote + 1, log.find('"', quote + 1) - quote - 1) + " ";
    at = quote;
  }
  return rows;
}

TEST(FoldingTest, PaintingSkipsHiddenLinesUnlessAPrintoutAsksForThem) {
  TFoldRig rig;
  rig.LoadLines(10);
  rig.Apply({2}, {5}, true);
  rig.Canvas.Clear();
  rig.Model.InvalidateCaretLine(rig.View.PageRect);
  EXPECT_EQ(Rows(rig.Canvas.Log()), "0:0 16:1 32:2 48:6 64:7 80:8 96:9 ");
  rig.Canvas.Clear();
  rig.Model.PaintFrom(2, 5, false);
  EXPECT_EQ(Rows(rig.Canvas.Log()), "0:2 16:3 32:4 48:5 ");
  EXPECT_FALSE(rig.Model.FoldMappingOff);
  EXPECT_EQ(rig.Model.CountVisibleLines(0, 9), 6);
}

// ---- Edits ----

TEST(FoldingTest, EditsMoveGrowShrinkOrRemoveAFold) {
  struct TCase {
    const char* Name;
    std::function<void(TEditRig&)> Edit;
    const char* Expected;
  };
  // The fold is (5,9) in each case. It goes when the break before its header or before its last
  // paragraph is removed; other joins inside it move the end up by one. A break at the start of 5
  // moves the whole fold, whereas one inside 9 leaves the second half outside it.
  const TCase cases[] = {
      {"join 6 and 7", [](TEditRig& r) { r.Remove(r.End(6), r.Start(7)); }, "(5,8+ L0)"},
      {"join 7 and 8", [](TEditRig& r) { r.Remove(r.End(7), r.Start(8)); }, "(5,8+ L0)"},
      {"join 8 and 9", [](TEditRig& r) { r.Remove(r.End(8), r.Start(9)); }, ""},
      {"join 9 and 10", [](TEditRig& r) { r.Remove(r.End(9), r.Start(10)); }, "(5,9+ L0)"},
      {"join 4 and 5", [](TEditRig& r) { r.Remove(r.End(4), r.Start(5)); }, ""},
      {"remove the breaks ending 3 and 4", [](TEditRig& r) { r.Remove(r.End(3), r.Start(5)); }, ""},
      {"a break at the header's start", [](TEditRig& r) { r.Insert(r.Start(5), "\n"); }, "(6,10+ L0)"},
      {"a break inside the paragraph before", [](TEditRig& r) { r.Insert(r.Start(4) + 1, "\n"); },
       "(6,10+ L0)"},
      {"a break inside the header", [](TEditRig& r) { r.Insert(r.Start(5) + 1, "\n"); }, "(5,10+ L0)"},
      {"a break inside the last paragraph", [](TEditRig& r) { r.Insert(r.Start(9) + 1, "\n"); },
       "(5,9+ L0)"},
      {"text without breaks", [](TEditRig& r) { r.Insert(r.Start(6), "xyz"); }, "(5,9+ L0)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditRig rig;
    rig.Apply({5}, {9}, true);
    c.Edit(rig);
    EXPECT_EQ(Text(Folds(rig.Model)), c.Expected);
    EXPECT_EQ(CheckEndOrder(rig.Model), "");
  }
}

// The rules of the edits over a plain list: p is the first paragraph
// starting at or after the edit.
void NaiveEdit(std::vector<TFold>& folds, std::int32_t p, std::int32_t removed, std::int32_t added) {
  std::vector<TFold> kept;
  for (TFold f : folds) {
    if (removed > 0) {
      // For a header before the edit, the end moves up if its paragraph lies beyond the removed
      // ones, and the fold goes if its last paragraph is among them. For (5,9), joining 6 and 7
      // has p = 7 and gives (5,8); joining 8 and 9 has p = 9 and removes the fold. A survivor's
      // end stays at p or later, so it can't shrink to its header.
      if (f.First < p) {
        if (f.Last >= p + removed)
          f.Last -= removed;
        else if (f.Last >= p)
          continue;
      } else if (f.First < p + removed) {
        continue;
      } else {
        f.First -= removed;
        f.Last -= removed;
      }
    }
    // New paragraphs come in at p. A fold around that place grows, one starting at or after it
    // moves as a whole, and one ending before it stays.
    if (added > 0 && f.Last >= p) {
      f.Last += added;
      if (f.First >= p) f.First += added;
    }
    kept.push_back(f);
  }
  folds.clear();
  // Levels are computed anew because a removed outer fold lifts those inside it. Edits keep the
  // header order, so no sort is needed.
  std::vector<std::int32_t> ends;
  for (TFold f : kept) {
    while (!ends.empty() && ends.back() < f.First) ends.pop_back();
    ends.push_back(f.Last);
    f.Level = static_cast<std::int32_t>(ends.size()) - 1;
    folds.push_back(f);
  }
}

TEST(FoldingTest, RandomEditsMoveFoldsAsAPlainList) {
  std::mt19937 random(3);
  auto below = [&](std::int64_t n) {
    return n <= 0 ? 0 : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n));
  };
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    TEditRig rig;
    std::vector<std::int64_t> firsts, lasts;
    for (int n = 1 + static_cast<int>(below(6)); n > 0; --n) {
      firsts.push_back(below(11));
      lasts.push_back(firsts.back() + 1 + below(5));
    }
    std::sort(firsts.begin(), firsts.end());
    rig.Apply(firsts, lasts, true);
    // Starts from the folds the model accepted, so the comparison covers the edits alone.
    std::vector<TFold> naive = Folds(rig.Model);
    for (int step = 0; step < 12 && rig.Data->Size > 0; ++step) {
      AnsiString text;
      rig.Data->GetAllBytes(dfBytes, text);
      const std::int64_t at = below(rig.Data->Size + 1);
      auto paragraphAtOrAfter = [&](std::int64_t offset) {
        // Counts the breaks before the offset and adds 1 unless the offset is at a paragraph's
        // start. In "a\nb", offset 0 gives 0, while offsets 1 and 2 both give 1. The text is the
        // copy taken before the edit, as NaiveEdit expects old paragraph numbers.
        auto breaks = static_cast<std::int32_t>(std::count(text.begin(), text.begin() + offset, '\n'));
        return breaks + (offset > 0 && text[static_cast<std::size_t>(offset - 1)] != '\n' ? 1 : 0);
      };
      const std::int32_t p = paragraphAtOrAfter(at);
      if (below(2) == 0) {
        const std::string bytes = below(2) == 0 ? "\n" : below(2) == 0 ? "a\nb\n" : "q";
        rig.Insert(at, bytes);
        NaiveEdit(naive, p, 0, static_cast<std::int32_t>(std::count(bytes.begin(), bytes.end(), '\n')));
      } else {
        // Removes up to six bytes, cut off at the end of the data. When at equals the size, the
        // deletion is empty and the folds must stay as they are.
        const std::int64_t to = std::min<std::int64_t>(rig.Data->Size, at + 1 + below(6));
        if (to >= rig.Data->Size && at == 0) continue;  // emptying resets the model
        const auto removed = static_cast<std::int32_t>(std::count(text.begin() + at, text.begin() + to, '\n'));
        rig.Remove(at, to);
        NaiveEdit(naive, p, removed, 0);
      }
      ASSERT_EQ(Text(Folds(rig.Model)), Text(naive)) << "step " << step << " at " << at;
      ASSERT_EQ(CheckEndOrder(rig.Model), "");
    }
  }
}

}  // namespace
}  // namespace scandroft
