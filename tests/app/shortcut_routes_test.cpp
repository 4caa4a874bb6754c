/*
 * Checks in two tables how a key stroke in a given pane is turned into a command, and which
 * strokes an edit box keeps for itself. The routing test passes each row through Command, which
 * folds the returned route into one string, so a row can state its outcome as text: a pane
 * command, a window command, nothing, or not routed. The strokes are built by Ctrl and Plain, or
 * written out in braces where the fourth flag is needed. The tests share no state and need no
 * window.
 */
#include "app/panes/shortcut_routes.h"

#include <string>

#include <gtest/gtest.h>

namespace scandroft {
namespace {

using P = TPaneKind;

// The braces fill key, Ctrl, Shift and a fourth flag that stays false here.
TKeyStroke Ctrl(int key, bool shift = false) { return {key, true, shift, false}; }
TKeyStroke Plain(int key, bool shift = false) { return {key, false, shift, false}; }

// For example, the editor pane gives "ActionNew" for Ctrl+N and "window:ActionNewInstance" with
// Shift added.
std::string Command(P pane, const TKeyStroke& key, bool running = false) {
  const TShortCutRoute route = RouteShortCut(pane, key, running);
  // Asked before the target, so a stroke left to others ("-") is kept apart from one taken and
  // dropped ("").
  if (!route.Handled) return "-";
  if (route.Target == TShortCutRoute::None) return "";
  return std::string(route.Target == TShortCutRoute::Window ? "window:" : "") + route.Command;
}

TEST(ShortCutRoutes, EachPaneAnswersItsOwnKeysAndTheOthersSwallowThem) {
  const struct {
    P Pane;
    TKeyStroke Key;
    const char* Command;  // "-": not routed; "": routed to nothing
  } cases[] = {
      {P::Action, Ctrl('S'), "ActionSave"},
      {P::Assistant, Ctrl('S'), ""},
      {P::None, Ctrl('S'), ""},
      {P::Undo, Ctrl('S'), ""},
      {P::FileSelector, Ctrl('N'), "ActionClear"},
      {P::Library, Ctrl('N'), "ActionNew"},
      {P::Results, Ctrl('N'), "ActionClear"},
      {P::Editor, Ctrl('N'), "ActionNew"},
      {P::Assistant, Ctrl('N', true), "window:ActionNewInstance"},
      {P::Editor, Ctrl('N', true), "window:ActionNewInstance"},
      {P::Undo, Ctrl('O'), "ActionSelect"},
      {P::Library, Ctrl('O'), "ActionOpen"},
      {P::Results, Ctrl('S', true), "ActionExport"},
      {P::Editor, Ctrl('S', true), "ActionSaveAs"},
      {P::Action, Ctrl('S', true), ""},
      {P::FileSelector, Ctrl('E'), "ActionEditor"},
      {P::Results, Ctrl('E', true), "ActionQuillon"},
      {P::Editor, Ctrl('E'), ""},
      {P::Results, Ctrl('P'), "ActionPrint"},
      {P::FileSelector, Ctrl('P'), ""},
      {P::Results, Plain(kKeyF11), "ActionWordWrap"},
      {P::Editor, Plain(kKeyF11), "ActionWordWrap"},
      {P::FileSelector, Plain(kKeyF11), ""},
      {P::Results, Plain(kKeyF11, true), ""},
      {P::Editor, Plain(kKeyF11, true), "ActionNumberLines"},
      {P::Editor, Ctrl(kKeyF11, true), "ActionAutoIndent"},
      {P::Editor, Ctrl(kKeyF11), ""},
      {P::Editor, {kKeyF11, false, false, true}, ""},
      {P::Editor, {'S', true, false, true}, ""},
      // Not routed: the focused control or the menus have them.
      {P::Action, Ctrl('C'), "-"},
      {P::Editor, Ctrl('Y'), "-"},
      {P::Action, Plain('S'), "-"},
      {P::Action, Plain('S', true), "-"},
      {P::Results, Ctrl('Q'), "-"},
      // Anywhere.
      {P::FileSelector, Plain(kKeyF1), "window:ActionHelpContents"},
      {P::Editor, Plain(kKeyF5), "window:ActionPreview"},
      {P::None, Plain(kKeyF9), "window:ActionExecute"},
      {P::Results, Plain(kKeyF9, true), "window:ActionQuickExecute"},
      {P::Results, Ctrl(kKeyF9), "-"},
      {P::Action, Plain(kKeyEscape), "-"},
  };
  // No row passes running, so the Escape row is tested with nothing running.
  for (const auto& c : cases)
    EXPECT_EQ(Command(c.Pane, c.Key), c.Command)
        << static_cast<int>(c.Pane) << " key " << c.Key.Key << (c.Key.Ctrl ? " ctrl" : "")
        << (c.Key.Shift ? " shift" : "");
  // During a run plain Escape aborts, while with Shift it stays unrouted.
  EXPECT_EQ(Command(P::Action, Plain(kKeyEscape), true), "window:ActionAbort");
  EXPECT_EQ(Command(P::Action, Plain(kKeyEscape, true), true), "-");
}

TEST(ShortCutRoutes, EditBoxesKeepCtrlAloneWithTheirFiveLetters) {
  for (int key : {'V', 'A', 'C', 'X', 'Z'}) {
    EXPECT_TRUE(IsEditBoxKey(Ctrl(key)));
    EXPECT_FALSE(IsEditBoxKey(Ctrl(key, true)));
    EXPECT_FALSE(IsEditBoxKey(Plain(key)));
    // The fourth flag spoils the match just as Shift does.
    EXPECT_FALSE(IsEditBoxKey({key, true, false, true}));
  }
  // The int braces give the list one element type, without which the loop's list could not be
  // deduced.
  for (int key : {int{'S'}, int{'N'}, int{'Y'}, int{kKeyF11}}) EXPECT_FALSE(IsEditBoxKey(Ctrl(key)));
}

}  // namespace
}  // namespace scandroft
