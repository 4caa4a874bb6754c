// Caret moves by characters, words, lines, paragraphs and pages, and the
// selection commands. Each caret command extends the selection from its
// anchor or collapses it; placing the model's own caret records one
// navigation step (the steps of one command merge).
#include <algorithm>
#include <climits>

#include "editor_model/base_view.h"
#include "editor_model/code_units.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/input.h"
#include "editor_model/macro.h"
#include "editor_model/text/text_units_internal.h"
#include "editor_model/update_scope.h"

namespace scandroft {

// Runs one caret move and then settles the selection. The anchor is chosen before the move: with 3
// to 8 selected and the caret at 8, a step to 9 selects 3 to 9, but a caret away from the
// selection's End starts a new selection where it stands. Without data or line records the move is
// skipped, as the moves read both unchecked. With persistent selections a non-empty selection
// survives a plain move.
template <typename F>
void TVXEditorText::CaretCommand(bool expandSel, bool rectangular, F&& move) {
  TUpdateScope update(*this);
  TTextCaretPos anchor =
      expandSel && FSelection.HasExtent() && FCaret.Equals(FSelection.End) ? FSelection.Start
                                                                            : FCaret;
  if (Data() && LineRecCount() >= 2) move();
  if (expandSel)
    Select(anchor, FCaret, rectangular);
  else if (!(Options() & editPersistentSelection) || FSelection.IsEmpty())
    ClearSelection();
}

// Whether the caret may stand behind a line's text: by option, or while a rectangle is extended,
// whose side may lie at a column that short lines do not reach.
bool TVXEditorText::BeyondEnd(bool expandSel, bool rectangular) const {
  return (Options() & editBeyondEOL) || (expandSel && rectangular);
}

std::int32_t TVXEditorText::CaretParagraph() { return ParagraphFromOffset(FCaret.Offset); }

bool TVXEditorText::SelectionIsMultiLine() const { return FSelection.IsMultiLine(); }

// ---- Sideways ----

void TVXEditorText::CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretLeft", [&](TMacroParamBuilder& p) {
    p.Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel).Flag("Rectangular", rectangular);
  });
  CaretCommand(expandSel, rectangular, [&] {
    std::int32_t line = FCaret.Line;
    // At the line's first column there is nothing left to pass on this line, so both kinds of move
    // go to the line above.
    if (FCaret.Column <= LineIndent(line)) {
      ToEndOfLineBefore(line);
    } else if (!wholeUnit) {
      // Lower the asked column until it is reached: a tab or a character
      // with its marks is passed in one step.
      bool beyond = FCaret.VirtualColumns > 0;
      TTextCaretPos pos = FCaret;
      for (std::int32_t column = FCaret.Column - 1;; --column) {
        // Each try starts again from the caret, so a failed one leaves no trace. For a tab from
        // column 4 to 8, the asked columns 7, 6 and 5 are not met and 4 is. The indent ends the
        // loop if no column matches.
        pos = FCaret;
        SetCaretColumn(pos, column, beyond, true, false);
        if (pos.Column == column || column <= LineIndent(line)) break;
      }
      SetCaret(pos);
    } else {
      // Passes the characters between words first, then the word before them, without leaving the
      // line: from the end of "ab, cd" to 4, and from there to 0. If no word precedes the caret,
      // it goes to column 0.
      TUnitReader reader(*Data(), FCaret.Offset);
      std::int64_t lineStart = LineStart(line);
      while (reader.Position() > lineStart && !IsWordChar(reader.PeekPrevious())) reader.Previous();
      if (reader.Position() > lineStart) {
        while (reader.Position() > lineStart && IsWordChar(reader.PeekPrevious())) reader.Previous();
        SetCaretOffset(FCaret, false, reader.Position(), false);
      } else {
        SetCaretColumn(FCaret, 0, false, true, false);
      }
    }
  });
}

void TVXEditorText::ToEndOfLineBefore(std::int32_t line) {
  // The first line has none above it, so the caret goes to the start of the text.
  if (line <= 0) {
    SetCaretOffset(FCaret, false, 0, false);
    return;
  }
  std::int32_t before = MoveVisibleLine(line, -1, -1);
  // While wrapping, the end of one line can be the same offset as the start of the next. The hint
  // names the line meant and so must be set before the offset is placed.
  WrapPointHint = before;
  SetCaretOffset(FCaret, false, LineTextEnd(before), false);
}

void TVXEditorText::CaretRight(bool wholeUnit, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretRight", [&](TMacroParamBuilder& p) {
    p.Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel).Flag("Rectangular", rectangular);
  });
  CaretCommand(expandSel, rectangular, [&] {
    std::int32_t line = FCaret.Line;
    std::int64_t contentEnd = LineTextEnd(line);
    bool beyondEnd = BeyondEnd(expandSel, rectangular);
    // At the end of the data there is no word ahead, so a word move is treated there as a move by
    // one character.
    if (!wholeUnit || FCaret.Offset >= Data()->Size) {
      // Behind the line's text the caret goes to the next line, unless it may stand beyond the
      // end; then it goes on along the same line into virtual columns.
      if (FCaret.Offset >= contentEnd && !beyondEnd) {
        if (line >= LastLine()) return;
        std::int32_t next = MoveVisibleLine(line, 1, -1);
        WrapPointHint = next;
        SetCaretOffset(FCaret, false, LineStart(next), false);
      } else {
        SetCaretColumn(FCaret, FCaret.Column + 1, beyondEnd, true, false);
      }
      return;
    }
    // The end of the data was dealt with above, so text follows this line. The caret goes to the
    // first word character of the next line, or to that line's end if it has none.
    if (FCaret.Offset >= contentEnd) {
      std::int32_t next = MoveVisibleLine(line, 1, -1);
      WrapPointHint = next;
      std::int64_t end = LineTextEnd(next);
      TUnitReader reader(*Data(), LineStart(next));
      while (reader.Position() < end && !IsWordChar(reader.PeekNext())) reader.Next();
      SetCaretOffset(FCaret, false, reader.Position(), false);
      return;
    }
    // Without ExpandSel to the next word's start, with it to a word's end.
    TUnitReader reader(*Data(), FCaret.Offset);
    // The two passes run in opposite order. Without ExpandSel the rest of the word is passed, then
    // the gap; with it the gap, then the word. In "ab  cd" from 0 the first gives 4 and the second
    // 2, and a further extending step gives 6. Both stop at the line's end.
    for (bool word : {!expandSel, expandSel})
      while (reader.Position() < contentEnd && IsWordChar(reader.PeekNext()) == word) reader.Next();
    SetCaretOffset(FCaret, false, reader.Position(), false);
  });
}

// ---- Up and down ----

bool TVXEditorText::ParagraphHasText(std::int32_t paragraph) {
  // Blanks alone do not count as text, so paragraph moves pass over such a paragraph as they do
  // over an empty one. The closing break is not read.
  std::int64_t end = ParagraphTextEnd(paragraph);
  TUnitReader reader(*Data(), FParagraphs[paragraph].Start);
  for (; reader.Position() < end; reader.Next())
    if (!IsBlank(reader.PeekNext())) return true;
  return false;
}

void TVXEditorText::CaretVertically(bool down, bool wholePage, bool wholeUnit, bool beyondEnd,
                                    bool scrollAlong) {
  const unsigned direction = down ? sdDown : sdUp;
  std::int32_t line = FCaret.Line;
  if (wholePage) {
    if (down && !scrollAlong && line < FTopLine + FLinesPerPage - 1) {
      SetCaretLine(FCaret, MoveVisibleLine(FTopLine, FLinesPerPage - 1, -1), beyondEnd);
    } else if (!down && !scrollAlong && line > FTopLine) {
      SetCaretLine(FCaret, FTopLine, beyondEnd);
    } else {
      SetCaretLine(FCaret, MoveVisibleLine(line, down ? FLinesPerPage : -FLinesPerPage, -1),
                   beyondEnd);
      Scroll(direction, true, false, 1);
    }
    return;
  }
  if (!wholeUnit) {
    SetCaretLine(FCaret, MoveVisibleLine(line, down ? 1 : -1, -1), beyondEnd);
  } else {
    // The number of the last paragraph is read from the table, which has to reach the end of the
    // text first.
    TScanWait wait(*this);
    wait.ForEnd();
    std::int32_t paragraph = CaretParagraph();
    // The last record marks the end of the text and starts no paragraph, hence the two.
    const std::int32_t last = ParagraphRecCount() - 2;
    if (down) {
      std::int32_t from = paragraph;
      while (paragraph < last) {
        ++paragraph;
        // The last paragraph is accepted even without text, so the search has an end.
        if (paragraph == last || ParagraphHasText(paragraph)) break;
      }
      // Already in the last paragraph: neither the caret nor the view moves.
      if (paragraph == from) return;
    } else {
      while (paragraph >= 1) {
        // Goes up from the paragraph's first line, so a caret in the middle of a paragraph leaves
        // it and does not stop at its start. In the first paragraph the loop does not run, and the
        // caret goes to that paragraph's first line.
        std::int32_t above = MoveVisibleLine(LineFromOffset(FParagraphs[paragraph].Start), -1, -1);
        paragraph = ParagraphFromOffset(LineStart(above));
        if (paragraph == 0 || ParagraphHasText(paragraph)) break;
      }
    }
    SetCaretLine(FCaret, LineFromOffset(FParagraphs[paragraph].Start), beyondEnd);
  }
  if (scrollAlong) Scroll(direction, false, false, 1);
}

void TVXEditorText::CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                              bool rectangular) {
  TMacroScope macro(*this, "CaretDown", [&](TMacroParamBuilder& p) {
    p.Flag("WholePage", wholePage).Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel);
    p.Flag("ScrollAlong", scrollAlong).Flag("Rectangular", rectangular);
  });
  CaretCommand(expandSel, rectangular, [&] {
    CaretVertically(true, wholePage, wholeUnit, BeyondEnd(expandSel, rectangular), scrollAlong);
  });
}

void TVXEditorText::CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                            bool rectangular) {
  TMacroScope macro(*this, "CaretUp", [&](TMacroParamBuilder& p) {
    p.Flag("WholePage", wholePage).Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel);
    p.Flag("ScrollAlong", scrollAlong).Flag("Rectangular", rectangular);
  });
  CaretCommand(expandSel, rectangular, [&] {
    CaretVertically(false, wholePage, wholeUnit, BeyondEnd(expandSel, rectangular), scrollAlong);
  });
}

// ---- Home and End ----

void TVXEditorText::CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretHome", [&](TMacroParamBuilder& p) {
    p.Flag("WholeText", wholeText).Flag("WholePage", wholePage).Flag("ExpandSel", expandSel);
    p.Flag("Rectangular", rectangular);
  });
  CaretCommand(expandSel, rectangular, [&] {
    if (wholeText) {
      SetCaretOffset(FCaret, false, 0, false);
    } else if (wholePage) {
      SetCaretLine(FCaret, FTopLine, Options() & editBeyondEOL);
    } else {
      // Home goes to the first character that is not a blank, and to column 0 if the caret is
      // already there: with four spaces of indent, from 7 to 4, then 0, then 4 again.
      if (Options() & editSmartHomeKey) {
        std::int64_t end = LineTextEnd(FCaret.Line);
        TUnitReader reader(*Data(), LineStart(FCaret.Line));
        while (reader.Position() < end && (reader.PeekNext() == u' ' || reader.PeekNext() == u'\t'))
          reader.Next();
        // Virtual columns are checked too: on a line of blanks alone, a caret beyond the end has
        // the same offset as the place sought but is not there yet.
        if (FCaret.Offset != reader.Position() || FCaret.VirtualColumns > 0) {
          SetCaretOffset(FCaret, false, reader.Position(), false);
          return;
        }
      }
      SetCaretColumn(FCaret, 0, false, false, false);
    }
  });
}

void TVXEditorText::CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretEnd", [&](TMacroParamBuilder& p) {
    p.Flag("WholeText", wholeText).Flag("WholePage", wholePage).Flag("ExpandSel", expandSel);
    p.Flag("Rectangular", rectangular);
  });
  CaretCommand(expandSel, rectangular, [&] {
    if (wholeText) {
      // The last record gives the end of the text only once the scan has got there.
      TScanWait wait(*this);
      wait.ForEnd();
      SetCaretOffset(FCaret, false, FParagraphs.Last().Start, false);
    } else if (wholePage) {
      SetCaretLine(FCaret, MoveVisibleLine(FTopLine, FLinesPerPage - 1, -1),
                   Options() & editBeyondEOL);
    } else {
      // Asks for a column no line reaches; as standing beyond the end is not allowed here, the
      // caret stops at the end of the line's text.
      SetCaretColumn(FCaret, INT32_MAX, false, true, false);
    }
  });
}

// ---- Selection commands ----

void TVXEditorText::ExpandSelection(bool fixedStart, bool rectangular) {
  TMacroScope macro(*this, "ExpandSelection", [&](TMacroParamBuilder& p) {
    p.Flag("FixedStart", fixedStart).Flag("Rectangular", rectangular);
  });
  if (fixedStart) {
    Select(FSelection.Start, FCaret, rectangular);
    return;
  }
  // Start stays the anchor while the caret is on its forward side; otherwise the selection turns
  // round on its End. With 10 to 20 selected, a caret at 30 gives 10 to 30, one at 15 gives 10 to
  // 15, and one at 5 gives 20 to 5.
  std::int64_t start = FSelection.Start.Offset, caret = FCaret.Offset;
  bool fromStart = FSelection.IsForward() ? caret > start : caret < start;
  TTextCaretPos anchor = fromStart ? FSelection.Start : FSelection.End;
  Select(anchor, FCaret, rectangular);
}

void TVXEditorText::SelectAll() {
  TMacroScope macro(*this, "SelectAll");
  if (!Data()) return;
  SelectOffsets(false, 0, Data()->Size);
}

// Takes ordered offsets and keeps the direction of the old selection. The caret is then put on
// End, because CaretCommand goes on extending a selection only when it finds the caret there.
void TVXEditorText::SelectWidened(std::int64_t low, std::int64_t high) {
  TUpdateScope update(*this);
  bool forward = FSelection.IsForward();
  SelectOffsets(false, forward ? low : high, forward ? high : low);
  TTextCaretPos end = FSelection.End;
  SetCaret(end);
}

void TVXEditorText::SelectFullParas() {
  TMacroScope macro(*this, "SelectFullParas");
  if (!Data() || LineRecCount() < 2) return;
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  std::int32_t first = ParagraphFromOffset(low);
  std::int32_t last = ParagraphFromOffset(high);
  std::int64_t end = FParagraphs[last].Start;
  // A selection that ends right at a paragraph's start does not take that paragraph in. With
  // starts at 0, 10 and 20, the range 3 to 10 becomes 0 to 10, while 3 to 12 becomes 0 to 20. An
  // empty range at 10 still gets its paragraph, 10 to 20.
  if (!(high == end && last != first)) end = FParagraphs[last + 1].Start;
  SelectWidened(FParagraphs[first].Start, end);
}

void TVXEditorText::SelectFullUnits() {
  TMacroScope macro(*this, "SelectFullUnits");
  if (!Data()) return;
  // A caret in virtual space touches no word, so nothing is selected.
  if (FSelection.IsEmpty() && FCaret.VirtualColumns > 0) return;
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  if (FSelection.IsEmpty()) low = high = FCaret.Offset;
  // Each end moves outward over word characters only: a caret at 5 in "foo bar" gives 4 to 7. An
  // end that is not beside a word character stays where it is.
  TUnitReader back(*Data(), low);
  while (back.Position() > 0 && IsWordChar(back.PeekPrevious())) back.Previous();
  TUnitReader ahead(*Data(), high);
  while (ahead.Position() < Data()->Size && IsWordChar(ahead.PeekNext())) ahead.Next();
  SelectWidened(back.Position(), ahead.Position());
}

void TVXEditorText::ClearSearchRange() {
  TMacroScope macro(*this, "ClearSearchRange");
  // Leaves early so that SelectionChanged runs only when there was a range to clear.
  if (FSearchRange.IsEmpty()) return;
  FSearchRange.Start = TTextCaretPos();
  FSearchRange.End = TTextCaretPos();
  SelectionChanged();
}

// Answers true only for a double left click in the margin that it has turned into a selection. The
// line comes from the caret and not from the mouse position, so the caret must already be on the
// line clicked.
bool TVXEditorText::MarginMouseDown(TMouseButton button, TShift shift, int x, int) {
  if (button != TMouseButton::mbLeft || !(shift & ssDouble) || !View() || !Data() ||
      x > View()->PageRect.Left + FMarginWidth || LineRecCount() < 2)
    return false;
  std::int64_t start, end;
  if (FNumberLines == numParas) {
    std::int32_t paragraph = CaretParagraph();
    start = FParagraphs[paragraph].Start;
    // The end is the start of the next record, so the closing break is selected too. For the last
    // paragraph this is the record that marks the end of the text.
    end = FParagraphs[paragraph + 1].Start;
  } else {
    start = LineStart(FCaret.Line);
    end = LineStart(FCaret.Line + 1);
  }
  SelectOffsets(false, start, end);
  return true;
}

}  // namespace scandroft
