// The full model with a navigator attached: parses started and dropped,
// outline folds, the tree kept across re-parses, and jumps between the
// ranges of a node while edits move them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor_controls/ide/file_navigator_parser.h"
#include "editor_controls/ide/navigator_tree.h"
#include "foundations/editdata/offset_corrector.h"
#include "tests/editor_controls/support/fold_rig.h"
#include "tests/editor_controls/support/toy_navigator.h"
#include "tests/support/pump.h"

namespace scandroft {
namespace {

using test::Folds;
using test::Text;

// A tree that keeps its items as plain values; the user's expanding and
// collapsing raise the events as a real tree does.
class TFakeTree final : public INavigatorTree {
 public:
  struct TItem {
    WideString Text;
    TFileNavigatorDataNode* Data = nullptr;
    TItem* Parent = nullptr;
    std::vector<std::unique_ptr<TItem>> Children;
    bool Expanded = false;
  };

  void ClearItems() override {
    FRoots.clear();
    FSelected = nullptr;
  }
  TNavigatorTreeItem* AddChild(TNavigatorTreeItem* parent, const WideString& text,
                               TFileNavigatorDataNode* data) override {
    auto item = std::make_unique<TItem>();
    item->Text = text;
    item->Data = data;
    item->Parent = Of(parent);
    TItem* added = item.get();
    (parent ? Of(parent)->Children : FRoots).push_back(std::move(item));
    return Handle(added);
  }
  TFileNavigatorDataNode* ItemData(TNavigatorTreeItem* item) const override { return Of(item)->Data; }
  TNavigatorTreeItem* FirstChild(TNavigatorTreeItem* item) const override {
    return Of(item)->Children.empty() ? nullptr : Handle(Of(item)->Children.front().get());
  }
  void ExpandItem(TNavigatorTreeItem* item) override { Of(item)->Expanded = true; }
  void DeleteItem(TNavigatorTreeItem* item) override {
    auto& siblings = Of(item)->Parent ? Of(item)->Parent->Children : FRoots;
    std::erase_if(siblings, [&](const std::unique_ptr<TItem>& i) { return i.get() == Of(item); });
  }
  void BeginUpdate() override { ++Updates; }
  void EndUpdate() override {}
  TNavigatorTreeItem* Selected() const override { return Handle(FSelected); }
  void SetSelected(TNavigatorTreeItem* item) override { FSelected = Of(item); }

  // The user's actions.
  void Expand(TItem* item) {
    if (OnExpanding) OnExpanding(Handle(item));
    item->Expanded = true;
  }
  void Collapse(TItem* item) {
    item->Expanded = false;
    if (OnCollapsed) OnCollapsed(Handle(item));
  }
  void Select(TItem* item) { FSelected = item; }
  // The item shown for a path of texts ("a/call z").
  TItem* Find(const std::string& path) {
    std::vector<std::unique_ptr<TItem>>* level = &FRoots;
    TItem* found = nullptr;
    for (std::size_t from = 0; from <= path.size();) {
      std::size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      found = nullptr;
      for (auto& item : *level)
        if (std::string(item->Text.begin(), item->Text.end()) == name) found = item.get();
      if (!found) return nullptr;
      level = &found->Children;
      from = to + 1;
    }
    return found;
  }
  // "text" per item, "+" when expanded, "*" when selected, children in
  // brackets.
  std::string Dump() const { return Dump(FRoots); }
  int Updates = 0;

 private:
  static TItem* Of(TNavigatorTreeItem* item) { return reinterpret_cast<TItem*>(item); }
  static TNavigatorTreeItem* Handle(TItem* item) { return reinterpret_cast<TNavigatorTreeItem*>(item); }
  std::string Dump(const std::vector<std::unique_ptr<TItem>>& items) const {
    std::string out;
    for (const auto& item : items) {
      out += (out.empty() ? "" : " ") + std::string(item->Text.begin(), item->Text.end());
      if (item->Expanded) out += "+";
      if (item.get() == FSelected) out += "*";
      if (!item->Children.empty()) out += "[" + Dump(item->Children) + "]";
    }
    return out;
  }
  std::vector<std::unique_ptr<TItem>> FRoots;
  TItem* FSelected = nullptr;
};

struct TNavigatorRig : test::TFoldRig {
  std::unique_ptr<TFileNavigatorDefinition> Navigator = test::ToyNavigator();
  TFakeTree Tree;

  TNavigatorRig() {
    View.HasFoldingArea = true;
    Model.ViewResized();
    Model.Undo = nullptr;  // the data is edited directly
  }
  ~TNavigatorRig() {
    Model.SetNavigatorTree(nullptr);
    Model.SetNavigator(nullptr);
  }
  // Serves the main thread until the navigator's parse is over.
  void Await() {
    test::PumpUntil([this] {
      return !Navigator->Thread() || Navigator->Thread()->Finished();
    }, 60000);
    CheckSynchronize(0);
  }
  void Attach(const std::string& text) {
    Load(text);
    Model.SetNavigator(Navigator.get());
    Await();
  }
  // The fold timer runs out.
  void TimerRunsOut() { Host.ManualTimers().Advance(5 * 400); }
  void Insert(std::int64_t at, const std::string& bytes) {
    Data->InsertBytesAt(at, TBytes(bytes.begin(), bytes.end()));
  }
};

std::int64_t At(const std::string& text, const std::string& piece, int nth = 0) {
  std::size_t at = text.find(piece);
  while (nth-- > 0) at = text.find(piece, at + 1);
  return static_cast<std::int64_t>(at);
}

const std::string kUses = "use io;\n\nfunc a {\n  x\n}\nuse io;\nfunc b {\n}\nuse io;\n";

TEST(NavigatorLinkTest, JumpsCycleThroughTheRangesOfTheNodeAtTheCaret) {
  TNavigatorRig rig;
  rig.Attach(kUses);
  ASSERT_NE(rig.Model.NavigatorOutline(), nullptr);
  struct TCase {
    std::int64_t Caret;
    bool Upward;
    std::int64_t Lands;  // -1: the caret stays
  };
  const std::int64_t use0 = 0, use1 = At(kUses, "use io", 1), use2 = At(kUses, "use io", 2);
  const TCase cases[] = {
      {use0 + 3, false, use1}, {use1, false, use2}, {use2 + 6, false, use0},  // the last to the first
      {use0, true, use2},  // the first to the last
      {use1 + 2, true, use0},
      {At(kUses, "x"), false, -1},        // inside a fold whose node has one range
      {8, false, -1},  // outside every range
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Caret) + (c.Upward ? " up" : " down"));
    rig.Model.ClampOffset(c.Caret);
    rig.Model.JumpToItem(c.Upward);
    EXPECT_EQ(rig.Model.GetCaretOffset(), c.Lands < 0 ? c.Caret : c.Lands);
  }
}

TEST(NavigatorLinkTest, EditsBeforeARangeMoveWhereAJumpLands) {
  TNavigatorRig rig;
  rig.Attach(kUses);
  const std::int64_t use1 = At(kUses, "use io", 1), use2 = At(kUses, "use io", 2);
  // Ten single characters typed before the second range.
  for (int i = 0; i < 10; ++i) rig.Insert(use1 - 1, "z");
  rig.Model.ClampOffset(0);
  rig.Model.JumpToItem(false);
  EXPECT_EQ(rig.Model.GetCaretOffset(), use1 + 10);
  // A removal before the first moves the rest back; the caret's own range
  // is found through the correction too.
  rig.Data->DeleteRange(0, 3);
  rig.Model.ClampOffset(use1 + 10 - 3 + 2);
  rig.Model.JumpToItem(false);
  EXPECT_EQ(rig.Model.GetCaretOffset(), use2 + 10 - 3);
  // A fresh outline matches the text again: the corrector empties.
  rig.TimerRunsOut();
  rig.Await();
  EXPECT_EQ(rig.Model.OffsetCorrector()->Count(), 0);
  rig.Model.JumpToItem(true);
  EXPECT_EQ(rig.Model.GetCaretOffset(), use1 + 10 - 3);
}

std::string Functions(int count, int from = 0) {
  std::string text;
  for (int i = from; i < from + count; ++i)
    text += "func f" + std::to_string(i) + " {\n  call g\n  x\n}\n";
  return text;
}

TEST(NavigatorLinkTest, OutlineFoldsReplaceTheExpandedFoldsAndKeepTheCollapsedOnes) {
  TNavigatorRig rig;
  rig.Attach("func a {\n  { x\n  }\n}\nfunc b {\n\n}\n");
  EXPECT_EQ(Text(Folds(rig.Model)), "(0,3 L0)(1,2 L1)(4,6 L0)");
  ASSERT_TRUE(rig.Model.MarginMouseDown(TMouseButton::mbLeft, ssLeft, 6, 4 * 16 + 3));  // b
  rig.Insert(0, "func c {\n}\n");
  rig.TimerRunsOut();
  rig.Await();
  EXPECT_EQ(Text(Folds(rig.Model)), "(0,1 L0)(2,5 L0)(3,4 L1)(6,8+ L0)");
  // Without folding the outline leaves the folds alone (a tree still
  // shows it).
  rig.Model.FoldingEnabled = false;
  rig.Model.SetNavigatorTree(&rig.Tree);
  EXPECT_EQ(rig.Tree.Dump(), "c a b");
  rig.Insert(0, "func d {\n}\n");
  rig.Model.StartNavigatorParse();
  rig.Await();
  EXPECT_EQ(Text(Folds(rig.Model)), "(2,3 L0)(4,7 L0)(5,6 L1)(8,10+ L0)");
  EXPECT_EQ(rig.Tree.Dump(), "d c a b");
  rig.Model.SetNavigatorTree(nullptr);
}

TEST(NavigatorLinkTest, AnEditDuringAParseDropsItAndTheTimerParsesAgain) {
  TNavigatorRig rig;
  rig.Load(Functions(2000));
  rig.Model.SetNavigator(rig.Navigator.get());
  ASSERT_TRUE(IsParserRunning(*rig.Navigator));
  rig.Insert(0, "func new {\n}\n");  // does not wait for the parse
  rig.Await();
  EXPECT_EQ(rig.Model.NavigatorOutline(), nullptr);
  EXPECT_EQ(rig.Model.FirstFold(), nullptr);
  EXPECT_TRUE(rig.Model.FoldTimerActive());
  rig.TimerRunsOut();
  rig.Await();
  ASSERT_NE(rig.Model.NavigatorOutline(), nullptr);
  const std::string first = Text(Folds(rig.Model)).substr(0, 24);
  EXPECT_EQ(first, "(0,1 L0)(2,5 L0)(6,9 L0)");
}

TEST(NavigatorLinkTest, AResultArrivingAfterTheTextChangedIsDropped) {
  TNavigatorRig rig;
  rig.Load("func a {\n}\n");
  rig.Model.SetNavigator(rig.Navigator.get());
  // The finished parse waits for the main thread while the text changes.
  while (!rig.Navigator->Thread()->InSynchronize()) std::this_thread::yield();
  rig.Insert(0, "\n\n");
  rig.Await();
  EXPECT_EQ(rig.Model.NavigatorOutline(), nullptr);
  EXPECT_EQ(rig.Model.FirstFold(), nullptr);
  // The model's own check: an outline of an earlier text is not taken.
  rig.Navigator->Outline = std::make_unique<TFileNavigatorData>();
  rig.Navigator->FoldStarts = {0};
  rig.Navigator->FoldEnds = {5};
  rig.Model.NavigatorParsed(0);
  EXPECT_EQ(rig.Model.NavigatorOutline(), nullptr);
  EXPECT_EQ(rig.Model.FirstFold(), nullptr);
  rig.Navigator->Outline.reset();
}

TEST(NavigatorLinkTest, TheTreeKeepsExpandedNodesAndTheSelectionAcrossReparses) {
  TNavigatorRig rig;
  rig.Model.SetNavigatorTree(&rig.Tree);
  const std::string text = Functions(3) + "func a {\n  call z\n  call b\n}\n" + Functions(3, 3);
  rig.Attach(text);
  EXPECT_EQ(rig.Tree.Dump(),
            "f0[dummy] f1[dummy] f2[dummy] a[dummy] f3[dummy] f4[dummy] f5[dummy]");
  // Expanding first replaces the placeholder; again adds nothing.
  rig.Tree.Expand(rig.Tree.Find("a"));
  rig.Tree.Collapse(rig.Tree.Find("a"));
  rig.Tree.Expand(rig.Tree.Find("a"));
  EXPECT_EQ(rig.Tree.Find("a")->Children.size(), 2u);
  rig.Tree.Expand(rig.Tree.Find("f4"));
  rig.Tree.Collapse(rig.Tree.Find("f4"));
  rig.Tree.Select(rig.Tree.Find("a/call z"));
  // Nine new functions before a, one after it.
  rig.Insert(At(text, "func a"), Functions(9, 10));
  rig.Insert(At(text, "func f3") + static_cast<std::int64_t>(Functions(9, 10).size()),
             Functions(1, 30));
  rig.TimerRunsOut();
  rig.Await();
  std::string expected = "f0[dummy] f1[dummy] f2[dummy]";
  for (int i = 10; i < 19; ++i) expected += " f" + std::to_string(i) + "[dummy]";
  expected += " a+[call b call z*] f30[dummy] f3[dummy] f4[dummy] f5[dummy]";
  EXPECT_EQ(rig.Tree.Dump(), expected);
  EXPECT_EQ(rig.Model.NavigatorSelectedItem(), rig.Tree.ItemData(rig.Tree.Selected()));
  // Detaching the tree empties it; a new tree shows the outline at once.
  TFakeTree other;
  rig.Model.SetNavigatorTree(&other);
  EXPECT_EQ(rig.Tree.Dump(), "");
  EXPECT_FALSE(rig.Tree.OnExpanding);
  EXPECT_EQ(other.Dump(), expected);
  rig.Model.SetNavigatorTree(nullptr);
}

TEST(NavigatorLinkTest, WithoutANavigatorTheTimerResetsAndJumpsChangeNothing) {
  TNavigatorRig rig;
  rig.Model.SetNavigatorTree(&rig.Tree);
  rig.Load(kUses);
  rig.Insert(0, "x");
  rig.TimerRunsOut();
  rig.Model.ClampOffset(1);
  rig.Model.JumpToItem(false);
  EXPECT_EQ(rig.Model.GetCaretOffset(), 1);
  EXPECT_EQ(rig.Model.NavigatorOutline(), nullptr);
  EXPECT_EQ(rig.Tree.Dump(), "");
  EXPECT_EQ(rig.Model.FirstFold(), nullptr);
  // Detaching a navigator resets what it gave.
  rig.Model.SetNavigator(rig.Navigator.get());
  rig.Await();
  EXPECT_NE(rig.Tree.Dump(), "");
  rig.Model.SetNavigator(nullptr);
  EXPECT_EQ(rig.Model.NavigatorOutline(), nullptr);
  EXPECT_EQ(rig.Tree.Dump(), "");
}

}  // namespace
}  // namespace scandroft
