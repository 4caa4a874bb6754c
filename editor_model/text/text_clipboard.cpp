// Copy, cut and paste through the program's clipboard, and the commands
// that insert dropped text.
#include <memory>

#include "editor_model/base_view.h"
#include "editor_model/clipboard/clip.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/macro.h"
#include "editor_model/text/text_batch_internal.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/update_scope.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/unicode/conversion_flag.h"
#include "foundations/unicode/string_tools.h"

namespace scandroft {

namespace {

constexpr std::int64_t kWholeClip = 2147483647;

// Reports lost characters to the view once the command is done.
class TLossReport {
 public:
  // The flag is global state, so it is reset here and losses from earlier conversions don't count
  // against this command. PasteFromClipboard's clip branch returns before making its own report
  // and PasteClip makes one, so a paste never nests two of them.
  explicit TLossReport(TVXEditorText& model) : FModel(model) { ConversionLostCharacters = false; }
  ~TLossReport() {
    // Callers declare the report ahead of their batch and update scopes. C++ destroys locals in
    // reverse order, so the view hears of the loss only after both scopes have closed, and it does
    // so on early returns as well. The model may have no view.
    if (ConversionLostCharacters && FModel.View()) FModel.View()->ViewChanged();
  }
  TLossReport(const TLossReport&) = delete;
  TLossReport& operator=(const TLossReport&) = delete;

 private:
  TVXEditorText& FModel;
};

}  // namespace

// Gives the text's own line break kind when it is one of lbkCRLF to lbkCR, else CRLF. The cast
// only works while the lbk and lbs values agree. InsertTextIndented also uses the result as an
// index into LineBreakTexts, so every value returned here needs an entry there.
std::uint8_t TVXEditorText::ClipboardStyle() const {
  if (FLineBreakKind >= lbkCRLF && FLineBreakKind <= lbkCR)
    return static_cast<std::uint8_t>(FLineBreakKind);
  return lbsCRLF;
}

// The macro command is recorded before it is known whether there is anything to copy, so a copy on
// the empty last paragraph is still recorded but leaves the clipboard alone.
void TVXEditorText::CopyToClipboard(bool append) {
  if (!Data()) return;
  TMacroScope macro(*this, "CopyToClipboard",
                    [&](TMacroParamBuilder& p) { p.Flag("Append", append); });
  std::unique_ptr<TVXEditorData> data;
  if (HasSelection()) {
    data = GetSelectedData();
  } else {
    // The caret's paragraph with its line break; nothing on the empty last one.
    const std::int32_t paragraph = CaretParagraph();
    const std::int64_t start = FParagraphs[paragraph].Start;
    // Reads the entry after the caret's paragraph, so FParagraphs must hold a closing entry behind
    // the last paragraph. Where both starts are equal there is no text to copy.
    const std::int64_t next = FParagraphs[paragraph + 1].Start;
    if (start >= next) return;
    data = Data()->CopyRange(start, next);
  }
  if (!data) return;
  const bool rectangular = HasSelection() && FSelection.Rectangular;
  // A rectangular copy names a line break style in every case. A plain copy names one only if
  // FUniformLineBreaks is set, and otherwise passes 0.
  const std::uint8_t style = rectangular || FUniformLineBreaks ? ClipboardStyle() : 0;
  // Ownership of the data moves to the clipboard here; the pointer is empty afterwards.
  ClipboardExt().SetEditorData(std::move(data), append, rectangular ? copyColumn : copyText,
                               style);
}

// Tries the sources in a fixed order: a clip, the editor's own data, Unicode text, then byte text.
// All of them are read in full before the text is touched, because a swap writes to the same
// clipboard.
void TVXEditorText::PasteFromClipboard(bool swap) {
  if (!CanEdit()) return;
  TMacroScope macro(*this, "PasteFromClipboard");
  TClipboardExt& clipboard = ClipboardExt();
  if (clipboard.HasClip()) {
    // Once the clipboard says it has a clip, the other formats are not tried, even if GetClip
    // returns null; nothing is pasted then.
    if (std::unique_ptr<TClip> clip = clipboard.GetClip(nullptr, nullptr, kWholeClip, u""))
      PasteClip(*clip, swap);
    return;
  }
  TLossReport loss(*this);
  const std::uint8_t style = ClipboardStyle();
  std::unique_ptr<TVXEditorData> data;
  bool rectangular = false;
  if (clipboard.HasEditorData()) {
    data = clipboard.GetEditorData(true, style);
    rectangular = data && clipboard.HasColumnText();
  }
  // A block that gives no data is as good as none: the text formats follow.
  // A column copy held as text still pastes as a column.
  if (!data && clipboard.HasUnicodeText()) {
    data = TVXEditorDataBuffered::CreateFromText(clipboard.GetUnicodeText(style), Data()->Format);
    // The selection's shape has to be read here, since ClearForPaste may remove the selection
    // before the insertion.
    rectangular = (HasSelection() && FSelection.Rectangular) || clipboard.HasColumnText();
  } else if (!data && clipboard.HasText()) {
    data = TVXEditorDataBuffered::CreateFromBytes(clipboard.GetTextInFormat(style),
                                                  SystemDataFormat);
    rectangular = (HasSelection() && FSelection.Rectangular) || clipboard.HasColumnText();
  }
  // Leaving before the batch opens means an empty paste neither deletes the selection nor cuts it
  // in a swap, and adds no undo step.
  if (!data || data->Size == 0) return;

  // The two undo types don't convert to each other, so one branch is spelled out as a pointer to
  // the base class to give the conditional a common type.
  TBatchScope batch(*this, swap ? std::unique_ptr<TVXEditorUndoEdit>(
                                      std::make_unique<TVXEditorUndoPasteSwap>(*this))
                                : std::make_unique<TVXEditorUndoPaste>(*this));
  TUpdateScope update(*this);
  ClearForPaste(swap);
  if (rectangular) {
    WideString text;
    data->GetAllText(text);
    // The text has been copied out, so the data object is released before the insertion and the
    // two don't stay in memory together.
    data.reset();
    // A copy, not a reference: the insertion moves FCaret, and the selection needs the old place.
    TTextCaretPos start = FCaret;
    InsertRectangularString(text);
    if (Options() & editPersistentSelection) {
      if (Wrapping()) UpdatePosLine(start, true);
      Select(start, FCaret, true);
    }
    return;
  }
  std::int64_t at = FCaret.Offset;
  // A caret beyond the line's end has no text under it, so the gap is filled with real spaces
  // first. With offset 10, 3 virtual columns and a size that grows from 100 to 103, the data goes
  // in at 13.
  if (FCaret.VirtualColumns > 0) {
    const std::int64_t size = Data()->Size;
    Data()->InsertTextAt(at, WideString(FCaret.VirtualColumns, u' '));
    at += Data()->Size - size;
  }
  // Measured again after the padding. The growth gives the inserted length, since data may have
  // been handed over by then and a converted copy can differ in size. Continuing from 13, growth
  // from 103 to 108 puts the caret at 18, and a persistent selection covers 13 to 18 without the
  // padding.
  const std::int64_t size = Data()->Size;
  // In the text's own format the data takes the object over, and the undo
  // record keeps it; otherwise a converted copy goes in.
  Data()->InsertDataAt(at, data);
  ClampOffset(at + (Data()->Size - size));
  if (Options() & editPersistentSelection) SelectOffsets(false, at, FCaret.Offset);
}

// With persistent selection and no swap neither branch runs, so the selected text stays and the
// paste goes in at the caret.
void TVXEditorText::ClearForPaste(bool swap) {
  if (swap) {
    CutToClipboard(false);
  } else if (!(Options() & editPersistentSelection)) {
    DeleteSelection();
  }
}

void TVXEditorText::PasteClip(const TClip& clip, bool swap) {
  TLossReport loss(*this);
  TBatchScope batch(*this, swap ? std::unique_ptr<TVXEditorUndoEdit>(
                                      std::make_unique<TVXEditorUndoPasteSwap>(*this))
                                : std::make_unique<TVXEditorUndoPaste>(*this));
  TUpdateScope update(*this);
  // A before/after clip keeps the selection unless swapping, because DropTextBeforeAfter must
  // still find it to put its two parts around it.
  if (swap || clip.Kind != ckBeforeAfter) ClearForPaste(swap);
  switch (clip.Kind) {
    case ckRectangular:
      InsertRectangularString(clip.Text);
      break;
    case ckBeforeAfter:
      DropTextBeforeAfter(FCaret, clip.Before, clip.After, false, clip.Indent);
      break;
    default:
      if (clip.Indent) {
        InsertTextIndented(clip.Text);
      } else {
        InsertString(clip.Text);
      }
  }
}

// The old selection is only cleared, its text stays. If both rectangular and indent are set,
// rectangular wins and indent has no effect.
void TVXEditorText::DropText(const TCaretPos& position, WideStringView text, bool select,
                             bool rectangular, bool indent) {
  if (!CanEdit() || text.empty()) return;
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
  TMacroScope macro(*this, "DropText", [&](TMacroParamBuilder& p) {
    p.Text("Before", text).Flag("Select", select).Flag("Rectangular", rectangular).Flag("Indent",
                                                                                       indent);
  });
  TUpdateScope update(*this);
  ClearSelection();
  SetCaret(position);
  // Taken from FCaret after SetCaret, not from position, so the selection starts where the caret
  // actually landed.
  TTextCaretPos start = FCaret;
  if (rectangular) {
    InsertRectangularString(text);
  } else if (indent) {
    InsertTextIndented(text);
  } else {
    InsertString(text);
  }
  if (select || (Options() & editPersistentSelection)) {
    if (Wrapping()) UpdatePosLine(start, true);
    Select(start, FCaret, rectangular);
  }
}

void TVXEditorText::DropTextBeforeAfter(const TCaretPos& position, WideStringView before,
                                        WideStringView after, bool select, bool indent) {
  if (!CanEdit() || (before.empty() && after.empty())) return;
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
  TMacroScope macro(*this, "DropTextBeforeAfter", [&](TMacroParamBuilder& p) {
    if (!before.empty()) p.Text("Before", before);
    if (!after.empty()) p.Text("After", after);
    p.Flag("Select", select).Flag("Indent", indent);
  });
  TUpdateScope update(*this);
  auto insert = [&](WideStringView s) {
    if (s.empty()) return;
    if (indent) {
      InsertTextIndented(s);
    } else {
      InsertString(s);
    }
  };
  const bool selectResult = select || (Options() & editPersistentSelection);
  // PasteClip passes FCaret itself as the position, so the test against the selection has to come
  // before the caret is moved.
  const TTextCaretPos& target = AsTextCaretPos(position);
  if (HasSelection() && FSelection.Contains(target)) {
    // Around the selection: it stays and ends up between the two.
    std::int64_t low, high;
    // Both ends are fetched before the selection is cleared, and high is then shifted by what the
    // first insertion added. For a selection 5 to 9 with 2 units before and 3 after, the caret
    // goes to 5, then to 11, and ends at 14; the result selects 5 to 14.
    FSelection.GetOrderedOffsets(low, high);
    ClampOffset(low);
    ClearSelection();
    const std::int64_t size = Data()->Size;
    insert(before);
    ClampOffset(high + (Data()->Size - size));
    insert(after);
    if (selectResult) SelectOffsets(false, low, FCaret.Offset);
    return;
  }
  ClearSelection();
  SetCaret(target);
  const std::int64_t start = FCaret.Offset;
  insert(before);
  const std::int64_t middle = FCaret.Offset;
  // With an after part, the caret returns between the two parts, ready for typing, and nothing is
  // selected even if that was asked for. Only a lone before part can be selected.
  if (!after.empty()) {
    insert(after);
    ClampOffset(middle);
  } else if (selectResult) {
    SelectOffsets(false, start, FCaret.Offset);
  }
}

// Within one model the work goes to MoveSelection or DuplicateSelection, which get the drop
// position. Between two models the text is inserted here first and deleted from the source last; a
// read-only source keeps its text, so a move from it becomes a copy.
void TVXEditorText::DropMove(TVXViewableEditor& source, const TCaretPos& position, bool move) {
  auto* text = dynamic_cast<TVXEditorText*>(&source);
  if (!text || !CanEdit() || !text->HasSelection()) return;
  if (text == this) {
    if (move) {
      MoveSelection(&position);
    } else {
      DuplicateSelection(&position);
    }
    return;
  }
  WideString selected;
  text->GetSelectedText(selected);
  {
    // The inner block closes this model's batch and update before the source is changed. The
    // source's selection is still intact inside it, so its shape can decide how the text is
    // inserted.
    TUpdateScope update(*this);
    TBatchScope batch(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
    // The drop goes in beside this model's own selection, never over it.
    ClearSelection();
    SetCaret(position);
    if (text->FSelection.Rectangular) {
      InsertRectangularString(selected);
    } else {
      InsertString(selected);
    }
  }
  // The source records its deletion in its own undo list.
  if (move && !text->GetReadOnly()) text->DeleteSelection();
}

bool TVXEditorText::CanDropFrom(TVXViewableEditor& source, const TCaretPos&) {
  if (GetReadOnly()) return false;
  auto* text = dynamic_cast<TVXEditorText*>(&source);
  return text && text->HasSelection();
}

// Lines after the first are indented to the caret's column; the first continues at the caret and
// needs none. At column 4, "a", break, "b" becomes "a", break, four spaces, "b". A break at the
// very end gets the spaces too.
void TVXEditorText::InsertTextIndented(WideStringView text) {
  if (!CanEdit()) return;
  // Converting first leaves a single kind of break, so the loop below can look for one string. The
  // column is also read before inserting, since InsertString moves the caret.
  WideString lines = ConvertLineBreaks(ClipboardStyle(), text);
  const std::int32_t column = FCaret.Column;
  if (column > 0) {
    const WideStringView lineBreak = LineBreakTexts[ClipboardStyle()];
    const WideString indented = WideString(lineBreak) + WideString(column, u' ');
    WideString result;
    for (std::size_t p = 0; p < lines.size();) {
      if (lines.compare(p, lineBreak.size(), lineBreak) == 0) {
        result += indented;
        p += lineBreak.size();
      } else {
        result += lines[p++];
      }
    }
    lines = std::move(result);
  }
  InsertString(lines);
}

}  // namespace scandroft
