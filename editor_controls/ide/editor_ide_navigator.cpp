// The full model's file navigator: starting its parse, taking the finished
// outline (folds, tree, expanded nodes), and jumping between the ranges of
// an outline node while edits move them.
#include <algorithm>

#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/ide/file_navigator_parser.h"
#include "editor_controls/ide/navigator_tree.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_model/update_scope.h"
#include "foundations/editdata/offset_corrector.h"

namespace scandroft {

void TVXEditorIDE::SetNavigator(TFileNavigatorDefinition* navigator) {
  if (navigator == FNavigator) return;
  // The reset has to run while FNavigator still points to the old definition, as it stops that
  // one's parser.
  ResetNavigator();
  FNavigator = navigator;
  StartNavigatorParse();
}

// The parser stops first, then the tree is emptied before the outline is freed, because the tree's
// items carry pointers to outline nodes.
void TVXEditorIDE::ResetNavigator() {
  if (!FNavigator) return;
  StopParser(*FNavigator);
  if (FNavigatorTree) FNavigatorTree->ClearItems();
  FNavigatorSelectedItem = nullptr;
  FNavigatorOutline.reset();
  if (TSyntaxDataStatic* runs = FNavigator->ColorRuns.get()) {
    runs->Invalidate();
    runs->AddRun(0, 0);
  }
}

void TVXEditorIDE::StartNavigatorParse() {
  if (FNavigatorParsePending || !FNavigator || !Data() || Data()->Size == 0 ||
      Data()->Size >= kNavigatorSizeLimit)
    return;
  // Without a tree, a parse is worth starting only if the folds come from it, that is, with
  // folding on and not by indentation.
  if (!FNavigatorTree && (!FoldingEnabled || FoldByIndentation)) return;
  if (!ViewShowsThis()) {
    FNavigatorParsePending = true;
    return;
  }
  if (IsParserRunning(*FNavigator)) return;
  // The generation is captured by value at the start; NavigatorParsed compares it with the current
  // one and drops an outline of older text.
  StartParser(*FNavigator, *Data(), [this, generation = FEditGeneration] {
    NavigatorParsed(generation);
  });
}

void TVXEditorIDE::NavigatorParsed(std::uint64_t generation) {
  if (!FNavigator || !FNavigator->Outline || generation != FEditGeneration) return;
  if (FNavigatorTree) {
    // The selected node must be read before ClearItems, after which the tree can't tell it any
    // more.
    TNavigatorTreeItem* selected = FNavigatorTree->Selected();
    FNavigatorSelectedItem = selected ? FNavigatorTree->ItemData(selected) : nullptr;
    FNavigatorTree->ClearItems();
  }
  std::unique_ptr<TFileNavigatorData> outline = std::move(FNavigator->Outline);
  TFileNavigatorDataNode* selected = nullptr;
  if (FNavigatorOutline) {
    selected = FNavigatorSelectedItem;
    TransferExpanded(outline.get(), FNavigatorOutline.get(), selected);
    // A node of the old outline that found no counterpart goes with it.
    if (selected == FNavigatorSelectedItem) selected = nullptr;
  }
  FNavigatorSelectedItem = selected;
  // This frees the old outline, so no pointer into it may be left by now: the tree is empty and
  // the selection is replaced or null.
  FNavigatorOutline = std::move(outline);
  if (FNavigatorTree) FillNavigatorTree();
  if (FoldingEnabled && !FoldByIndentation) {
    TCriticalSectionGuard guard(FoldLock());
    RemoveFolds(false);
    if (!FNavigator->FoldStarts.empty())
      SetFoldRanges(FNavigator->FoldStarts, FNavigator->FoldEnds, false);
  }
  // The new outline was made from the text as it stands, so earlier shifts must not be applied to
  // it again.
  if (FOffsetCorrector)
    FOffsetCorrector->Clear();
  else
    FOffsetCorrector = std::make_unique<TOffsetCorrector>();
  if (FNavigator->ColorRuns) InvalidatePageFromAnyThread();
}

// ---- The tree ----

void TVXEditorIDE::SetNavigatorTree(INavigatorTree* tree) {
  if (tree == FNavigatorTree) return;
  if (INavigatorTree* old = FNavigatorTree) {
    TNavigatorTreeItem* selected = old->Selected();
    FNavigatorSelectedItem = selected ? old->ItemData(selected) : nullptr;
    old->ClearItems();
    old->OnExpanding = nullptr;
    old->OnCollapsed = nullptr;
    // Shown means that a node's children are already in the tree. That held for the old tree, and
    // a new one has to be filled from the start.
    if (FNavigatorOutline) ClearShown(FNavigatorOutline.get());
  }
  FNavigatorTree = tree;
  if (!tree) return;
  tree->OnExpanding = [this](TNavigatorTreeItem* item) { NavigatorExpanding(item); };
  tree->OnCollapsed = [this](TNavigatorTreeItem* item) { NavigatorCollapsed(item); };
  if (FNavigatorOutline) {
    FillNavigatorTree();
  } else if (FNavigator && !IsParserRunning(*FNavigator) && Data() && Data()->Size > 0 &&
             Data()->Size < kNavigatorSizeLimit) {
    // The outline may be missing because StartNavigatorParse skips the parse while there is no
    // tree to fill and no fold to take from it.
    StartParser(*FNavigator, *Data(), [this, generation = FEditGeneration] {
      NavigatorParsed(generation);
    });
  }
}

namespace {

// Marks the tree's filling by the model, which raises no expanding event
// of its own.
class TTreeFilling {
 public:
  // While the flag is up NavigatorExpanding returns at once, so ExpandItem in AddNavigatorNodes
  // can't add the same children twice. The destructor ends both states on every way out.
  TTreeFilling(INavigatorTree& tree, bool& filling) : FTree(tree), FFilling(filling) {
    FTree.BeginUpdate();
    FFilling = true;
  }
  ~TTreeFilling() {
    FFilling = false;
    FTree.EndUpdate();
  }
  TTreeFilling(const TTreeFilling&) = delete;
  TTreeFilling& operator=(const TTreeFilling&) = delete;

 private:
  INavigatorTree& FTree;
  bool& FFilling;
};

}  // namespace

void TVXEditorIDE::FillNavigatorTree() {
  if (!FNavigatorTree || !FNavigatorOutline || !FNavigatorOutline->FirstChild) return;
  {
    TTreeFilling filling(*FNavigatorTree, FFillingTree);
    AddNavigatorNodes(FNavigatorOutline->FirstChild, nullptr);
  }
  // Selected after the filling scope has closed. The item is null if the remembered node wasn't
  // added, for instance because it lies in a collapsed branch.
  FNavigatorTree->SetSelected(FNavigatorNodeToSelect);
  FNavigatorNodeToSelect = nullptr;
}

void TVXEditorIDE::AddNavigatorNodes(TFileNavigatorDataNode* node, TNavigatorTreeItem* parent) {
  for (; node; node = node->NextSibling) {
    TNavigatorTreeItem* item = FNavigatorTree->AddChild(parent, node->Text, node);
    if (node->Expanded) {
      // The recursion follows expanded nodes only, so collapsed branches cost one placeholder each
      // however large they are. Shown is set so that a later expansion doesn't add these children
      // again.
      AddNavigatorNodes(node->FirstChild, item);
      node->Shown = true;
      FNavigatorTree->ExpandItem(item);
    } else if (node->FirstChild) {
      // Children are added when the node is first expanded.
      FNavigatorTree->AddChild(item, u"dummy", nullptr);
    }
    if (node == FNavigatorSelectedItem) FNavigatorNodeToSelect = item;
  }
}

void TVXEditorIDE::NavigatorExpanding(TNavigatorTreeItem* item) {
  if (FFillingTree || !FNavigatorTree) return;
  TFileNavigatorDataNode* node = FNavigatorTree->ItemData(item);
  if (!node) return;
  // Expanded is recorded even if the children are present already, because TransferExpanded
  // carries the state over to the next outline.
  node->Expanded = true;
  if (node->Shown) return;
  node->Shown = true;
  TTreeFilling filling(*FNavigatorTree, FFillingTree);
  // The placeholder is the item's first child only until the real children are added, so it has to
  // go before them.
  if (TNavigatorTreeItem* placeholder = FNavigatorTree->FirstChild(item))
    FNavigatorTree->DeleteItem(placeholder);
  AddNavigatorNodes(node->FirstChild, item);
}

void TVXEditorIDE::NavigatorCollapsed(TNavigatorTreeItem* item) {
  if (!FNavigatorTree) return;
  // Shown stays set: the children remain in the tree, and the next expansion uses them again.
  if (TFileNavigatorDataNode* node = FNavigatorTree->ItemData(item)) node->Expanded = false;
}

// ---- Jumps ----

void TVXEditorIDE::JumpToItem(bool upward) {
  if (!FNavigator) {
    TVXEditorSyntax::JumpToItem(upward);
    return;
  }
  if (!FNavigatorOutline || !FOffsetCorrector || !Data()) return;
  const TFileNavigatorData& outline = *FNavigatorOutline;
  // Outline offsets belong to the text as it was parsed. After 20 characters are inserted at 40, a
  // range parsed at 100 lies at 120, so the caret is mapped back for the search and the target
  // forward for the jump.
  const std::int64_t position = FOffsetCorrector->Uncorrect(GetCaretOffset());
  std::int32_t index = outline.FindRangeAt(1, position);
  if (index < 0) return;
  // The first range from there on (still starting at or before the caret)
  // whose node has more than one.
  const TFileNavigatorDataRange* range = nullptr;
  for (; index < outline.RangeCount(); ++index) {
    const TFileNavigatorDataRange* r = outline.GetRange(index);
    if (r->Start > position) return;
    // A range that is alone in its node offers nowhere to jump, so the search goes on to the next
    // one. The node is checked too, because the downward jump reads its first range.
    if (r->Node && (r->NextInNode || r->PrevInNode)) {
      range = r;
      break;
    }
  }
  if (!range) return;
  const TFileNavigatorDataRange* target;
  if (!upward) {
    // Jumps go round in a circle: with ranges A, B and C in a node, down from C leads to A, and up
    // from A leads to C.
    target = range->NextInNode ? range->NextInNode : range->Node->FirstRange;
  } else {
    target = range->PrevInNode;
    if (!target)
      for (target = range; target->NextInNode;) target = target->NextInNode;
  }
  TUpdateScope update(*this);
  ClampOffset(FOffsetCorrector->Correct(target->Start));
  ScrollToCaretCentered(true);
}

// Every change of the text, inside a command or not, moves the outline's
// offsets and makes a parse under way stale.
void TVXEditorIDE::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t offset) {
  ++FEditGeneration;
  // The size has to be read before the text is moved on to the base class, which leaves the
  // pointer empty.
  if (FOffsetCorrector) FOffsetCorrector->Add(offset, inserted->Size);
  TVXEditorSyntax::DataInserted(std::move(inserted), offset);
}

void TVXEditorIDE::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t offset) {
  ++FEditGeneration;
  // A deletion is a negative shift from the same offset, so later outline positions move back by
  // the removed size.
  if (FOffsetCorrector) FOffsetCorrector->Add(offset, -removed->Size);
  TVXEditorSyntax::DataDeleted(std::move(removed), offset);
}

}  // namespace scandroft
