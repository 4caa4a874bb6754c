/*
 * Keeps an outline of a text as a tree of nodes and, beside it, one sorted list of ranges that are
 * also chained per node. Both orders follow the same comparison, and adding or moving a range goes
 * through one step that places it in the list and in its node's chain. Range objects are allocated
 * singly, so pointers to them stay valid while the list shifts, but indexes do not. Code that
 * changes ends in place has to sort afterwards, because the searches rely on the order. When an
 * outline is replaced, the expanded flags and the selection are carried over by walking the old
 * and new trees side by side.
 */
#include "editor_controls/ide/file_navigator.h"

#include <algorithm>

#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace {

// Range order: start ascending, the outer (longer) first at equal starts.
bool Before(std::int64_t startA, std::int64_t endA, std::int64_t startB, std::int64_t endB) {
  // 10 to 50 comes before 10 to 20, and both come before 12 to 90. Equal ranges are not before
  // each other, which the standard sorting and searching functions require.
  return startA < startB || (startA == startB && endA > endB);
}

int CompareTexts(WideStringView a, WideStringView b, bool caseSensitive) {
  if (caseSensitive) return a.compare(b);
  return WideLowerCase(a).compare(WideLowerCase(b));
}

}  // namespace

// ---- Nodes ----

TFileNavigatorDataNode::~TFileNavigatorDataNode() {
  // The next sibling is read before the child is freed. The node does not unlink itself from its
  // parent or siblings, so deleting one inside a living tree leaves pointers to it behind.
  for (TFileNavigatorDataNode* child = FirstChild; child;) {
    TFileNavigatorDataNode* next = child->NextSibling;
    delete child;
    child = next;
  }
}

TFileNavigatorData::~TFileNavigatorData() {
  // Frees the spare objects past the count as well as the used ones.
  for (TFileNavigatorDataRange* range : FRanges) delete range;
}

TFileNavigatorDataNode* TFileNavigatorData::AddChild(TFileNavigatorDataNode* parent,
                                                     WideStringView text, bool unique,
                                                     bool sorted, bool caseSensitive) {
  if (!parent) parent = this;
  if (!parent->FirstChild) parent->SortedChildren = sorted;
  TFileNavigatorDataNode* before = nullptr;  // the new node goes in front of it
  if (parent->SortedChildren || unique) {
    for (TFileNavigatorDataNode* child = parent->FirstChild; child; child = child->NextSibling) {
      const int order = CompareTexts(child->Text, text, caseSensitive);
      if (unique && order == 0) return child;
      // The first greater child marks the place, so equal texts stay in order of arrival. With
      // unique the walk goes on, as an equal child must be returned wherever it stands.
      if (parent->SortedChildren && order > 0 && !before) {
        before = child;
        if (!unique) break;
      }
    }
  }
  auto* node = new TFileNavigatorDataNode;
  node->Parent = parent;
  node->Text = WideString(text);
  // LastChild stays right in this case, since a node remains behind the new one.
  if (before) {
    node->NextSibling = before;
    node->PrevSibling = before->PrevSibling;
    (before->PrevSibling ? before->PrevSibling->NextSibling : parent->FirstChild) = node;
    before->PrevSibling = node;
  } else {
    node->PrevSibling = parent->LastChild;
    (parent->LastChild ? parent->LastChild->NextSibling : parent->FirstChild) = node;
    parent->LastChild = node;
  }
  return node;
}

// ---- Ranges ----

std::int32_t TFileNavigatorData::InsertionIndex(std::int64_t start, std::int64_t end) const {
  // Only the used part is searched. The searched value is a dummy; the comparison takes start and
  // end from the captures.
  auto at = std::upper_bound(FRanges.begin(), FRanges.begin() + FRangeCount, nullptr,
                             [&](std::nullptr_t, const TFileNavigatorDataRange* r) {
                               return Before(start, end, r->Start, r->End);
                             });
  return static_cast<std::int32_t>(at - FRanges.begin());
}

TFileNavigatorDataRange* TFileNavigatorData::AddRange(TFileNavigatorDataNode* node, bool fold,
                                                      bool main, std::int64_t start,
                                                      std::int64_t end) {
  if (FRangeCount == static_cast<std::int32_t>(FRanges.size())) {
    // Makes room in steps of at least 1024 pointers; the range objects themselves are still made
    // one at a time.
    if (FRanges.size() == FRanges.capacity()) FRanges.reserve(FRanges.capacity() + kRangeGrowth);
    FRanges.push_back(new TFileNavigatorDataRange);
  }
  // The object after the used ones is reused.
  TFileNavigatorDataRange* range = FRanges[static_cast<std::size_t>(FRangeCount)];
  *range = TFileNavigatorDataRange();
  range->Node = node;
  range->Fold = fold;
  range->Start = start;
  range->End = end;
  // Start, End and Node must be set by now, as they decide the place in the list and in the chain.
  TakeInUse(range);
  if (node && (!node->Range || main)) node->Range = range;
  return range;
}

// Goes behind ranges equal to it, as in the list, so both orders agree. Needs a node.
void TFileNavigatorData::LinkInNode(TFileNavigatorDataRange* range) {
  TFileNavigatorDataNode* node = range->Node;
  TFileNavigatorDataRange* prev = nullptr;
  for (TFileNavigatorDataRange* r = node->FirstRange;
       r && !Before(range->Start, range->End, r->Start, r->End); r = r->NextInNode)
    prev = r;
  range->PrevInNode = prev;
  range->NextInNode = prev ? prev->NextInNode : node->FirstRange;
  if (range->NextInNode) range->NextInNode->PrevInNode = range;
  (prev ? prev->NextInNode : node->FirstRange) = range;
}

void TFileNavigatorData::UnlinkFromNode(TFileNavigatorDataRange* range) {
  (range->PrevInNode ? range->PrevInNode->NextInNode : range->Node->FirstRange) = range->NextInNode;
  if (range->NextInNode) range->NextInNode->PrevInNode = range->PrevInNode;
  range->PrevInNode = range->NextInNode = nullptr;
}

void TFileNavigatorData::SetRange(TFileNavigatorDataRange* range, std::int64_t start,
                                  std::int64_t end) {
  if (range->Start == start && range->End == end) return;
  // Searched by pointer, and a range not in use is ignored.
  auto at = std::find(FRanges.begin(), FRanges.begin() + FRangeCount, range);
  if (at == FRanges.begin() + FRangeCount) return;
  // Out of the list, new ends, back in at its place.
  std::rotate(at, at + 1, FRanges.begin() + FRangeCount);
  // With A, B, C in use and B moving, the rotation gives A, C, B and the count drops to 2. B is
  // then the first spare object, which is just what TakeInUse expects.
  --FRangeCount;
  if (range->Node) UnlinkFromNode(range);
  range->Start = start;
  range->End = end;
  TakeInUse(range);
}

void TFileNavigatorData::TakeInUse(TFileNavigatorDataRange* range) {
  // range is the first object past the used ones: it moves to its place.
  const std::int32_t index = InsertionIndex(range->Start, range->End);
  // With A, C in use, X behind them and index 1, the rotation gives A, X, C.
  std::rotate(FRanges.begin() + index, FRanges.begin() + FRangeCount,
              FRanges.begin() + FRangeCount + 1);
  ++FRangeCount;
  if (range->Node) LinkInNode(range);
}

std::int32_t TFileNavigatorData::FindRangeAt(int, std::int64_t position) const {
  // Behind the last range starting at or before position, back to the
  // first that still holds it: the latest start, the shortest at equal
  // starts, so the innermost.
  auto at = std::upper_bound(FRanges.begin(), FRanges.begin() + FRangeCount, position,
                             [](std::int64_t pos, const TFileNavigatorDataRange* r) {
                               return pos < r->Start;
                             });
  // With ranges 0 to 100, 10 to 50 and 20 to 30 and position 40, the walk starts at index 2, whose
  // end 30 is too early, and stops at index 1. Where many ranges end early it may go back to the
  // start of the list.
  for (auto i = at - FRanges.begin() - 1; i >= 0; --i)
    if (FRanges[static_cast<std::size_t>(i)]->End >= position) return static_cast<std::int32_t>(i);
  return -1;
}

TFileNavigatorDataRange* TFileNavigatorData::GetRange(std::int32_t index) const {
  return index >= 0 && index < FRangeCount ? FRanges[static_cast<std::size_t>(index)] : nullptr;
}

void TFileNavigatorData::SortRanges() {
  const auto used = FRanges.begin() + FRangeCount;
  std::stable_sort(FRanges.begin(), used,
                   [](const TFileNavigatorDataRange* a, const TFileNavigatorDataRange* b) {
                     return Before(a->Start, a->End, b->Start, b->End);
                   });
  // Every chain is emptied first, because the walk below puts each range in front of whatever head
  // it finds; an old head would stay linked behind the new ones.
  for (auto r = FRanges.begin(); r != used; ++r)
    if ((*r)->Node) (*r)->Node->FirstRange = nullptr;
  // Walking the list backwards, each range goes to the front of its chain.
  for (auto r = used; r != FRanges.begin();) {
    TFileNavigatorDataRange* range = *--r;
    if (!range->Node) continue;
    range->PrevInNode = nullptr;
    range->NextInNode = range->Node->FirstRange;
    if (range->NextInNode) range->NextInNode->PrevInNode = range;
    range->Node->FirstRange = range;
  }
}

void TFileNavigatorData::FoldRanges(std::vector<std::int64_t>& starts,
                                    std::vector<std::int64_t>& ends) const {
  // The two lists run in parallel: the same index in both is one fold.
  starts.clear();
  ends.clear();
  for (std::int32_t i = 0; i < FRangeCount; ++i) {
    const TFileNavigatorDataRange* r = FRanges[static_cast<std::size_t>(i)];
    if (!r->Fold) continue;
    starts.push_back(r->Start);
    ends.push_back(r->End);
  }
}

// ---- Carrying the expanded state over ----

namespace {

constexpr int kLookAhead = 10;

TFileNavigatorDataNode* Ahead(TFileNavigatorDataNode* node, int steps) {
  while (node && steps-- > 0) node = node->NextSibling;
  return node;
}

bool SameText(const TFileNavigatorDataNode* a, const TFileNavigatorDataNode* b) {
  return CompareTexts(a->Text, b->Text, false) == 0;
}

}  // namespace

// Sets the flags of this pair, then walks both child lists together and recurses into equal pairs.
// A selected node without a match keeps pointing into the old tree, so check it before that tree
// is freed.
void TransferExpanded(TFileNavigatorDataNode* newRoot, TFileNavigatorDataNode* oldRoot,
                      TFileNavigatorDataNode*& selected) {
  newRoot->Expanded = oldRoot->Expanded;
  if (selected == oldRoot) selected = newRoot;
  TFileNavigatorDataNode* a = newRoot->FirstChild;
  TFileNavigatorDataNode* b = oldRoot->FirstChild;
  while (a && b) {
    if (!SameText(a, b)) {
      // The next equal pair, up to ten siblings ahead on either side.
      bool found = false;
      for (int step = 1; step <= kLookAhead && !found; ++step) {
        // At each distance the new side is tried first. With new children X, A, B and old ones A,
        // B, step 1 finds A ahead on the new side, so X is passed over and keeps its own flags.
        if (TFileNavigatorDataNode* n = Ahead(a, step); n && SameText(n, b)) {
          a = n;
          found = true;
        } else if (TFileNavigatorDataNode* o = Ahead(b, step); o && SameText(a, o)) {
          b = o;
          found = true;
        }
      }
      // With no pair in reach, the remaining siblings at this level and their subtrees keep the
      // flags they have.
      if (!found) return;
    }
    TransferExpanded(a, b, selected);
    a = a->NextSibling;
    b = b->NextSibling;
  }
}

void ClearShown(TFileNavigatorDataNode* node) {
  if (!node) return;
  node->Shown = false;
  for (TFileNavigatorDataNode* child = node->FirstChild; child; child = child->NextSibling)
    ClearShown(child);
}

}  // namespace scandroft
