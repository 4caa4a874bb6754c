// The item lists of the action pane's three search parts, without a window:
// the four operations that move an item through the parallel arrays of the
// action, and the text each item shows in its list line.
//
// The arrays of one item kind (flags, labels and one to four text arrays)
// travel as one pack. Texts 2 to 4 are optional, each given only with the one
// before it: a pack whose texts 2 is missing never touches texts 3 or 4. The
// item count is the length of texts 1. The same templates serve text items
// (UTF-16 strings) and byte items (byte strings).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

template <class S>
struct TSearchItemPack {
  std::vector<bool>* Flags = nullptr;
  std::vector<AnsiString>* Labels = nullptr;
  std::vector<S>* Texts1 = nullptr;
  std::vector<S>* Texts2 = nullptr;
  std::vector<S>* Texts3 = nullptr;
  std::vector<S>* Texts4 = nullptr;

  // f(array) for every given array, in order, stopping at the first text
  // array that is missing.
  template <class F>
  void ForEach(F&& f) const {
    f(*Flags);
    f(*Labels);
    f(*Texts1);
    if (!Texts2) return;
    f(*Texts2);
    if (!Texts3) return;
    f(*Texts3);
    if (!Texts4) return;
    f(*Texts4);
  }
  std::size_t Count() const { return Texts1->size(); }
  // Every given array one longer (Grow) or shorter (Shrink).
  void Grow() const {
    ForEach([](auto& a) { a.emplace_back(); });
  }
  void Shrink() const {
    ForEach([](auto& a) {
      if (!a.empty()) a.pop_back();
    });
  }
};

using TTextItemPack = TSearchItemPack<WideString>;
using TByteItemPack = TSearchItemPack<AnsiString>;

// The caller has made every array one element longer. The item after the
// current one becomes a new item (enabled, no label, empty texts) and
// current; the items from there on move one place down.
template <class S>
void InsertItem(int& current, const TSearchItemPack<S>& pack) {
  ++current;
  const int last = static_cast<int>(pack.Count()) - 1;
  pack.ForEach([&](auto& a) {
    for (int i = last; i > current; --i) a[i] = a[i - 1];
    if (current >= 0 && current < static_cast<int>(a.size()))
      a[current] = typename std::decay_t<decltype(a)>::value_type{};
  });
  (*pack.Flags)[current] = true;
}

// The items after the current one move one place up; the caller then makes
// every array one shorter. Deleting the last item makes the one before it
// current.
template <class S>
void DeleteItem(int& current, const TSearchItemPack<S>& pack) {
  const int last = static_cast<int>(pack.Count()) - 1;
  pack.ForEach([&](auto& a) {
    for (int i = current; i < last && i + 1 < static_cast<int>(a.size()); ++i) a[i] = a[i + 1];
  });
  if (last <= current) current = last - 1;
}

namespace action_lists_internal {
template <class S>
void SwapItems(const TSearchItemPack<S>& pack, int a, int b) {
  pack.ForEach([&](auto& v) {
    if (std::max(a, b) >= static_cast<int>(v.size())) return;
    typename std::decay_t<decltype(v)>::value_type keep = v[a];
    v[a] = v[b];
    v[b] = keep;
  });
}
}  // namespace action_lists_internal

// Nothing happens on the last item (Down) or the first (Up), not even to
// the current index.
template <class S>
void MoveItemDown(int& current, const TSearchItemPack<S>& pack) {
  if (current < 0 || current >= static_cast<int>(pack.Count()) - 1) return;
  action_lists_internal::SwapItems(pack, current, current + 1);
  ++current;
}

template <class S>
void MoveItemUp(int& current, const TSearchItemPack<S>& pack) {
  if (current <= 0 || current >= static_cast<int>(pack.Count())) return;
  action_lists_internal::SwapItems(pack, current, current - 1);
  --current;
}

// A search text in a list line: whole up to 20 characters, else its first
// 20 characters and "...". Characters are code points: a UTF-8 sequence is
// never split.
std::string SearchItemDisplayText(const std::string& utf8);
std::string SearchItemDisplayText(WideStringView text);
// A byte item in a list line: its first 10 bytes as upper-case hex digits,
// no separators, "..." when there are more.
std::string BinaryItemDisplayText(const AnsiString& bytes);
// "3: caption": the label, or the display text when there is none.
std::string ListLineText(int index, const std::string& label, const std::string& displayText);

}  // namespace scandroft
