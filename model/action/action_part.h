// One search part of an action (main, extra processing or sectioning) seen
// through references to its fields, so that code reading, writing, copying
// or describing a part is written once for all three.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "model/action/action.h"

namespace scandroft {

enum TActionPartKind : std::uint8_t { apMain = 0, apExtra = 1, apSection = 2 };

template <bool Const>
struct TBasicActionPart {
  template <typename T>
  using Ref = std::conditional_t<Const, const T&, T&>;

  Ref<TSearchType> SearchType;
  Ref<AnsiString> PrefixDelimiter;
  Ref<AnsiString> SearchDelimiter;
  Ref<AnsiString> ReplaceDelimiter;  // the collect delimiter of sectioning
  Ref<WideString> SearchText;
  Ref<WideString> Replacement;  // first replacement, extra replacement, collected text
  Ref<AnsiString> SearchBytes;
  Ref<AnsiString> ReplacementBytes;
  Ref<std::vector<bool>> TextEnabled;
  Ref<std::vector<bool>> BytesEnabled;
  Ref<std::vector<AnsiString>> TextLabels;
  Ref<std::vector<AnsiString>> BytesLabels;
  Ref<std::vector<WideString>> SearchTexts;
  Ref<std::vector<WideString>> Replacements;
  Ref<std::vector<AnsiString>> SearchBytesList;
  Ref<std::vector<AnsiString>> ReplacementBytesList;

  // Item I of a list, read safely: arrays shorter than the search array
  // count as enabled, unlabelled and empty there.
  bool TextItemEnabled(std::size_t i) const { return i >= TextEnabled.size() || TextEnabled[i]; }
  bool BytesItemEnabled(std::size_t i) const { return i >= BytesEnabled.size() || BytesEnabled[i]; }
  template <typename T>
  static const T& At(const std::vector<T>& list, std::size_t i) {
    static const T kEmpty{};
    return i < list.size() ? list[i] : kEmpty;
  }
};

using TActionPart = TBasicActionPart<false>;
using TConstActionPart = TBasicActionPart<true>;

TActionPart ActionPart(TScandroftAction& action, TActionPartKind kind);
TConstActionPart ActionPart(const TScandroftAction& action, TActionPartKind kind);

}  // namespace scandroft
