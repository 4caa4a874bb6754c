// The keyboard side of the screen view: the key-down table, the editor's
// own shortcuts, typed characters, input-method results and application
// commands.
#include "editor_model/caret_pos.h"
#include "editor_model/code_units.h"
#include "editor_model/undo.h"
#include "editor_model/view/editor_shortcuts.h"
#include "editor_model/view/editor_view.h"
#include "editor_model/viewable_editor.h"

namespace scandroft {

namespace {

// Key states can carry more bits than these three, so exact tests such as mods == ssAlt are made
// only after masking with this set.
constexpr TShift kModifiers = ssShift | ssCtrl | ssAlt;

}  // namespace

bool TVXEditorView::HasUndo() const {
  return Model() && Model()->Undo && Model()->Undo->UndoCount() > 0;
}

bool TVXEditorView::HasRedo() const {
  return Model() && Model()->Undo && Model()->Undo->RedoCount() > 0;
}

// An empty undo list makes this a no-op, so callers need no test of their own.
void TVXEditorView::UndoStep() {
  if (HasUndo()) Model()->Undo->Undo();
}

void TVXEditorView::RedoStep() {
  if (HasRedo()) Model()->Undo->Redo();
}

bool TVXEditorView::IsShortCut(TShortCut shortCut) {
  return EditorShortCuts().CommandOf(shortCut) != escNone;
}

// Tells whether KeyDown would use the key, without doing anything. It repeats KeyDown's decisions
// by hand, so a key added or dropped there has to be changed here as well.
bool TVXEditorView::TakesKey(TKey key, TShift shift) const {
  if (!Model()) return false;
  const TShift mods = shift & kModifiers;
  switch (key) {
    case vkBack:
    case vkLeft:
    case vkRight:
    case vkUp:
    case vkDown: return true;
    default: break;
  }
  // The order matters: Backspace and the arrows have been accepted above because they mean
  // something with Alt alone. Alt+Left gives true, Alt+Home stops here with false.
  if (mods == ssAlt) return false;
  switch (key) {
    case vkPrior:
    case vkNext:
    case vkHome:
    case vkEnd:
    case vkReturn:
    case vkDelete: return true;
    case vkTab: return !(mods & ssCtrl);
    // Other modifiers on Insert have no fixed meaning and are left to the shortcut table, as in
    // HandleEditKey.
    case vkInsert:
      if (mods == 0 || mods == ssCtrl || mods == ssShift) return true;
      break;
    default: break;
  }
  return IsShortCut(ShortCut(key, shift));
}

// True means that the combination belongs to a command, not that the command changed anything:
// undo with an empty list still uses up the key. False is returned without a model or for an
// unassigned combination.
bool TVXEditorView::HandleShortCut(TShortCut shortCut) {
  TVXViewableEditor* m = Model();
  if (!m) return false;
  const TEditorShortCutCommand command = EditorShortCuts().CommandOf(shortCut);
  switch (command) {
    case escUndo: UndoStep(); break;
    case escRedo: RedoStep(); break;
    case escCut: m->CutToClipboard(false); break;
    case escCutAppend: m->CutToClipboard(true); break;
    case escCopy: m->CopyToClipboard(false); break;
    case escCopyAppend: m->CopyToClipboard(true); break;
    case escPaste: m->PasteFromClipboard(false); break;
    case escPasteSwap: m->PasteFromClipboard(true); break;
    case escSelectAll: m->SelectAll(); break;
    case escDeleteLine: m->DeleteLine(); break;
    case escDuplicateLine: m->DuplicateLine(); break;
    case escBeginSelection: m->BeginSelection(); break;
    case escEndSelection: m->EndSelection(); break;
    case escExpandSelection: m->ExpandSelection(false, m->GetSelection().Rectangular); break;
    case escDuplicateSelection: m->DuplicateSelection(nullptr); break;
    case escMoveSelection: m->MoveSelection(nullptr); break;
    case escGoToSelectionStart:
    case escGoToSelectionEnd:
      // Without a selection the caret stays put, yet the key still counts as handled.
      if (m->HasSelection()) {
        const TSelectionRange& sel = m->GetSelection();
        // A copy: moving the caret may change the selection it came from.
        std::unique_ptr<TCaretPos> pos =
            (command == escGoToSelectionStart ? sel.GetStart() : sel.GetEnd()).Clone();
        m->SetCaret(*pos);
        m->ScrollToCaretCentered(true);
      }
      break;
    case escGoToPrevEditPos: m->GoToPrevEditPos(); break;
    case escInstantSearchForward: m->InstantSearch(false); break;
    case escInstantSearchBackward: m->InstantSearch(true); break;
    case escNone: return false;
  }
  return true;
}

// Needs a model; KeyDown has checked that before calling. KeyDown sends the arrows here before any
// shortcut lookup, so the Alt and Ctrl+Alt meanings are decided in this method.
bool TVXEditorView::HandleArrowUpDown(bool down, TShift shift) {
  TVXViewableEditor& m = *Model();
  const TShift mods = shift & kModifiers;
  const bool ctrl = mods & ssCtrl, sel = mods & ssShift, rect = mods & ssAlt;
  const bool ctrlScroll = m.Options() & editCtrlScroll;
  const bool scrollLock = (m.Options() & editScrollLock) && Host().ScrollLockOn();
  // Exact comparison: with Shift added neither Alt case matches, and Alt then asks for a
  // rectangular selection instead.
  if (mods == ssAlt) {
    m.JumpToItem(!down);
  } else if (mods == (ssAlt | ssCtrl)) {
    m.InstantSearch(!down);
  } else if (ctrlScroll && ctrl != scrollLock) {
    m.Scroll(down ? sdDown : sdUp, false, false, 1);
    m.MoveCaretIntoView();
  } else {
    // With editCtrlScroll Ctrl means scrolling, never a word-unit step.
    const bool wholeUnit = !ctrlScroll && ctrl;
    if (down)
      m.CaretDown(false, wholeUnit, sel, false, rect);
    else
      m.CaretUp(false, wholeUnit, sel, false, rect);
  }
  return true;
}

// Handles the keys that change text and passes the rest to the shortcut table. Needs a model.
// False tells the caller that the key was not used.
bool TVXEditorView::HandleEditKey(TKey key, TShift shift) {
  TVXViewableEditor& m = *Model();
  const TShift mods = shift & kModifiers;
  const bool ctrl = mods & ssCtrl, sel = mods & ssShift, alt = mods & ssAlt;
  // Under editPersistentSelection a selection is no target for plain Backspace and Delete, which
  // then act at the caret.
  const bool dropSelection = m.HasSelection() && !(m.Options() & editPersistentSelection);
  switch (key) {
    case vkReturn:
      if (ctrl)
        m.InsertPageBreak();
      else
        m.NewLine();
      return true;
    case vkTab:
      if (ctrl) return false;  // moves the focus between panes
      m.Tab(sel);
      return true;
    case vkBack:
      // Tested before the selection, so Alt+Backspace undoes and Alt+Shift+Backspace redoes even
      // while text is selected.
      if (alt) {
        if (sel)
          RedoStep();
        else
          UndoStep();
      } else if (dropSelection) {
        m.DeleteSelection();
      } else if (ctrl) {
        if (sel)
          m.BeheadLine();
        else
          m.BeheadWord();
      } else {
        m.Backspace();
      }
      return true;
    case vkDelete:
      if (mods == 0) {
        if (dropSelection)
          m.DeleteSelection();
        else
          m.DeleteChar();
      } else if (mods == ssShift) {
        m.CutToClipboard(false);
      } else if (ctrl && sel) {
        m.TruncateLine();
      } else if (ctrl) {
        // Tests HasSelection and not dropSelection: Ctrl+Delete removes a persistent selection
        // too.
        if (m.HasSelection())
          m.DeleteSelection();
        else
          m.TruncateWord();
      }
      m.ScrollToCaret();
      return true;
    case vkInsert:
      if (mods == 0) {
        m.TypeOver = !m.TypeOver;
        DoModeChanged();
      } else if (mods == ssCtrl) {
        m.CopyToClipboard(false);
      } else if (mods == ssShift) {
        m.PasteFromClipboard(false);
      } else {
        return HandleShortCut(ShortCut(key, shift));
      }
      return true;
    default: return HandleShortCut(ShortCut(key, shift));
  }
}

// The OnKeyDown handler comes first, even without a model. It may replace the key, and the new one
// is then processed, or set vkNone to swallow it, which reports the key as handled.
bool TVXEditorView::KeyDown(TKey key, TShift shift) {
  if (OnKeyDown) {
    OnKeyDown(*this, key, shift);
    if (key == vkNone) return true;
  }
  TVXViewableEditor* m = Model();
  if (!m) return false;
  const TShift mods = shift & kModifiers;
  const bool ctrl = mods & ssCtrl, sel = mods & ssShift, rect = mods & ssAlt;
  // Alt alone opens menus, except with keys the editor gives a meaning.
  if (mods == ssAlt && key != vkBack && key != vkLeft && key != vkRight && key != vkUp &&
      key != vkDown)
    return false;
  const bool ctrlScroll = m->Options() & editCtrlScroll;
  const bool scrollLock = (m->Options() & editScrollLock) && Host().ScrollLockOn();
  // The same rule as in HandleArrowUpDown; the two must stay alike or the paging keys and the
  // arrows would disagree about Ctrl.
  const bool scrollMode = ctrlScroll && ctrl != scrollLock;
  switch (key) {
    case vkUp: return HandleArrowUpDown(false, shift);
    case vkDown: return HandleArrowUpDown(true, shift);
    case vkLeft: m->CaretLeft(ctrl, sel, rect); return true;
    case vkRight: m->CaretRight(ctrl, sel, rect); return true;
    case vkPrior:
    case vkNext: {
      const bool down = key == vkNext;
      // Paging in scroll mode starts from a caret brought into view and passes no selection flag,
      // so Shift does not extend the selection here.
      if (scrollMode) {
        m->MoveCaretIntoView();
        if (down)
          m->CaretDown(true, false, false, false, false);
        else
          m->CaretUp(true, false, false, false, false);
      } else if (down) {
        m->CaretDown(true, false, sel, true, rect);
      } else {
        m->CaretUp(true, false, sel, true, rect);
      }
      return true;
    }
    case vkHome:
    case vkEnd: {
      const bool end = key == vkEnd;
      // Only scroll lock matters here. Ctrl does not switch Home and End to scrolling, since it is
      // passed on to CaretHome and CaretEnd.
      if (ctrlScroll && scrollLock) {
        m->Scroll(end ? sdDown : sdUp, false, true, 1);
        m->MoveCaretIntoView();
      } else if (end) {
        m->CaretEnd(ctrl, false, sel, rect);
      } else {
        m->CaretHome(ctrl, false, sel, rect);
      }
      return true;
    }
    default: return HandleEditKey(key, shift);
  }
}

// One code unit goes in as a typed character, a surrogate pair as text. In a read-only view the
// text is dropped silently, though KeyChar still reports it as consumed.
void TVXEditorView::InsertTyped(WideStringView text) {
  if (!Model() || ReadOnly()) return;
  if (text.size() == 1)
    Model()->InsertTypedCharWide(text[0]);
  else
    Model()->InsertTypedText(text);
}

// Takes the text unit by unit and returns true if at least one was inserted or swallowed by the
// handler. For "a", a tab and a surrogate pair, the loop inserts "a", skips the tab and inserts
// the pair in one call.
bool TVXEditorView::KeyChar(WideStringView text) {
  bool consumed = false;
  for (std::size_t i = 0; i < text.size();) {
    // A pair above U+FFFF goes in as one: half a character is no text.
    const std::size_t n =
        i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]) ? 2 : 1;
    WideChar key = text[i];
    WideString unit(text.substr(i, n));
    i += n;
    if (OnKeyPress) {
      OnKeyPress(*this, key);
      if (key == 0) {
        consumed = true;
        continue;
      }
      // A handler can replace a single unit only. For a pair it sees the high surrogate, and
      // nothing but setting 0 has an effect.
      if (n == 1) unit[0] = key;
    }
    // Return, Tab and Backspace have already acted in KeyDown, so inserting their control
    // characters would handle them twice. The test follows the handler and so covers replaced
    // characters too.
    if (n == 1 && (key < 32 || key == 127 || key == 0xFFFF)) continue;
    InsertTyped(unit);
    consumed = true;
  }
  return consumed;
}

// The finished text goes in with one call, without OnKeyPress being asked for each character.
void TVXEditorView::ImeCommit(WideStringView text) {
  if (Model() && !text.empty()) Model()->InsertString(text);
}

// False is for commands that are not handled here, or for a missing model. As with shortcuts, undo
// and redo return true even if there was nothing to do.
bool TVXEditorView::AppCommand(int command) {
  TVXViewableEditor* m = Model();
  if (!m) return false;
  switch (command) {
    case 34: UndoStep(); return true;
    case 35: RedoStep(); return true;
    case 36: m->CopyToClipboard(false); return true;
    case 37: m->CutToClipboard(false); return true;
    case 38: m->PasteFromClipboard(false); return true;
    default: return false;
  }
}

}  // namespace scandroft
