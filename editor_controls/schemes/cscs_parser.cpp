// The scheme parser's colour table, clicks and hovers.
#include "editor_controls/schemes/cscs_parser.h"

#include <algorithm>

#include "editor_controls/schemes/cscs_syntax_data.h"
#include "foundations/editdata/editor_data.h"
#include "pattern/engine/matcher.h"

namespace scandroft {

TCSCSParser::TCSCSParser() {
  SyncLimit = 65535;
  // With the main syntax in place even an unloaded parser has one colour, index 0, and the calls
  // to back() below always find an element.
  SubSyntaxes.push_back(std::make_unique<TCSCSSubSyntax>(0, kCSCSToggle, 0, true));
}

// The thread must stop here, because SubSyntaxes and the other members are gone by the time the
// base destructor runs.
TCSCSParser::~TCSCSParser() { StopThread(); }

int TCSCSParser::GetSyntaxColorCount() const {
  // The blocks are contiguous, so the end of the last one is the total: FirstIndex 5 with 3 items
  // gives 9 colours, 0 to 8.
  const TCSCSSubSyntax& last = *SubSyntaxes.back();
  return last.FirstIndex + last.ItemCount() + 1;
}

int TCSCSParser::OwnerOf(std::int32_t colorIndex) const {
  // Finds the first block that starts after the index; the one before it is the owner. With blocks
  // starting at 0, 5 and 9, index 7 stops at the third and gives 1. The search relies on
  // AddSubSyntax appending in rising order.
  auto after = std::upper_bound(
      SubSyntaxes.begin(), SubSyntaxes.end(), colorIndex,
      [](std::int32_t index, const std::unique_ptr<TCSCSSubSyntax>& sub) {
        return index < sub->FirstIndex;
      });
  return std::max(static_cast<int>(after - SubSyntaxes.begin()) - 1, 0);
}

TCSCSColor* TCSCSParser::GetCSCS(std::int32_t colorIndex, int& subIndex) const {
  if (colorIndex < 0 || colorIndex >= GetSyntaxColorCount())
    throw ERangeError("TCSCSParser.GetCSCS: Index out of range");
  subIndex = OwnerOf(colorIndex);
  const TCSCSSubSyntax& sub = *SubSyntaxes[static_cast<std::size_t>(subIndex)];
  // The block's first index is the default colour; the item at index n sits at n - FirstIndex - 1,
  // the reverse of the sum in AddColor.
  if (colorIndex == sub.FirstIndex) return nullptr;
  return sub.Colors[static_cast<std::size_t>(colorIndex - sub.FirstIndex - 1)].get();
}

std::int32_t TCSCSParser::PaletteEntry(std::int32_t colorIndex) const {
  int sub;
  // GetCSCS sets sub before it returns null, so the fallback below can use it.
  if (const TCSCSColor* item = GetCSCS(colorIndex, sub)) return item->StyleIndex;
  return SubSyntaxes[static_cast<std::size_t>(sub)]->DefaultStyle;
}

TSyntaxColor& TCSCSParser::GetSyntaxColors(int index) {
  // GetCSCS would catch this too, but the error would then carry its name.
  if (index < 0 || index >= GetSyntaxColorCount())
    throw ERangeError("TCSCSParser.GetSyntaxColors: Index out of range");
  int sub;
  if (TCSCSColor* item = GetCSCS(index, sub)) return item->Color;
  return SubSyntaxes[static_cast<std::size_t>(sub)]->DefaultColor;
}

std::string TCSCSParser::GetSyntaxColorNames(int index) const {
  if (index < 0 || index >= GetSyntaxColorCount())
    throw ERangeError("TCSCSParser.GetSyntaxColorNames: Index out of range");
  int sub;
  if (const TCSCSColor* item = GetCSCS(index, sub)) return item->Name;
  return "Plain text";
}

void TCSCSParser::AssignColors(const TSyntaxColors& colors) {
  for (const auto& sub : SubSyntaxes) {
    sub->DefaultColor.AssignColors(colors.GetColors(sub->DefaultStyle));
    for (const auto& item : sub->Colors) item->Color.AssignColors(colors.GetColors(item->StyleIndex));
  }
}

std::unique_ptr<TSyntaxData> TCSCSParser::CreateSyntaxData() {
  return std::make_unique<TCSCSSyntaxData>();
}

TPatternEventResult TCSCSParser::OnItemMatch(TPatternToken& token, TBackTrackInfo&) {
  // The cast holds because AddColor passes a TCSCSColor with every item. A later call during the
  // same match overwrites an earlier one.
  MatchedColor = static_cast<TCSCSColor*>(token.FItem);
  return perContinue;
}

bool TCSCSParser::FireAt(TVXLinearEditor& editor, std::int64_t position,
                         const TCSCSActionEvent& event) {
  if (!event || !SyntaxData || !EditorData) return false;
  TCSCSColor* item = nullptr;
  std::int64_t start = 0, stop = 0;
  WideString text;
  TCSCSActionData record;
  {
    // Everything the handler needs is copied out under the lock, and the event fires after it is
    // released, so a slow handler does not hold up other users of the data.
    TSyntaxDataLock lock(*SyntaxData);
    const TSyntaxData& data = *SyntaxData;
    if (data.Count() == 0) return false;
    const int index = data.FindRunShifted(position);
    int sub;
    item = GetCSCS(data.GetRun(index).Style, sub);
    if (!item || item->Action == actNone) return false;
    start = data.GetRun(index).Position;
    // A run ends where the next begins, and the last at the end of the text: with runs at 0, 10
    // and 25 in 40 bytes, the third covers 25 to 40.
    stop = index + 1 < data.Count() ? data.GetRun(index + 1).Position : EditorData->Size;
    EditorData->GetRangeText(text, start, stop);
    if (const auto* scheme = dynamic_cast<const TCSCSSyntaxData*>(&data))
      record = scheme->GetActionAt(start);
  }
  event(editor, item->Action, start, stop, WideToUtf8(text), record.Param1, record.Param2);
  return true;
}

bool TCSCSParser::ClickAt(TVXLinearEditor& editor, std::int64_t position) {
  return FireAt(editor, position, OnAction);
}

bool TCSCSParser::HintAt(TVXLinearEditor& editor, std::int64_t position) {
  return FireAt(editor, position, OnHint);
}

}  // namespace scandroft
