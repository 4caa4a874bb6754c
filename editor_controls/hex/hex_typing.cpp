// Typing in the hexadecimal model: digits nibble by nibble in the digits'
// column, characters of the system code page in the characters' column.
#include <algorithm>

#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/hex_bracket_internal.h"
#include "editor_controls/hex/hex_undo.h"
#include "editor_model/macro.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/conversion_flag.h"
#include "foundations/unicode/encoding.h"

namespace scandroft {

namespace {

// Gives 0 to 15, or -1 for any other character, which InsertTypedChar then ignores in the digits'
// column.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void TVXEditorHex::InsertTypedChar(char c) {
  TMacroScope macro(*this, "InsertTypedChar", [&](TMacroParamBuilder& p) {
    p.Char("C", static_cast<unsigned char>(c));
  });
  if (GetReadOnly() || !Data()) return;
  if (FCaret.InHex) {
    const int digit = HexDigitValue(c);
    if (digit >= 0) TypeHexDigit(digit);
    return;
  }
  const bool persistent = Options() & editPersistentSelection;
  // Typing over needs a byte under the caret and no selection that the character would replace. At
  // the end of the data, or with such a selection, the character is inserted.
  if (TypeOver && FCaret.Offset < DataSize() && (!HasSelection() || persistent))
    TypeCharOver(static_cast<std::uint8_t>(c));
  else
    InsertSystemText(AnsiString(1, c));
}

void TVXEditorHex::InsertTypedCharWide(WideChar c) {
  // The character's byte in the system code page ("?" when it has none,
  // which sets ConversionLostCharacters), never its low eight bits.
  ConversionLostCharacters = false;
  const AnsiString bytes = EncodeText(WideStringView(&c, 1), SystemDataFormat);
  if (bytes.size() == 1) {
    // One byte takes the same way as a narrow character, so hexadecimal digits work here too.
    // Anything longer is accepted only in the characters' column.
    InsertTypedChar(bytes[0]);
  } else if (!FCaret.InHex) {
    InsertString(WideStringView(&c, 1));
  }
}

// A first digit sets the high nibble and a second one the low nibble. In insert mode A then 7
// inserts A0 and turns it into A7; typing over 3C gives AC and then A7. A second digit changes its
// byte in place in either mode.
void TVXEditorHex::TypeHexDigit(int digit) {
  std::unique_ptr<TVXEditorUndoSelection> selection;
  if (CanAddUndo()) selection = std::make_unique<TVXEditorUndoSelection>(*this, FSelection, FCaret);
  // Ownership moves into the step below, so this pointer keeps the item reachable for SetAfter.
  TVXEditorUndoSelection* after = selection.get();
  std::unique_ptr<TVXEditorUndoItem> step;
  {
    TUpdateScope update(*this);
    // The delete and insert below are covered by the one step built here and must not add steps of
    // their own. CanAddUndo was therefore asked before this.
    TUndoDisabled noUndo(*this);
    const std::int64_t at = FCaret.Offset;
    const bool second = FCaret.SecondNibble;
    std::uint8_t value = static_cast<std::uint8_t>(digit << 4);
    if ((second || TypeOver) && at < DataSize()) {
      TBytes old;
      Data()->GetRangeBytes(old, at, at + 1);
      value = second ? static_cast<std::uint8_t>((old[0] & 0xF0) | digit)
                     : static_cast<std::uint8_t>((digit << 4) | (old[0] & 0x0F));
      if (selection)
        step = std::make_unique<TVXEditorUndoHexTypeOver>(*this, std::move(selection), value,
                                                          old[0], second, at);
      Data()->DeleteRange(at, at + 1);
    } else if (selection) {
      step = std::make_unique<TVXEditorUndoHexTyping>(*this, std::move(selection), !second,
                                                      value, at);
    }
    Data()->InsertBytesAt(at, TBytes{value});
    if (second)
      SetCaretTo(true, false, at + 1);
    else
      SetCaretTo(true, true, at);
    if (step) {
      // The caret has to be in its final place by now, as this is the state after the step.
      after->SetAfter(FCaret, FSelection);
      Undo->AddUndoItem(std::move(step));
    }
    ScrollToCaret();
  }
}

void TVXEditorHex::TypeCharOver(std::uint8_t byte) {
  // The bracket opens before the first change, so that deleting and inserting undo as one. The
  // caller has checked that a byte stands at the caret.
  TBracket bracket(*this, std::make_unique<TVXEditorUndoTypeOver>(*this));
  TUpdateScope update(*this);
  const std::int64_t at = FCaret.Offset;
  Data()->DeleteRange(at, at + 1);
  Data()->InsertBytesAt(at, TBytes{byte});
  ScrollToCaret();
}

void TVXEditorHex::InsertString(WideStringView s) {
  if (s.empty() || GetReadOnly() || !Data()) return;
  TMacroScope macro(*this, "InsertString", [&](TMacroParamBuilder& p) { p.Text("S", s); });
  InsertSystemText(EncodeText(s, SystemDataFormat));
}

void TVXEditorHex::InsertSystemText(const AnsiString& bytes) {
  if (bytes.empty()) return;
  TUpdateScope update(*this);
  if (!(Options() & editPersistentSelection)) DeleteSelection();
  TBracket bracket(*this, std::make_unique<TVXEditorUndoTyping>(*this));
  // The caret's offset is read only now, because deleting the selection may have moved it.
  InsertRawBytes(FCaret.Offset, bytes);
}

void TVXEditorHex::InsertPageBreak() {
  TMacroScope macro(*this, "InsertPageBreak");
  InsertString(u"\f");
}

// There are no rectangular spans here, so the text goes in as one run at the caret.
void TVXEditorHex::InsertRectangularString(WideStringView s) { InsertString(s); }

}  // namespace scandroft
