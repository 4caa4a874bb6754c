/*
 * Checks how key presses, typed characters, input method text and edit commands sent to an editor
 * view turn into calls on its model. Most tests use a stub model that logs each call as text:
 * Prepare sets a known state and empties the log, a key or command goes into the view, and
 * TakeCalls returns the log joined by " | " and empties it again. Undo steps and the mode callback
 * write to the same log, so their order shows as well. The shortcut table is global to all views,
 * so a test that edits it has to restore it. The last tests run against a real text model instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor_model/undo.h"
#include "editor_model/view/editor_shortcuts.h"
#include "editor_model/view/msg_view.h"
#include "tests/editor_model/support/screen_rig.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft::test {
namespace {

// Each row is checked in both directions, so the texts must be in the form ShortCutToText writes:
// Ctrl, Shift, Alt, then the key. Function keys are counted from vkF1, which makes F5 vkF1 + 4 and
// F24 vkF1 + 23.
TEST(ShortCutTextTest, NamesRoundTrip) {
  const std::pair<const char*, TShortCut> rows[] = {
      {"Ctrl+Shift+Z", TShortCut(scCtrl | scShift | 'Z')},
      {"Alt+Left", TShortCut(scAlt | vkLeft)},
      {"Shift+F5", TShortCut(scShift | (vkF1 + 4))},
      {"Ctrl+Enter", TShortCut(scCtrl | vkReturn)},
      {"F24", TShortCut(vkF1 + 23)},
      {"Ctrl+Shift+Alt+PgDown", TShortCut(scCtrl | scShift | scAlt | vkNext)},
      {"7", TShortCut('7')},
  };
  for (auto [text, shortCut] : rows) {
    EXPECT_EQ(TextToShortCut(text), shortCut) << text;
    EXPECT_EQ(ShortCutToText(shortCut), text);
  }
  // Reading is more lenient than writing: the case and the order of the modifiers do not matter.
  EXPECT_EQ(TextToShortCut("shift+ctrl+del"), TShortCut(scCtrl | scShift | vkDelete));
  // A name that cannot be read gives scNone rather than a partial shortcut: "Ctrl+" has no key,
  // and F0 and F25 lie just outside F1 to F24.
  for (const char* bad : {"", "Hyper+X", "Ctrl+", "F0", "F25", "Ctrl+Foo"})
    EXPECT_EQ(TextToShortCut(bad), scNone) << bad;
  // The mouse button and double-click bits of the shift state have no place in a shortcut and are
  // dropped.
  EXPECT_EQ(ShortCut(vkLeft, ssShift | ssLeft | ssDouble), TShortCut(scShift | vkLeft));
}

// An undo step that notes when it runs.
class TNoteItem final : public TUndoItem {
 public:
  // calls is held by reference and has to outlive the step; the fixture passes the model's own
  // log.
  explicit TNoteItem(std::vector<std::string>& calls) : FCalls(calls) {}
  std::string GetCaption() const override { return "note"; }
  std::string GetDescription() const override { return "note"; }
  void Undo() override { FCalls.push_back("undo"); }
  void Redo() override { FCalls.push_back("redo"); }
  // Nothing is merged; Prepare counts on two added items staying two separate steps.
  TUndoItem* Merge(TUndoItem&) override { return nullptr; }

 private:
  std::vector<std::string>& FCalls;
};

// The screen view over the spy model, with one step to undo and one to
// redo; a selection, when asked for, runs from offset 2 to 5.
class KeysTest : public ::testing::Test {
 protected:
  KeysTest() {
    // The view gets its size before the model is attached. The mode callback writes into the
    // model's log, so a mode change appears in order with the model calls.
    view.Resized(400, 300);
    view.SetModel(&model);
    view.OnModeChanged = [this](TVXEditorBaseView&) { model.Calls.push_back("mode"); };
  }
  // model is declared after view and is destroyed first, so the view is detached here while both
  // still exist.
  ~KeysTest() override { view.SetModel(nullptr); }

  // Brings the model to a known state before each row. ScrollLock, ReadOnly and TypeOver are not
  // reset here; tests that vary the first two set them per row. The caret is put at 0 even when
  // there is a selection, which is why the rows for jumping to a selection end can see it move.
  void Prepare(TVXEditorOptions options, bool selection, bool withUndo = true) {
    model.SetOptions(options);
    model.Selection = TTextSelectionRange{};
    model.Caret.Offset = 0;
    if (selection) {
      model.Selection.Start.Offset = 2;
      model.Selection.End.Offset = 5;
    }
    if (withUndo) {
      undo = std::make_unique<TUndoBase>();
      undo->AddUndoItem(std::make_unique<TNoteItem>(model.Calls));
      undo->AddUndoItem(std::make_unique<TNoteItem>(model.Calls));
      // Undoing one of the two steps leaves one to undo and one to redo.
      undo->Undo();
      model.Undo = undo.get();
    } else {
      model.Undo = nullptr;
    }
    // Has to come last: the Undo above has just written "undo" into the log.
    model.Calls.clear();
  }

  // Keys as the rig names them; true when the last one was consumed.
  bool Press(std::string_view keys) {
    bool consumed = false;
    std::size_t at = 0;
    while (at < keys.size()) {
      std::size_t end = keys.find(' ', at);
      if (end == std::string_view::npos) end = keys.size();
      TShortCut shortCut = TextToShortCut(keys.substr(at, end - at));
      // Catches a misspelt key in a table, which would otherwise go to the view as no key at all.
      EXPECT_NE(shortCut, scNone) << keys;
      consumed = view.KeyDown(KeyOf(shortCut), ShiftOf(shortCut));
      at = end + 1;
    }
    return consumed;
  }

  TTestViewHost host;
  TVXEditorMsgView view{host};
  std::unique_ptr<TUndoBase> undo;  // outlives the model, which clears it
  TStubEditor model{&view};
};

struct TKeyRow {
  // One or more shortcuts separated by a space; Consumed speaks for the last of them.
  const char* Keys;
  TVXEditorOptions Options;
  bool Selection;
  bool ScrollLock;
  // The expected log for the whole key sequence. Empty means that nothing was logged, which can
  // still go with a consumed key.
  const char* Calls;
  bool Consumed;
};

constexpr TVXEditorOptions kCtrlScroll = editCtrlScroll;
constexpr TVXEditorOptions kLockScroll = editCtrlScroll | editScrollLock;
constexpr TVXEditorOptions kPersistent = editPersistentSelection;

// The less obvious rows: with editPersistentSelection, Backspace and Del leave the selection
// alone, but Ctrl+Del still deletes it. Shift+Alt+Del deletes nothing and merely scrolls. Scroll
// Lock without editScrollLock has no effect. Ctrl+Alt+B without a selection and Shift+F5 without a
// remembered position are consumed although they do nothing. Ctrl+Shift+B followed by Ctrl+Shift+E
// selects 0-0 because the caret stays at 0 in between.
const TKeyRow kKeyRows[] = {
    // Arrows.
    {"Up", 0, false, false, "CaretUp", true},
    {"Shift+Up", 0, false, false, "CaretUp ExpandSel=1", true},
    {"Ctrl+Up", 0, false, false, "CaretUp WholeUnit=1", true},
    {"Shift+Alt+Down", 0, false, false, "CaretDown ExpandSel=1 Rectangular=1", true},
    {"Alt+Up", 0, false, false, "JumpToItem Upward=1", true},
    {"Alt+Down", 0, false, false, "JumpToItem", true},
    {"Ctrl+Alt+Up", 0, false, false, "InstantSearch Backward=1", true},
    {"Ctrl+Alt+Down", 0, false, false, "InstantSearch", true},
    {"Left", 0, false, false, "CaretLeft", true},
    {"Alt+Left", 0, false, false, "CaretLeft Rectangular=1", true},
    {"Ctrl+Shift+Right", 0, false, false, "CaretRight WholeUnit=1 ExpandSel=1", true},
    // Ctrl scrolls with editCtrlScroll; Scroll Lock swaps the roles when
    // editScrollLock is set too.
    {"Ctrl+Up", kCtrlScroll, false, false, "Scroll up Count=1 | MoveCaretIntoView", true},
    {"Ctrl+Down", kCtrlScroll, false, false, "Scroll down Count=1 | MoveCaretIntoView", true},
    {"Up", kCtrlScroll, false, false, "CaretUp", true},
    {"Up", kCtrlScroll, false, true, "CaretUp", true},
    {"Up", kLockScroll, false, true, "Scroll up Count=1 | MoveCaretIntoView", true},
    {"Ctrl+Up", kLockScroll, false, true, "CaretUp", true},
    // Pages, Home and End.
    {"PgUp", 0, false, false, "CaretUp WholePage=1 ScrollAlong=1", true},
    {"Shift+PgDown", 0, false, false, "CaretDown WholePage=1 ExpandSel=1 ScrollAlong=1", true},
    {"Ctrl+Shift+PgDown", kCtrlScroll, false, false, "MoveCaretIntoView | CaretDown WholePage=1",
     true},
    {"Home", 0, false, false, "CaretHome", true},
    {"Ctrl+Shift+End", 0, false, false, "CaretEnd WholeText=1 ExpandSel=1", true},
    {"Alt+Shift+Home", 0, false, false, "CaretHome ExpandSel=1 Rectangular=1", true},
    {"Home", kLockScroll, false, true, "Scroll up ToEnd=1 Count=1 | MoveCaretIntoView", true},
    {"End", kCtrlScroll, false, true, "CaretEnd", true},
    // Enter and Tab.
    {"Enter", 0, false, false, "NewLine", true},
    {"Ctrl+Enter", 0, false, false, "InsertPageBreak", true},
    {"Tab", 0, false, false, "Tab", true},
    {"Shift+Tab", 0, false, false, "Tab Backward=1", true},
    {"Ctrl+Tab", 0, false, false, "", false},
    // Backspace.
    {"Backspace", 0, false, false, "Backspace", true},
    {"Backspace", 0, true, false, "DeleteSelection", true},
    {"Backspace", kPersistent, true, false, "Backspace", true},
    {"Ctrl+Backspace", 0, false, false, "BeheadWord", true},
    {"Ctrl+Backspace", 0, true, false, "DeleteSelection", true},
    {"Ctrl+Backspace", kPersistent, true, false, "BeheadWord", true},
    {"Ctrl+Shift+Backspace", 0, false, false, "BeheadLine", true},
    {"Alt+Backspace", 0, false, false, "undo", true},
    {"Alt+Shift+Backspace", 0, false, false, "redo", true},
    // Delete.
    {"Del", 0, false, false, "DeleteChar | ScrollToCaret", true},
    {"Del", 0, true, false, "DeleteSelection | ScrollToCaret", true},
    {"Del", kPersistent, true, false, "DeleteChar | ScrollToCaret", true},
    {"Shift+Del", 0, false, false, "CutToClipboard | ScrollToCaret", true},
    {"Ctrl+Shift+Del", 0, false, false, "TruncateLine | ScrollToCaret", true},
    {"Ctrl+Del", 0, false, false, "TruncateWord | ScrollToCaret", true},
    {"Ctrl+Del", kPersistent, true, false, "DeleteSelection | ScrollToCaret", true},
    {"Shift+Alt+Del", 0, false, false, "ScrollToCaret", true},
    // Insert.
    {"Ins", 0, false, false, "mode", true},
    {"Ctrl+Ins", 0, false, false, "CopyToClipboard", true},
    {"Shift+Ins", 0, false, false, "PasteFromClipboard", true},
    // Alt alone belongs to the menus.
    {"Alt+X", 0, false, false, "", false},
    {"Alt+F", 0, false, false, "", false},
    {"Alt+Enter", 0, false, false, "", false},
    {"Alt+Del", 0, false, false, "", false},
    // The editor's shortcuts.
    {"Ctrl+Z", 0, false, false, "undo", true},
    {"Ctrl+R", 0, false, false, "redo", true},
    {"Ctrl+X", 0, false, false, "CutToClipboard", true},
    {"Ctrl+Shift+X", 0, false, false, "CutToClipboard Append=1", true},
    {"Ctrl+C", 0, false, false, "CopyToClipboard", true},
    {"Ctrl+Shift+C", 0, false, false, "CopyToClipboard Append=1", true},
    {"Ctrl+V", 0, false, false, "PasteFromClipboard", true},
    {"Ctrl+Shift+V", 0, false, false, "PasteFromClipboard Swap=1", true},
    {"Ctrl+A", 0, false, false, "SelectAll", true},
    {"Ctrl+Y", 0, false, false, "DeleteLine", true},
    {"Ctrl+Shift+Y", 0, false, false, "DuplicateLine | CaretHome | InsertString S=copy", true},
    {"Ctrl+Shift+B Ctrl+Shift+E", 0, false, false, "Select 0-0", true},
    {"Ctrl+Shift+D", 0, true, false, "ExpandSelection", true},
    {"Ctrl+D", 0, true, false, "DuplicateSelection", true},
    {"Ctrl+M", 0, true, false, "MoveSelection", true},
    {"Ctrl+Alt+B", 0, true, false, "SetCaret 2 | ScrollToCaretCentered", true},
    {"Ctrl+Alt+E", 0, true, false, "SetCaret 5 | ScrollToCaretCentered", true},
    {"Ctrl+Alt+B", 0, false, false, "", true},
    {"Shift+F5", 0, false, false, "", true},
    {"Ctrl+Q", 0, false, false, "", false},
    {"F5", 0, false, false, "", false},
};

TEST_F(KeysTest, TheKeyTable) {
  for (const TKeyRow& row : kKeyRows) {
    Prepare(row.Options, row.Selection);
    // Set for each row, since Prepare does not touch the host and a lock would carry over to the
    // next row.
    host.ScrollLock = row.ScrollLock;
    const bool consumed = Press(row.Keys);
    EXPECT_EQ(model.TakeCalls(), row.Calls)
        << row.Keys << " options " << row.Options << (row.Selection ? " selection" : "")
        << (row.ScrollLock ? " lock" : "");
    EXPECT_EQ(consumed, row.Consumed) << row.Keys;
    // What the window asks before its menus get the key agrees.
    TShortCut last = TextToShortCut(std::string_view(row.Keys).substr(
        std::string_view(row.Keys).rfind(' ') + 1));
    // For a single shortcut rfind returns npos, and npos + 1 wraps to 0, so the whole string is
    // used. In "Ctrl+Shift+B Ctrl+Shift+E" the space is at 12 and the last name starts at 13.
    EXPECT_EQ(view.TakesKey(KeyOf(last), ShiftOf(last)), row.Consumed) << row.Keys;
  }
}

// The shortcut table and the commands run agree for every key and
// modifier combination.
TEST_F(KeysTest, EveryShortCutOfTheTableAndNoOtherIsHandled) {
  int handled = 0;
  for (TShortCut modifiers : {scNone, scShift, scCtrl, scAlt, TShortCut(scCtrl | scShift),
                              TShortCut(scCtrl | scAlt), TShortCut(scShift | scAlt),
                              TShortCut(scCtrl | scShift | scAlt)}) {
    // Key 0 means no key and is left out, so 8 modifier sets times 255 keys are tried.
    for (TKey key = 1; key < 256; ++key) {
      const TShortCut shortCut = modifiers | key;
      // Repeated for each combination, because a handled shortcut may change the selection or use
      // up the undo step.
      Prepare(0, true);
      const bool result = view.HandleShortCut(shortCut);
      EXPECT_EQ(result, TVXEditorView::IsShortCut(shortCut)) << ShortCutToText(shortCut);
      handled += result;
    }
  }
  // The comparison above cannot notice a shortcut that vanishes from both sides at once; the fixed
  // total does. Adding or removing a default shortcut means changing this number.
  EXPECT_EQ(handled, 21);
}

// First the model has no undo list at all, then it has one that runs empty. Either way the key is
// consumed and does not go on to the window.
TEST_F(KeysTest, UndoAndRedoWithNothingToDoStillCountAsHandled) {
  for (const char* keys : {"Ctrl+Z", "Ctrl+R", "Alt+Backspace", "Alt+Shift+Backspace"}) {
    Prepare(0, false, false);
    EXPECT_TRUE(Press(keys)) << keys;
    EXPECT_EQ(model.TakeCalls(), "") << keys;
  }
  // An empty list the same.
  Prepare(0, false);
  // Prepare leaves a single step to undo, so the second press finds none and the log holds one
  // "undo".
  Press("Ctrl+Z Ctrl+Z");
  EXPECT_EQ(model.TakeCalls(), "undo");
  EXPECT_TRUE(Press("Ctrl+Z"));
  EXPECT_EQ(model.TakeCalls(), "");
}

TEST_F(KeysTest, InsertTogglesTypeOverAndTellsTheOwner) {
  Prepare(0, false);
  ASSERT_FALSE(model.TypeOver);
  Press("Ins");
  EXPECT_TRUE(model.TypeOver);
  Press("Ins");
  EXPECT_FALSE(model.TypeOver);
  // One "mode" for each press, so the owner hears of switching back as well.
  EXPECT_EQ(model.TakeCalls(), "mode | mode");
}

TEST_F(KeysTest, AKeyTheOwnerTakesGoesNoFurther) {
  Prepare(0, false);
  // The key is passed by reference; setting it to vkNone tells the view that the owner has dealt
  // with it. KeyDown then returns true without calling the model, while Right passes through
  // unchanged.
  view.OnKeyDown = [](TVXEditorView&, TKey& key, TShift) {
    if (key == vkLeft) key = vkNone;
  };
  EXPECT_TRUE(Press("Left"));
  EXPECT_EQ(model.TakeCalls(), "");
  EXPECT_TRUE(Press("Right"));
  EXPECT_EQ(model.TakeCalls(), "CaretRight");
}

TEST_F(KeysTest, GoingBackToTheLastEditPosition) {
  Prepare(0, false);
  model.Caret.Offset = 7;
  model.RememberEditPos();
  // The caret is moved away from the remembered offset, so that the jump back to 7 is a real
  // change.
  model.Caret.Offset = 0;
  model.Calls.clear();
  EXPECT_TRUE(Press("Shift+F5"));
  EXPECT_EQ(model.TakeCalls(), "SetCaret 7 | ScrollToCaret");
}

// The main window clears the selection-mark keys and moves "back to the
// last edit" to Ctrl+G; every view follows the one table.
TEST_F(KeysTest, TheTableCanMoveAndClearKeys) {
  // Restores the default table when the test is left, whatever the way out; otherwise the changed
  // keys would reach tests that run later in the same process.
  struct TRestore {
    ~TRestore() { EditorShortCuts() = TVXEditorShortCuts(); }
  } restore;
  EditorShortCuts().SetShortCut(escBeginSelection, scNone);
  EditorShortCuts().SetShortCut(escEndSelection, scNone);
  EditorShortCuts().SetShortCut(escGoToPrevEditPos, scCtrl | KeyOfLetter('G'));
  Prepare(0, false);
  model.Caret.Offset = 7;
  model.RememberEditPos();
  model.Caret.Offset = 0;
  model.Calls.clear();
  EXPECT_TRUE(Press("Ctrl+G"));
  EXPECT_EQ(model.TakeCalls(), "SetCaret 7 | ScrollToCaret");
  // Shift+F5 is in the list because moving a command to a new key has to free its old one.
  for (const char* keys : {"Shift+F5", "Ctrl+Shift+B", "Ctrl+Shift+E"}) {
    EXPECT_FALSE(Press(keys)) << keys;
    EXPECT_EQ(model.TakeCalls(), "") << keys;
    EXPECT_FALSE(TVXEditorView::IsShortCut(TextToShortCut(keys))) << keys;
  }
  // A cleared key never matches "no key".
  EXPECT_FALSE(TVXEditorView::IsShortCut(scNone));
  // Entries that were not edited keep their keys.
  EXPECT_TRUE(Press("Ctrl+Shift+D"));
}

TEST_F(KeysTest, CharactersIntoTheModel) {
  struct TCharRow {
    // One call may carry several UTF-16 units. U+1F600 is the pair D83D DE00, so the row that
    // starts with "a" passes three units and expects two model calls.
    std::u16string Text;
    bool ReadOnly;
    const char* Calls;
    bool Consumed;
  };
  const TCharRow rows[] = {
      {u"a", false, "InsertTypedCharWide C=97", true},
      {u" ", false, "InsertTypedCharWide C=32", true},
      {u"\u00e9", false, "InsertTypedCharWide C=233", true},
      {u"\ufffe", false, "InsertTypedCharWide C=65534", true},
      // Control characters are left to the window.
      {u"\t", false, "", false},
      {u"\r", false, "", false},
      {u"\x7f", false, "", false},
      {u"\uffff", false, "", false},
      // A character above U+FFFF goes in whole, never as a lone half.
      {u"\U0001F600", false, "InsertTypedText S=\U0001F600", true},
      {u"a\U0001F600", false,
       "InsertTypedCharWide C=97 | InsertTypedText S=\U0001F600", true},
      // Read-only: consumed, nothing changes.
      {u"a", true, "", true},
      {u"\U0001F600", true, "", true},
  };
  for (const TCharRow& row : rows) {
    Prepare(0, false);
    // Comes after Prepare, which leaves ReadOnly as the previous row set it.
    model.ReadOnly = row.ReadOnly;
    const bool consumed = view.KeyChar(row.Text);
    std::string calls = model.TakeCalls();
    EXPECT_EQ(calls, WideToUtf8(Utf8ToWide(row.Calls))) << WideToUtf8(row.Text);
    EXPECT_EQ(consumed, row.Consumed) << WideToUtf8(row.Text);
  }
  model.ReadOnly = false;
}

TEST_F(KeysTest, TheOwnerMayTakeOrChangeACharacter) {
  Prepare(0, false);
  // The owner can veto or replace a character through the reference: 0 swallows it but counts as
  // consumed, and "a" turned into "b" reaches the model as 98.
  view.OnKeyPress = [](TVXEditorView&, WideChar& key) {
    if (key == u'x') key = 0;
    if (key == u'a') key = u'b';
  };
  EXPECT_TRUE(view.KeyChar(u"x"));
  EXPECT_EQ(model.TakeCalls(), "");
  EXPECT_TRUE(view.KeyChar(u"a"));
  EXPECT_EQ(model.TakeCalls(), "InsertTypedCharWide C=98");
}

TEST_F(KeysTest, InputMethodResultsAndApplicationCommands) {
  Prepare(0, false);
  // A committed text goes in as one InsertString and not character by character; the empty commit
  // adds nothing to the log.
  view.ImeCommit(u"\u65e5\u672c");
  view.ImeCommit(u"");
  EXPECT_EQ(model.TakeCalls(), "InsertString S=\u65e5\u672c");
  const std::pair<int, const char*> commands[] = {
      {34, "undo"},
      {35, "redo"},
      {36, "CopyToClipboard"},
      {37, "CutToClipboard"},
      {38, "PasteFromClipboard"},
  };
  for (auto [command, calls] : commands) {
    Prepare(0, false);
    EXPECT_TRUE(view.AppCommand(command)) << command;
    EXPECT_EQ(model.TakeCalls(), calls) << command;
  }
  // The numbers next to either end of the handled range 34 to 38 are refused, so the caller can
  // pass them on.
  EXPECT_FALSE(view.AppCommand(33));
  EXPECT_FALSE(view.AppCommand(39));
}

// Calls the view through IEditCommands, the way a menu would, without any key. EditClear depends
// on the selection: it deletes the selection if there is one and a single character if not.
// EditSetSelection acts on the pairs 0, -1 for everything and -1, 0 for nothing; the two other
// pairs tried here log no call.
TEST_F(KeysTest, TheEditCommands) {
  struct TRow {
    const char* Name;
    std::function<void(IEditCommands&)> Run;
    bool Selection;
    bool WithUndo;
    const char* Calls;
  };
  const TRow rows[] = {
      {"cut", [](IEditCommands& c) { c.EditCut(); }, true, true, "CutToClipboard"},
      {"copy", [](IEditCommands& c) { c.EditCopy(); }, true, true, "CopyToClipboard"},
      {"paste", [](IEditCommands& c) { c.EditPaste(); }, false, true, "PasteFromClipboard"},
      {"clear", [](IEditCommands& c) { c.EditClear(); }, true, true, "DeleteSelection"},
      {"clear", [](IEditCommands& c) { c.EditClear(); }, false, true, "DeleteChar"},
      {"undo", [](IEditCommands& c) { c.EditUndo(); }, false, true, "undo"},
      {"undo", [](IEditCommands& c) { c.EditUndo(); }, false, false, ""},
      {"select all", [](IEditCommands& c) { c.EditSetSelection(0, -1); }, false, true,
       "SelectAll"},
      {"select none", [](IEditCommands& c) { c.EditSetSelection(-1, 0); }, true, true,
       "ClearSelection"},
      {"other", [](IEditCommands& c) { c.EditSetSelection(2, 5); }, false, true, ""},
      {"other", [](IEditCommands& c) { c.EditSetSelection(0, 3); }, false, true, ""},
  };
  for (const TRow& row : rows) {
    Prepare(0, row.Selection, row.WithUndo);
    row.Run(view);
    EXPECT_EQ(model.TakeCalls(), row.Calls) << row.Name;
  }
  // EditCanUndo is false both without an undo list and with a list whose last step has been
  // undone.
  Prepare(0, false, false);
  EXPECT_FALSE(view.EditCanUndo());
  Prepare(0, false, true);
  EXPECT_TRUE(view.EditCanUndo());
  view.EditUndo();
  EXPECT_FALSE(view.EditCanUndo());
}

// Through the text model: a character above U+FFFF is one step, in
// type-over mode too.
TEST(TypedPairTest, APairIsTypedAndUndoneWhole) {
  // typeOver indexes both arrays: 0 inserts the character before "abc", 1 replaces the "a" with
  // it.
  const char* const modes[] = {"insert", "type-over"};
  const char* const expected[] = {"\U0001F600|abc", "\U0001F600|bc"};
  for (int typeOver = 0; typeOver < 2; ++typeOver) {
    // The character takes two 16-bit units in UTF-16LE and four bytes in UTF-8, so both storage
    // forms must treat it as one character.
    for (TVXDataFormat format : {dfUTF16LE, dfUTF8}) {
      TScreenRig rig;
      TUndoBase undo;
      rig.Model->Undo = &undo;
      rig.SetState(u"|abc", format);
      rig.Model->TypeOver = typeOver;
      EXPECT_TRUE(rig.View->KeyChar(u"\U0001F600"));
      EXPECT_EQ(rig.State(), expected[typeOver]) << modes[typeOver];
      // One step and not two: otherwise a single undo would take back just part of the change.
      ASSERT_EQ(undo.UndoCount(), 1) << modes[typeOver];
      undo.Undo();
      EXPECT_EQ(rig.State(), "|abc") << modes[typeOver];
      // undo is declared after rig and destroyed before it, so the model must drop its pointer
      // first.
      rig.Model->Undo = nullptr;
    }
  }
}

TEST(TypedPairTest, KeysReachTheTextModel) {
  TScreenRig rig;
  rig.SetState(u"one two|");
  // Extending to the left puts the caret in front of the selection, hence | before «.
  rig.Keys("Ctrl+Shift+Left");
  EXPECT_EQ(rig.State(), "one |«two»");
  // Typing replaces the selected "two" with "x"; the keys below then select the whole line and Del
  // empties it.
  rig.View->KeyChar(u"x");
  EXPECT_EQ(rig.State(), "one x|");
  rig.Keys("Home Shift+End");
  EXPECT_EQ(rig.State(), "«one x|»");
  rig.Keys("Del");
  EXPECT_EQ(rig.State(), "|");
}

}  // namespace
}  // namespace scandroft::test
