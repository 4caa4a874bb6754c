// Insertion into lists kept sorted by an offset.
#pragma once

#include <utility>
#include <vector>

namespace scandroft {

// Inserts item after the last entry whose key is not greater, searching
// from the end: offsets mostly grow, so the common case costs O(1) and
// equal keys keep their order of insertion. key takes a raw pointer; items
// are raw or owning pointers.
template <class V, class P, class Key>
void InsertAfterNotGreater(std::vector<V>& list, P item, Key key) {
  const auto value = key(&*item);
  auto it = list.end();
  while (it != list.begin() && key(&**(it - 1)) > value) --it;
  list.insert(it, std::move(item));
}

}  // namespace scandroft
