// The outline a file navigator builds of a text: a tree of named nodes,
// each tied to ranges of the text, and every range in one list sorted by
// start (outer before inner at equal starts). Ranges marked Fold become
// the editor's folds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TFileNavigatorDataRange;

class TFileNavigatorDataNode {
 public:
  TFileNavigatorDataNode() = default;
  // Frees the node's subtree.
  virtual ~TFileNavigatorDataNode();
  TFileNavigatorDataNode(const TFileNavigatorDataNode&) = delete;
  TFileNavigatorDataNode& operator=(const TFileNavigatorDataNode&) = delete;

  TFileNavigatorDataNode* Parent = nullptr;
  TFileNavigatorDataNode* FirstChild = nullptr;
  TFileNavigatorDataNode* LastChild = nullptr;
  TFileNavigatorDataNode* NextSibling = nullptr;
  TFileNavigatorDataNode* PrevSibling = nullptr;
  WideString Text;
  // Children are kept sorted; fixed when the first child comes.
  bool SortedChildren = false;
  TFileNavigatorDataRange* FirstRange = nullptr;  // the node's chain, sorted as the list
  TFileNavigatorDataRange* Range = nullptr;       // the main range
  bool Expanded = false;
  bool Shown = false;  // the tree shows the node's children
};

class TFileNavigatorDataRange {
 public:
  TFileNavigatorDataNode* Node = nullptr;  // null for a bare fold range
  bool Fold = false;
  TFileNavigatorDataRange* NextInNode = nullptr;
  TFileNavigatorDataRange* PrevInNode = nullptr;
  std::int64_t Start = 0;
  std::int64_t End = 0;
  std::uint8_t StartMode = 0;  // how the post-pass sets Start; 0 none
  std::uint8_t EndMode = 0;
};

class TFileNavigatorData : public TFileNavigatorDataNode {
 public:
  static constexpr std::int32_t kRangeGrowth = 1024;

  ~TFileNavigatorData() override;

  // A child of parent (null: the root) with text. With unique an equal
  // child is returned instead; sorted parents keep their children in text
  // order (the first child fixes whether a parent is sorted).
  TFileNavigatorDataNode* AddChild(TFileNavigatorDataNode* parent, WideStringView text,
                                   bool unique, bool sorted, bool caseSensitive);
  // A range of node (null: a bare fold range); the node's main range when
  // it has none or with main.
  TFileNavigatorDataRange* AddRange(TFileNavigatorDataNode* node, bool fold, bool main,
                                    std::int64_t start, std::int64_t end);
  // Moves a range to new ends, keeping both orders.
  void SetRange(TFileNavigatorDataRange* range, std::int64_t start, std::int64_t end);
  // The innermost range holding position (start <= position <= end); -1
  // when none does. Mode 1 (the only one used) prefers, among ranges of
  // equal extent, the later one.
  std::int32_t FindRangeAt(int mode, std::int64_t position) const;
  TFileNavigatorDataRange* GetRange(std::int32_t index) const;
  std::int32_t RangeCount() const { return FRangeCount; }
  // Puts the ranges back in order after their ends were changed in place
  // (both the list and every node's chain).
  void SortRanges();
  // Starts and ends of the fold ranges, in range order.
  void FoldRanges(std::vector<std::int64_t>& starts, std::vector<std::int64_t>& ends) const;

 private:
  // Index where a range from start to end goes: behind every range before
  // it in the order.
  std::int32_t InsertionIndex(std::int64_t start, std::int64_t end) const;
  // The range just past the used ones joins them at its place in both orders.
  void TakeInUse(TFileNavigatorDataRange* range);
  void LinkInNode(TFileNavigatorDataRange* range);
  void UnlinkFromNode(TFileNavigatorDataRange* range);

  std::vector<TFileNavigatorDataRange*> FRanges;  // owned; those past the count are reused
  std::int32_t FRangeCount = 0;
};

// Carries the expanded flags of an old outline over to a new one, matching
// children by text (ignoring case) up to 10 siblings ahead on either side;
// selected moves to the matching new node.
void TransferExpanded(TFileNavigatorDataNode* newRoot, TFileNavigatorDataNode* oldRoot,
                      TFileNavigatorDataNode*& selected);
// Clears Shown of node and everything below it.
void ClearShown(TFileNavigatorDataNode* node);

}  // namespace scandroft
