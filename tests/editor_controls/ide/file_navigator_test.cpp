// The outline model: children sorted or unique, ranges in order, the
// innermost range at a position, expanded nodes carried over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_controls/ide/file_navigator.h"

namespace scandroft {
namespace {

// Joins the texts in sibling order, separated by spaces. Each wide character is cut to one char,
// which holds for the ASCII texts used here.
std::string Children(const TFileNavigatorDataNode& node) {
  std::string out;
  for (const TFileNavigatorDataNode* c = node.FirstChild; c; c = c->NextSibling) {
    out += out.empty() ? "" : " ";
    out += std::string(c->Text.begin(), c->Text.end());
  }
  return out;
}

// Lists the ranges by index, so the result shows the order of the outline's whole list and not
// that of one node's chain.
std::string Ranges(const TFileNavigatorData& outline) {
  std::string out;
  for (std::int32_t i = 0; i < outline.RangeCount(); ++i) {
    const TFileNavigatorDataRange* r = outline.GetRange(i);
    out += "(" + std::to_string(r->Start) + "," + std::to_string(r->End) + ")";
  }
  return out;
}

// A null parent stands for the outline itself. With Unique set, a text that is already there adds
// no child, yet the call still returns a node under the outline. If case is ignored the first
// spelling stays: "Main" then "main" leaves "Main".
TEST(FileNavigatorTest, AddingChildren) {
  struct TCase {
    const char* Name;
    bool Unique, Sorted, CaseSensitive;
    std::vector<const char16_t*> Texts;
    const char* Children;
  };
  const TCase cases[] = {
      {"appended", false, false, true, {u"b", u"a", u"b"}, "b a b"},
      {"sorted", false, true, true, {u"c", u"a", u"b", u"a"}, "a a b c"},
      {"sorted and unique", true, true, true, {u"c", u"a", u"b", u"a", u"c"}, "a b c"},
      {"unique, ignoring case", true, false, false, {u"Main", u"main", u"x"}, "Main x"},
      {"unique with case", true, false, true, {u"Main", u"main"}, "Main main"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFileNavigatorData outline;
    for (const char16_t* text : c.Texts) {
      TFileNavigatorDataNode* node = outline.AddChild(nullptr, text, c.Unique, c.Sorted, c.CaseSensitive);
      EXPECT_EQ(node->Parent, &outline);
    }
    EXPECT_EQ(Children(outline), c.Children);
    // Sorted inserts land in front or in the middle, as "a" does after "c"; LastChild must still
    // name the true end of the chain.
    EXPECT_EQ(outline.LastChild->NextSibling, nullptr);
  }
}

// Ranges are ordered by start, and for equal starts the longer one comes first, so an enclosing
// range precedes those inside it. The ranges are added out of order on purpose. Each one is linked
// twice, in the outline's list and in its node's chain, and both must agree after a range is
// moved.
TEST(FileNavigatorTest, RangesStayInOrderAndTheInnermostIsFound) {
  TFileNavigatorData outline;
  TFileNavigatorDataNode* f = outline.AddChild(nullptr, u"f", false, false, true);
  TFileNavigatorDataRange* inner = outline.AddRange(f, true, false, 10, 20);
  outline.AddRange(f, false, false, 10, 50);  // same start: the outer one first
  outline.AddRange(nullptr, true, false, 0, 100);
  TFileNavigatorDataRange* late = outline.AddRange(f, false, true, 30, 40);
  EXPECT_EQ(Ranges(outline), "(0,100)(10,50)(10,20)(30,40)");
  EXPECT_EQ(f->Range, late);  // the main one
  struct TProbe {
    std::int64_t Position;
    std::int32_t Index;
  };
  // Both ends belong to a range: 20 is still in (10,20), while 21 falls back to (10,50). Position
  // 60 is left to the outermost range, and 101 is behind all of them and gives -1.
  for (TProbe p : {TProbe{5, 0}, {10, 2}, {20, 2}, {21, 1}, {35, 3}, {60, 0}, {101, -1}})
    EXPECT_EQ(outline.FindRangeAt(1, p.Position), p.Index) << p.Position;
  // The node's own chain keeps the same order.
  std::string chain;
  for (TFileNavigatorDataRange* r = f->FirstRange; r; r = r->NextInNode)
    chain += std::to_string(r->Start) + "-" + std::to_string(r->End) + " ";
  EXPECT_EQ(chain, "10-50 10-20 30-40 ");
  // Changing the bounds moves the range in both lists: from index 2 to the end here, and behind
  // (30,40) in the chain of f.
  outline.SetRange(inner, 45, 48);
  EXPECT_EQ(Ranges(outline), "(0,100)(10,50)(30,40)(45,48)");
  EXPECT_EQ(inner->PrevInNode, late);
  EXPECT_EQ(inner->NextInNode, nullptr);
  std::vector<std::int64_t> starts, ends;
  outline.FoldRanges(starts, ends);
  // Just the two ranges added with true as the second argument are returned, with their present
  // bounds, so the moved one appears as 45 to 48.
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 45}));
  EXPECT_EQ(ends, (std::vector<std::int64_t>{100, 48}));
}

TEST(FileNavigatorTest, ManyRangesGrowTheList) {
  TFileNavigatorData outline;
  // Added from the highest start down, so each range goes in front of all the earlier ones while
  // the list grows.
  for (int i = 3000; i > 0; --i) outline.AddRange(nullptr, false, false, i, i + 5);
  ASSERT_EQ(outline.RangeCount(), 3000);
  for (std::int32_t i = 1; i < outline.RangeCount(); ++i)
    ASSERT_LT(outline.GetRange(i - 1)->Start, outline.GetRange(i)->Start);
  // Six ranges hold position 2000, those starting at 1995 to 2000. Starts run from 1 without gaps,
  // so the one starting at 2000 has index 1999.
  EXPECT_EQ(outline.FindRangeAt(1, 2000), 1999);  // (2000,2005) starts latest
}

// A re-parse that put `inserted` new siblings in front keeps the expanded
// node and the selection.
TEST(FileNavigatorTest, ExpandedNodesSurviveAReparse) {
  // The loop runs across the limit: 10 is the last count that matches and 11 the first that does
  // not.
  for (int inserted = 0; inserted <= 11; ++inserted) {
    SCOPED_TRACE(inserted);
    TFileNavigatorData before, after;
    for (const char16_t* text : {u"alpha", u"beta", u"gamma"}) before.AddChild(nullptr, text, false, false, true);
    TFileNavigatorDataNode* beta = before.FirstChild->NextSibling;
    TFileNavigatorDataNode* oldChild = before.AddChild(beta, u"inner", false, false, true);
    beta->Expanded = true;
    before.Expanded = true;
    for (int i = 0; i < inserted; ++i) {
      const std::string text = "new" + std::to_string(i);
      after.AddChild(nullptr, WideString(text.begin(), text.end()), false, false, true);
    }
    after.AddChild(nullptr, u"alpha", false, false, true);
    // Written in capitals to show that nodes are matched without regard to case.
    TFileNavigatorDataNode* newBeta = after.AddChild(nullptr, u"BETA", false, false, true);
    TFileNavigatorDataNode* newChild = after.AddChild(newBeta, u"inner", false, false, true);
    TFileNavigatorDataNode* selected = oldChild;
    // The selection is passed by reference and is replaced by its counterpart in the new outline
    // when one is found.
    TransferExpanded(&after, &before, selected);
    EXPECT_TRUE(after.Expanded);
    // Ten siblings ahead are looked at; alpha stands `inserted` ahead.
    const bool matched = inserted <= 10;
    EXPECT_EQ(newBeta->Expanded, matched);
    // Without a match the pointer still leads into the old outline, so it is valid only as long as
    // that one lives.
    EXPECT_EQ(selected, matched ? newChild : oldChild);
  }
}

// The three nodes are a chain of root, child and grandchild, so the call must clear the root
// itself and go down more than one level.
TEST(FileNavigatorTest, ClearingShownReachesEveryNode) {
  TFileNavigatorData outline;
  TFileNavigatorDataNode* a = outline.AddChild(nullptr, u"a", false, false, true);
  TFileNavigatorDataNode* b = outline.AddChild(a, u"b", false, false, true);
  outline.Shown = a->Shown = b->Shown = true;
  ClearShown(&outline);
  EXPECT_FALSE(outline.Shown || a->Shown || b->Shown);
}

}  // namespace
}  // namespace scandroft
