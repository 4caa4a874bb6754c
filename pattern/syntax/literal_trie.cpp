/*
 * Merges words, given as chains of plain character tokens, into one token tree in which common
 * beginnings are shared and the order of the alternatives still decides which word wins. Add walks
 * down from node 0 and shares a node only where no later sibling could match the same character;
 * Build turns the nodes into tokens and empties the trie. Siblings are linked newest first, and
 * since numbers grow with age of insertion, the highest number is the latest child. Number 0 is
 * the root and so also serves as "none".
 */
#include "pattern/syntax/literal_trie_internal.h"

#include <algorithm>

#include "pattern/engine/unicode_access.h"

namespace scandroft {

namespace {

using pattern_detail::LowerCasedTo;
using pattern_detail::LowerOf;

constexpr std::uint8_t kIgnoreCase = 1;
// The node closes a word: its First is then a number for End, not a child.
constexpr std::uint8_t kEnd = 2;
// The node's children are in FIndex as well as in their list.
constexpr std::uint8_t kWide = 4;

// Past this many children a node looks its children up in the index.
constexpr unsigned kWideChildren = 16;
// Characters that stay tokens of their own: the start scans read a match's
// first three characters token by token.
constexpr std::uint32_t kJoinDepth = 4;

// A node keeps only the character and its case flag, so a token with anything else set would lose
// it in the trie. A new token field that affects matching needs a test here.
bool PlainChar(const TPatternToken* t) {
  // A surrogate half compares with whole characters as a token, with code
  // units in a text: it stays out.
  return t->FSingleChar && t->FChar && (t->FChar < 0xD800 || t->FChar > 0xDFFF) && !t->FNegated &&
         t->FMin == 1 && t->FMax == 1 && t->FText.empty() && !t->FSubPattern && !t->FZeroWidth && !t->FAnchor &&
         !t->FAnyChar && !t->FPlaceholder && !t->FCharClass && !t->FLineStart && !t->FLineEnd && !t->FTextEndZ &&
         !t->FMatchStartAnchor && !t->FWordBoundary && !t->FNotWordBoundary && !t->FCategories &&
         !t->FCombiningSequence && !t->FBackrefGroup && !t->FConditionGroup && !t->FBackward && !t->FLazy &&
         !t->FPossessive && !t->FAtomic && !t->FNegative && !t->FParent && !t->FNextIsLink && !t->FAlternative &&
         !t->FBranchChars && !t->FBranchIndex && !t->FIsCondition && !t->FCaptureGroup && !t->FCaptureAll &&
         !t->FEmpty && !t->FFail && !t->FOnFail && !t->FOnEnter;
}

// Whether some character passes both tests (case-insensitive characters are
// held in lower case and compare with the lower case of the text's).
bool Clash(WideChar a, bool aIgnoreCase, WideChar b, bool bIgnoreCase) {
  // Two case-sensitive characters clash only when equal; a case-insensitive "k" also clashes with
  // a case-sensitive "K", whose lower case it is.
  if (aIgnoreCase == bIgnoreCase) return a == b;
  return aIgnoreCase ? LowerOf(b) == a : LowerOf(a) == b;
}

std::uint64_t KeyOf(std::uint32_t parent, WideChar c, bool ignoreCase) {
  // The character takes bits 0 to 15, the case flag bit 16 and the parent the bits above. A key
  // thus ends at bit 48 and cannot equal the all-ones mark of an empty slot.
  return (std::uint64_t(parent) << 17) | (std::uint64_t(ignoreCase) << 16) | c;
}

std::size_t Hash(std::uint64_t key, std::size_t size) {
  std::uint64_t h = key * 0x9E3779B97F4A7C15u;
  // The mask needs a size that is a power of two; IndexChild starts at 1024 and doubles.
  return std::size_t(h ^ (h >> 29)) & (size - 1);
}

TPatternToken* CharToken(WideChar c, bool ignoreCase) {
  TPatternToken* t = TPatternToken::CreateLiteralChar(c, false, false);
  t->FCaseInsensitive = ignoreCase;
  return t;
}

}  // namespace

// Only the last token may carry FOnMatch or FItem, because inner nodes may be shared between words
// and have no place for them.
bool TLiteralTrie::Holds(const TPatternToken* first) {
  if (!first) return false;
  for (const TPatternToken* t = first; t; t = t->FNext)
    if (!PlainChar(t) || (t->FNext && (t->FOnMatch || t->FItem))) return false;
  return true;
}

std::uint32_t TLiteralTrie::NewNode(std::uint32_t parent, WideChar c, std::uint8_t flags) {
  // Left uninitialised: pages are touched only as nodes fill them.
  if (FCount >> kChunkBits == FChunks.size()) FChunks.emplace_back(new TNode[1u << kChunkBits]);
  const std::uint32_t i = FCount++;
  TNode& n = Node(i);
  n = {0, 0, c, flags};
  // The root has no parent; going on would link it to itself as its own child.
  if (i == 0) return i;
  TNode& p = Node(parent);
  n.Next = p.First;
  p.First = i;
  // LastClashing no longer walks the list of a wide node, so a child left out here would not be
  // found.
  if (p.Flags & kWide) IndexChild(parent, i);
  return i;
}

void TLiteralTrie::IndexChild(std::uint32_t parent, std::uint32_t child) {
  // Keeps the table at most half full, so probing always meets an empty slot: the 513th key moves
  // 1024 slots to 2048.
  if (2 * (FIndexed + 1) > FIndex.size()) {
    std::vector<TSlot> old(std::max<std::size_t>(1024, 2 * FIndex.size()));
    old.swap(FIndex);
    FIndexed = 0;
    for (const TSlot& s : old)
      if (s.Key != ~std::uint64_t(0)) {
        std::size_t k = Hash(s.Key, FIndex.size());
        while (FIndex[k].Key != ~std::uint64_t(0)) k = (k + 1) & (FIndex.size() - 1);
        FIndex[k] = s;
        ++FIndexed;
      }
  }
  const TNode& n = Node(child);
  const std::uint64_t key = KeyOf(parent, n.Char, n.Flags & kIgnoreCase);
  std::size_t k = Hash(key, FIndex.size());
  while (FIndex[k].Key != ~std::uint64_t(0) && FIndex[k].Key != key) k = (k + 1) & (FIndex.size() - 1);
  if (FIndex[k].Key != key) ++FIndexed;
  else child = std::max(child, FIndex[k].Child);
  FIndex[k] = {key, child};
}

// Needs a table that is not empty, which holds for wide nodes because MakeWide has filled it.
std::uint32_t TLiteralTrie::Indexed(std::uint32_t parent, WideChar c, bool ignoreCase) const {
  const std::uint64_t key = KeyOf(parent, c, ignoreCase);
  std::size_t k = Hash(key, FIndex.size());
  for (; FIndex[k].Key != ~std::uint64_t(0); k = (k + 1) & (FIndex.size() - 1))
    if (FIndex[k].Key == key) return FIndex[k].Child;
  return 0;
}

void TLiteralTrie::MakeWide(std::uint32_t parent) {
  Node(parent).Flags |= kWide;
  for (std::uint32_t c = Node(parent).First; c; c = Node(c).Next) IndexChild(parent, c);
}

// The parent's last child that may begin like c; 0 when none.
std::uint32_t TLiteralTrie::LastClashing(std::uint32_t parent, WideChar c, bool ignoreCase) {
  // The list runs newest first, so the first clash is the last child that clashes. With 16
  // children seen and no clash, the node becomes wide and lookups replace the walk.
  if (!(Node(parent).Flags & kWide)) {
    unsigned children = 0;
    for (std::uint32_t k = Node(parent).First; k && children < kWideChildren; k = Node(k).Next, ++children)
      if (Clash(Node(k).Char, Node(k).Flags & kIgnoreCase, c, ignoreCase)) return k;
    if (children < kWideChildren) return 0;
    MakeWide(parent);
  }
  // The last is the highest numbered.
  std::uint32_t last = Indexed(parent, c, ignoreCase);
  // The same rule as Clash, done by lookup: a case-sensitive "K" asks for "K" itself and for a
  // case-insensitive "k".
  if (!ignoreCase) return std::max(last, Indexed(parent, LowerOf(c), true));
  for (WideChar d : LowerCasedTo(c)) last = std::max(last, Indexed(parent, d, false));
  return last;
}

std::uint32_t TLiteralTrie::Mergeable(std::uint32_t parent, WideChar c, bool ignoreCase) {
  const std::uint32_t k = LastClashing(parent, c, ignoreCase);
  if (!k) return 0;
  const TNode& n = Node(k);
  // Only the last clashing child will do, as sharing an earlier one would move the new word ahead
  // of it. With "ab", "a", "ac", the third word meets the closing "a" and gets a new node, so "a"
  // is still tried before "ac".
  return !(n.Flags & kEnd) && n.Char == c && bool(n.Flags & kIgnoreCase) == ignoreCase ? k : 0;
}

void TLiteralTrie::Add(const TPatternToken* first) {
  if (!FCount) NewNode(0, 0, 0);
  std::uint32_t node = 0;
  for (const TPatternToken* t = first; t; t = t->FNext) {
    const bool ignoreCase = t->FCaseInsensitive;
    const std::uint8_t flags = ignoreCase ? kIgnoreCase : 0;
    if (!t->FNext) {
      // The last character gets a node of its own even if an equal one exists, so a repeated word
      // keeps its own FOnMatch and FItem.
      const std::uint32_t end = NewNode(node, t->FChar, flags | kEnd);
      if (FEndCount >> kChunkBits == FEndChunks.size()) FEndChunks.emplace_back(new TEnd[1u << kChunkBits]);
      Node(end).First = FEndCount;
      End(FEndCount++) = {t->FOnMatch, t->FItem};
      return;
    }
    std::uint32_t next = Mergeable(node, t->FChar, ignoreCase);
    node = next ? next : NewNode(node, t->FChar, flags);
  }
}

// At least one word must have been added, as node 0 is read at once. The caller gets the tokens,
// with last set to the final top-level alternative.
TPatternToken* TLiteralTrie::Build(TPatternToken*& last) {
  last = nullptr;
  const bool join = Words() >= 2;
  TPatternToken* head = nullptr;
  struct TWork {
    std::uint32_t Node;
    TPatternToken** Slot;  // where the chain of its children goes
    std::uint32_t Depth;   // of its children
  };
  // An explicit stack, so long words do not deepen the call stack.
  std::vector<TWork> work{{0, &head, 1}};
  while (!work.empty()) {
    const TWork w = work.back();
    work.pop_back();
    // Newest first: each token goes before those made so far.
    TPatternToken* chain = nullptr;
    for (std::uint32_t k = Node(w.Node).First; k; k = Node(k).Next) {
      const TNode& n = Node(k);
      const bool ignoreCase = n.Flags & kIgnoreCase;
      TPatternToken* t;
      if (n.Flags & kEnd) {
        t = CharToken(n.Char, ignoreCase);
        const TEnd& e = End(n.First);
        t->FOnMatch = e.OnMatch;
        t->FItem = e.Item;
      } else {
        WideString text(1, n.Char);
        std::uint32_t tail = k;
        // With "abcdef" and "abcdeg", a, b and c stay single, "de" becomes one token at depth 4,
        // and f and g follow at depth 6.
        if (join && w.Depth >= kJoinDepth) {
          for (;;) {
            const TNode& m = Node(tail);
            if (!m.First || Node(m.First).Next) break;
            const TNode& only = Node(m.First);
            // A closing character stays apart to carry its word's FOnMatch and FItem, and a string
            // token has one case setting for all its characters.
            if ((only.Flags & kEnd) || (only.Flags & kIgnoreCase) != (n.Flags & kIgnoreCase)) break;
            text.push_back(only.Char);
            tail = m.First;
          }
        }
        if (text.size() == 1) {
          t = CharToken(n.Char, ignoreCase);
        } else {
          t = TPatternToken::CreateLiteralString(text, false);
          t->FCaseInsensitive = ignoreCase;
        }
        work.push_back({tail, &t->FNext, w.Depth + std::uint32_t(text.size())});
      }
      t->FAlternative = chain;
      chain = t;
      // The root's first token made is its newest child, which ends the finished chain.
      if (w.Node == 0 && !last) last = t;
    }
    *w.Slot = chain;
  }
  Clear();
  return head;
}

void TLiteralTrie::Clear() {
  FChunks.clear();
  // A count of 0 makes the next Add create a new root.
  FCount = 0;
  FEndChunks.clear();
  FEndCount = 0;
  FIndex.clear();
  FIndexed = 0;
}

}  // namespace scandroft
