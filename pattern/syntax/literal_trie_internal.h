// Top-level branches that are plain chains of characters (the words of a
// list), gathered into a trie as they are parsed instead of as a token per
// character, so that a list of many words never holds more tokens than its
// factored form needs. The tokens it builds match as the branches did, in
// their order: a branch shares the path of an earlier one only when no
// branch between them can begin with the same character.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pattern/engine/pattern_graph.h"

namespace scandroft {

class TLiteralTrie {
 public:
  // The branch from first (its last alternative) is a chain of single
  // characters with no repeat, capture or callback but on its last token.
  static bool Holds(const TPatternToken* first);

  // Adds a branch that Holds; the caller still owns its tokens.
  void Add(const TPatternToken* first);
  std::size_t Words() const { return FEndCount; }

  // The branches as a chain of alternatives (last: its last one), owned by
  // the caller; the trie is empty afterwards. Below the first three
  // characters, a stretch that only one way goes through becomes one text.
  TPatternToken* Build(TPatternToken*& last);

 private:
  // Children are listed newest first, so that the one a word may go on
  // into is the first of its characters met. Nodes are numbered in the
  // order they came.
  struct TNode {
    std::uint32_t First;  // newest child; the end's index for an end
    std::uint32_t Next;   // the sibling that came before
    WideChar Char;
    std::uint8_t Flags;
  };
  struct TEnd {
    TPatternEvent OnMatch;
    void* Item;
  };
  // Node 0 is the root; as a link, 0 means none. Nodes and ends are kept in
  // chunks, never moved: growing touches no page twice.
  static constexpr unsigned kChunkBits = 14;
  static constexpr std::uint32_t kChunkMask = (1u << kChunkBits) - 1;
  std::vector<std::unique_ptr<TNode[]>> FChunks;
  std::uint32_t FCount = 0;
  std::vector<std::unique_ptr<TEnd[]>> FEndChunks;
  std::uint32_t FEndCount = 0;
  // For nodes with many children: the last child by character and case
  // mode (open addressing; key ~0 marks a free slot).
  struct TSlot {
    std::uint64_t Key = ~std::uint64_t(0);
    std::uint32_t Child = 0;
  };
  std::vector<TSlot> FIndex;
  std::size_t FIndexed = 0;

  TNode& Node(std::uint32_t i) { return FChunks[i >> kChunkBits][i & kChunkMask]; }
  TEnd& End(std::uint32_t i) { return FEndChunks[i >> kChunkBits][i & kChunkMask]; }
  std::uint32_t NewNode(std::uint32_t parent, WideChar c, std::uint8_t flags);
  std::uint32_t Mergeable(std::uint32_t parent, WideChar c, bool ignoreCase);
  std::uint32_t LastClashing(std::uint32_t parent, WideChar c, bool ignoreCase);
  void MakeWide(std::uint32_t parent);
  void IndexChild(std::uint32_t parent, std::uint32_t child);
  std::uint32_t Indexed(std::uint32_t parent, WideChar c, bool ignoreCase) const;
  void Clear();
};

}  // namespace scandroft
