// The hexadecimal model's clipboard commands, the parser of pasted
// hexadecimal text, and the search set-up over byte offsets.
#include <algorithm>

#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/hex_bracket_internal.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/macro.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/conversion_flag.h"

namespace scandroft {

namespace {

// Yields 0 to 15 for a hexadecimal digit in either case and -1 for any other byte; InsertHexText
// refuses a text on the negative value.
int NibbleOf(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// ---- Clipboard ----

void TVXEditorHex::CopyToClipboard(bool append) {
  if (!Data()) return;
  TMacroScope macro(*this, "CopyToClipboard",
                    [&](TMacroParamBuilder& p) { p.Flag("Append", append); });
  std::int64_t low = 0, high = 0;
  if (HasSelection()) {
    FSelection.GetOrderedOffsets(low, high);
  } else {
    // Without a selection the caret's row is copied, cut short at the end of the data: with 16
    // bytes per row, a row start of 32 and a size of 40, bytes 32 to 39 are taken.
    low = CaretRowStart();
    high = std::min(low + FBytesPerRow, DataSize());
  }
  // An empty range, such as a row that starts at the end of the data, leaves the clipboard as it
  // was.
  if (low >= high) return;
  ClipboardExt().SetEditorData(Data()->CopyRange(low, high), append,
                               FCaret.InHex ? copyHexDigits : copyHexChars, 0);
}

void TVXEditorHex::PasteFromClipboard(bool swap) {
  if (GetReadOnly() || !Data()) return;
  TMacroScope macro(*this, "PasteFromClipboard");
  TClipboardExt& clipboard = ClipboardExt();
  std::unique_ptr<TVXEditorData> data;
  AnsiString text;
  // Editor data is preferred to plain text. Either is fetched before the bracket opens, so an
  // empty clipboard leaves no undo step and the cut of a swap cannot overwrite what is about to be
  // pasted.
  if (clipboard.HasEditorData()) {
    data = clipboard.GetEditorData(false, 0);
    if (!data || data->Size == 0) return;
  } else if (clipboard.HasText()) {
    text = clipboard.GetTextInFormat(0);
    if (text.empty()) return;
  } else {
    return;
  }
  std::unique_ptr<TVXEditorUndoEdit> item;
  if (swap)
    item = std::make_unique<TVXEditorUndoPasteSwap>(*this);
  else
    item = std::make_unique<TVXEditorUndoPaste>(*this);
  {
    TBracket bracket(*this, std::move(item));
    TUpdateScope update(*this);
    // The selection and the clipboard change places.
    if (swap) CutToClipboard(false);
    // Read after the cut of a swap, which can move the caret.
    const std::int64_t at = FCaret.Offset;
    if (data) {
      bool done = false;
      if (FCaret.InHex && data->Format != dfBytes) {
        // Text of digit pairs pastes as the bytes it spells.
        ConversionLostCharacters = false;
        AnsiString bytes;
        data->GetAllBytes(Default8BitDataFormat, bytes);
        // The flag was cleared just before the conversion, so it speaks for this one alone. Lost
        // characters, or text that is not digit pairs, leave done false and the data is then
        // inserted as it is.
        done = !ConversionLostCharacters && InsertHexText(bytes, at);
      }
      if (!done) Data()->InsertDataAt(at, data);
    } else if (!FCaret.InHex || !InsertHexText(text, at)) {
      // Reached from the character column or when InsertHexText refused the text. It refuses
      // before inserting, so nothing goes in twice.
      InsertRawBytes(at, text);
    }
    // The insertion is expected to have carried the caret behind the pasted bytes, so the two
    // offsets enclose them.
    if (Options() & editPersistentSelection) SelectOffsets(false, at, FCaret.Offset);
  }
  ScrollToCaret();
}

// Checks the whole text in a first pass and builds the bytes in a second, so a refusal leaves the
// data untouched. Separators do not bind pairs: "4A 6f" and "4 A6 f" both give 0x4A and 0x6F,
// while "4A6" is refused for its odd digit.
bool TVXEditorHex::InsertHexText(AnsiStringView text, std::int64_t offset) {
  std::size_t digits = 0;
  for (unsigned char c : text) {
    if (c <= 32) continue;
    if (NibbleOf(c) < 0) return false;
    ++digits;
  }
  // Text of separators alone spells no bytes: it pastes as itself.
  if (digits == 0 || digits % 2 != 0) return false;
  AnsiString bytes;
  bytes.reserve(digits / 2);
  // Holds the first digit of a pair until the second arrives; -1 means none is waiting.
  int high = -1;
  for (unsigned char c : text) {
    if (c <= 32) continue;
    const int nibble = NibbleOf(c);
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<char>((high << 4) | nibble));
      high = -1;
    }
  }
  if (Data()) InsertRawBytes(offset, bytes);
  return true;
}

// ---- Search set-up ----

void TVXEditorHex::Find(bool backward, bool skipSelection, TVXDataCursor& start,
                        TVXDataCursor& limit, std::int64_t& rangeFirst, std::int64_t& rangeLast,
                        bool& canWrap, bool& inRange) {
  canWrap = false;
  if (!Data()) return;
  const std::int64_t size = Data()->Size;
  const std::int64_t caret = FCaret.Offset;
  std::int64_t from = caret;
  const bool caretAtSelectionEnd =
      HasSelection() && (caret == FSelection.StartOffset || caret == FSelection.EndOffset);
  // A request on entry and an answer on return: with neither a search range nor a selection to
  // make one from, inRange is cleared below and the whole data is searched.
  if (inRange && (HasSearchRange() || HasSelection())) {
    // An empty selection never replaces the search range.
    if (HasSelection() && !FSearchRange.ContainsRange(FSelection)) SelectionToSearchRange();
    std::int64_t low = 0, high = 0;
    FSearchRange.GetOrderedOffsets(low, high);
    // First and last follow the direction of the search: backward through 10 to 50 runs from 50 to
    // 10.
    rangeFirst = backward ? high : low;
    rangeLast = backward ? low : high;
    if (caretAtSelectionEnd && !FSelection.Equals(FSearchRange))
      from = rangeFirst;
    else if (!FSearchRange.ContainsAfter(FCaret))
      from = rangeFirst;
    canWrap = backward ? from < rangeFirst : from > rangeFirst;
  } else {
    inRange = false;
    ClearSearchRange();
    // Picks the end that passes over the selection or takes it in again. For a selection from 10
    // to 20, skipping starts a forward search at 20 and a backward one at 10; without skipping the
    // two change places.
    if (caretAtSelectionEnd)
      from = (FSelection.IsForward() != backward) == skipSelection ? FSelection.EndOffset
                                                                   : FSelection.StartOffset;
    rangeFirst = backward ? size : 0;
    rangeLast = backward ? 0 : size;
    // Wrapping makes sense only if the start leaves part of the data behind: from 40 in 100 bytes,
    // either direction does.
    canWrap = backward ? from < size : from > 0;
  }
  start = TVXDataCursor(from);
  limit = TVXDataCursor(rangeLast);
  Data()->LocateCursor(start);
  Data()->LocateCursor(limit);
  // FindFromEnd uses this as the limit of a wrapped pass.
  SearchStart = from;
  SearchWrapped = false;
}

void TVXEditorHex::FindNext(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                            std::int64_t& rangeLast, bool wrapped, bool& inRange) {
  FindFromEnd(false, start, limit, rangeFirst, rangeLast, wrapped, inRange);
}

void TVXEditorHex::FindPrevious(TVXDataCursor& start, TVXDataCursor& limit,
                                std::int64_t& rangeFirst, std::int64_t& rangeLast, bool wrapped,
                                bool& inRange) {
  FindFromEnd(true, start, limit, rangeFirst, rangeLast, wrapped, inRange);
}

// Starts at the edge of the range instead of at the caret. A wrapped pass stops where the first
// one began: after a search from 40 to 100, it covers 0 to 40.
void TVXEditorHex::FindFromEnd(bool backward, TVXDataCursor& start, TVXDataCursor& limit,
                               std::int64_t& rangeFirst, std::int64_t& rangeLast, bool wrapped,
                               bool& inRange) {
  if (!Data()) return;
  std::int64_t low = 0, high = Data()->Size;
  if (inRange && (HasSearchRange() || HasSelection())) {
    // A wrapped pass keeps the range it began with, even if the selection now lies elsewhere.
    if (!wrapped && HasSelection() && !FSearchRange.ContainsRange(FSelection))
      SelectionToSearchRange();
    FSearchRange.GetOrderedOffsets(low, high);
  } else {
    inRange = false;
    ClearSearchRange();
  }
  const std::int64_t first = backward ? high : low, last = backward ? low : high;
  rangeFirst = first;
  rangeLast = last;
  if (!wrapped) SearchStart = first;
  start = TVXDataCursor(first);
  limit = TVXDataCursor(wrapped ? SearchStart : last);
  Data()->LocateCursor(start);
  Data()->LocateCursor(limit);
  SearchWrapped = wrapped;
}

}  // namespace scandroft
