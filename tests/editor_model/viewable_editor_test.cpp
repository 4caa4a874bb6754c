/*
 * Checks how an editor model holds back view notifications during nested updates, closes nested
 * command levels, decides whether undo may be recorded, and keeps edit positions and a selection
 * anchor. The fixture connects a stub model to a recording view. The model's calls and the view's
 * events are collected as text, and the Take functions hand them over for comparison. Several
 * tests reuse one model for many cases, so counters and flags must be back at rest after each
 * case.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "editor_model/undo.h"
#include "editor_model/viewable_editor.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::TRecordingView;
using test::TStubEditor;
using test::TTestViewHost;

// Fills in the offset alone; a test that needs columns sets them itself.
TTextCaretPos At(std::int64_t offset) {
  TTextCaretPos pos;
  pos.Offset = offset;
  return pos;
}

class ViewableEditorTest : public ::testing::Test {
 protected:
  // The model already got the view's address, but the view must also be told which model it shows,
  // or it receives no events from it.
  ViewableEditorTest() { view.SetModel(&model); }

  // U BeginUpdate, E EndUpdate, N EndUpdateNoRedraw, C caret moved,
  // D data changed, S selection moved, B scroll bars; | marks the event log.
  void Run(const std::string& script) {
    for (char step : script) {
      switch (step) {
        case 'U': model.BeginUpdate(); break;
        case 'E': model.EndUpdate(); break;
        case 'N': model.EndUpdateNoRedraw(); break;
        case 'C': model.NotifyCaretMoved(); break;
        case 'D': model.NotifyDataChanged(); break;
        case 'S': model.NotifySelectionMoved(); break;
        case 'B': model.NotifyScrollBars(); break;
        case '|': view.Events.push_back("|"); break;
        // FAIL leaves Run alone, so the calling test goes on with the rest of its checks.
        default: FAIL() << "bad step " << step;
      }
    }
  }

  // The view needs the host and the model needs the view, so they are built in this order and
  // destroyed in reverse, the model first.
  TTestViewHost host;
  TRecordingView view{host};
  TUndoBase undo;  // outlives the model, which clears it
  TStubEditor model{&view};
};

TEST_F(ViewableEditorTest, DeferredNotifications) {
  struct Case {
    const char* script;
    const char* events;
  } cases[] = {
      {"C", "scrollbars caret"},
      {"D", "scrollbars data"},
      {"S", "selection"},
      {"B", "scrollbars"},
      {"UCDE", "scrollbars caret data"},
      // Each once, always in the order scroll bars, caret, selection, data.
      {"UDSCBDCE", "scrollbars caret selection data"},
      {"UUCE|E", "| scrollbars caret"},  // the inner EndUpdate only counts down
      {"USN", "selection"},
      {"UE", ""},
  };
  // Notifications outside an update arrive at once, those inside are collected as flags. In
  // "UDSCBDCE" the two D and the two C therefore give one "data" and one "caret". "USN" shows that
  // ending without redraw still reports a moved selection.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(view.TakeEvents(), c.events);
    // A level left open would hold back the events of the next case.
    EXPECT_TRUE(model.NotUpdating());
  }
}

TEST_F(ViewableEditorTest, AModelNotShownKeepsItsFlags) {
  TStubEditor other(&view);
  view.SetModel(&other);
  // The view shows the other model now, so this update ends without events but keeps its caret,
  // selection and scroll bar flags.
  Run("UCSE");
  EXPECT_EQ(view.TakeEvents(), "");
  // Also takes the view off the local model, which is destroyed before the view.
  view.SetModel(&model);
  Run("UE");  // the next update while shown sends them
  EXPECT_EQ(view.TakeEvents(), "scrollbars caret selection");
  // Sending has cleared the flags, so a second empty update has nothing to report.
  Run("UE");
  EXPECT_EQ(view.TakeEvents(), "");
}

TEST_F(ViewableEditorTest, CommandLevels) {
  struct Level {
    bool changed;
    bool keepStructure;
  };
  struct Case {
    const char* name;
    int depth;
    // Needs one entry for each level opened by depth, since the loop below closes one level per
    // entry.
    std::vector<Level> closes;  // innermost first
    const char* calls;
  } cases[] = {
      {"one level without change", 1, {{false, false}}, "Lock | CommandDone | Unlock"},
      {"one level with change", 1, {{true, false}}, "Lock | Unlock | DataModified"},
      {"inner change counts once", 3, {{true, true}, {true, false}, {false, false}},
       "Lock | Unlock | DataModified"},
      {"outer level keeps its structure flag", 2, {{true, false}, {false, true}},
       "Lock | Unlock | DataModified keep"},
      {"no level changes", 2, {{false, false}, {false, false}}, "Lock | CommandDone | Unlock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.depth; ++i) model.BeginCommandLevel();
    // A change at an inner level is carried outwards: with closes true, true, false the outermost
    // level still reports DataModified, and just once. In these rows "keep" follows the flag of
    // the outermost level: true then false gives none, false then true gives "keep".
    for (const Level& level : c.closes) model.EndCommandLevel(level.changed, level.keepStructure);
    EXPECT_EQ(model.TakeCalls(), c.calls);
    EXPECT_TRUE(model.NotInCommand());
    EXPECT_EQ(model.UndoDisableCount(), 0);
  }
}

TEST_F(ViewableEditorTest, TheFollowUpRecordsNothing) {
  model.Undo = &undo;
  // Starts as true, so the test also fails if the follow-up does not run at all.
  bool couldAdd = true;
  model.OnFollowUp = [&] { couldAdd = model.CanAddUndo(); };
  model.BeginCommand(true);
  EXPECT_TRUE(model.CanAddUndo());
  model.EndCommand(true, false);
  EXPECT_FALSE(couldAdd);
  EXPECT_TRUE(model.CanAddUndo());
}

TEST_F(ViewableEditorTest, AnErrorInTheFollowUpRestoresCountersAndPassesOn) {
  model.OnFollowUp = [] { throw std::runtime_error("follow-up failed"); };
  // Both rounds use the same model, so a counter left wrong by the first error would disturb the
  // second round.
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed);
    model.BeginCommandLevel();
    model.BeginCommandLevel();
    model.EndCommandLevel(changed, false);
    // The follow-up runs when the outermost level closes, so the inner close above does not throw.
    // That inner close brings in the change, while this one reports none.
    EXPECT_THROW(model.EndCommandLevel(false, false), std::runtime_error);
    EXPECT_EQ(model.TakeCalls(), changed ? "Lock | Unlock | DataModified"
                                         : "Lock | CommandDone | Unlock");
    EXPECT_EQ(model.UndoDisableCount(), 0);
    EXPECT_TRUE(model.NotInCommand());
  }
  // The next command starts clean: no change is left over.
  model.OnFollowUp = nullptr;
  // The last round ended with a change. If its flag had survived the exception, this command would
  // log DataModified instead of CommandDone.
  model.BeginCommandLevel();
  model.EndCommandLevel(false, false);
  EXPECT_EQ(model.TakeCalls(), "Lock | CommandDone | Unlock");
}

// An item whose undo asks whether the model may record.
class TProbeItem final : public TUndoItem {
 public:
  TProbeItem(TVXViewableEditor& model, bool& seen) : FModel(model), FSeen(seen) {}
  std::string GetCaption() const override { return "probe"; }
  std::string GetDescription() const override { return "probe"; }
  void Undo() override { FSeen = FModel.CanAddUndo(); }
  void Redo() override { FSeen = FModel.CanAddUndo(); }

 private:
  TVXViewableEditor& FModel;
  bool& FSeen;
};

TEST_F(ViewableEditorTest, CanAddUndo) {
  EXPECT_FALSE(model.CanAddUndo());  // no undo list
  model.Undo = &undo;
  EXPECT_TRUE(model.CanAddUndo());
  model.DisableUndo();
  // The calls are counted: after two disables, one enable is not enough.
  model.DisableUndo();
  model.EnableUndo();
  EXPECT_FALSE(model.CanAddUndo());
  model.EnableUndo();
  EXPECT_TRUE(model.CanAddUndo());

  // Set to true beforehand, so that a step that did not run would be noticed. While an undo or
  // redo runs the model must refuse new items, or the step would record itself.
  bool seen = true;
  undo.AddUndoItem(std::make_unique<TProbeItem>(model, seen));
  undo.Undo();
  EXPECT_FALSE(seen);
  seen = true;
  undo.Redo();
  EXPECT_FALSE(seen);
}

TEST_F(ViewableEditorTest, DestroyingAModelClearsItsUndoList) {
  bool seen = false;
  {
    TStubEditor doomed(&view);
    doomed.Undo = &undo;
    undo.AddUndoItem(std::make_unique<TProbeItem>(doomed, seen));
    undo.AddUndoItem(std::make_unique<TProbeItem>(doomed, seen));
    // Leaves one item on either list, so both have to be cleared. The items refer to the doomed
    // model and would otherwise point to a destroyed object.
    undo.Undo();
  }
  EXPECT_EQ(undo.UndoCount(), 0);
  EXPECT_EQ(undo.RedoCount(), 0);
}

TEST_F(ViewableEditorTest, EditPositionRing) {
  for (int offset : {1, 2, 3, 4, 5}) {
    model.Caret = At(offset);
    model.RememberEditPos();
  }
  model.RememberEditPos();  // the same caret again: stored once
  ASSERT_EQ(model.EditPositionCount(), 4);
  std::string ring;
  // Entry 0 is the oldest: five positions in four places leave 2, 3, 4 and 5.
  for (int i = 0; i < 4; ++i)
    ring += std::to_string(AsTextCaretPos(*model.EditPosition(i)).Offset);
  EXPECT_EQ(ring, "2345");  // the fifth dropped the first
  EXPECT_EQ(model.EditPositionIndex(), 3);

  model.Caret = At(9);
  model.TakeCalls();
  std::string visited;
  // Storing 9 turns the ring into 3, 4, 5, 9. The walk starts before the new entry with 5, 4, 3,
  // then wraps around to 9, 5, 4.
  for (int i = 0; i < 6; ++i) {
    model.GoToPrevEditPos();
    visited += std::to_string(model.Caret.Offset);
  }
  // The place left is remembered first (dropping 2), then the ring cycles.
  EXPECT_EQ(visited, "543954");
  // The caret is placed first, so that the scrolling goes to the new position.
  EXPECT_EQ(model.Calls.front(), "SetCaret 5");
  EXPECT_EQ(model.Calls.at(1), "ScrollToCaret");
}

TEST_F(ViewableEditorTest, GoToPrevEditPosOnAnEmptyRingDoesNothing) {
  model.GoToPrevEditPos();
  EXPECT_EQ(model.TakeCalls(), "");
}

TEST_F(ViewableEditorTest, BeginAndEndSelection) {
  struct Case {
    const char* name;
    bool persistent;
    std::int64_t selStart, selEnd;  // equal: no selection
    bool rectangular;
    std::int64_t beginAt;  // -1: no BeginSelection
    // Here too -1 means that the call, EndSelection, is left out.
    std::int64_t endAt;
    const char* calls;
  } cases[] = {
      {"no anchor: end only sets one", false, 0, 0, false, -1, 7, ""},
      {"anchor to caret", false, 0, 0, false, 3, 7, "Select 3-7"},
      {"anchor to caret, backwards", false, 0, 0, false, 9, 2, "Select 9-2"},
      {"rectangular flag of the selection kept", false, 4, 4, true, 3, 7, "Select 3-7 rect"},
      {"not persistent: a selection is ignored", false, 2, 6, false, 3, 7, "Select 3-7"},
      {"persistent: begin moves the start", true, 2, 6, false, 4, -1, "Select 4-6"},
      {"persistent: end moves the end", true, 2, 6, false, -1, 9, "Select 2-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case, since an anchor left by one case would change the next.
    TStubEditor m(&view, c.persistent ? editPersistentSelection : 0);
    m.Selection.Start = At(c.selStart);
    m.Selection.End = At(c.selEnd);
    // The columns get the same numbers as the offsets, because At leaves them untouched.
    m.Selection.Start.Column = static_cast<int>(c.selStart);
    m.Selection.End.Column = static_cast<int>(c.selEnd);
    m.Selection.Rectangular = c.rectangular;
    if (c.beginAt >= 0) {
      m.Caret = At(c.beginAt);
      m.BeginSelection();
    }
    // Runs after BeginSelection, whose anchor it uses. With no anchor and no persistent selection,
    // as in the first case, it sets the anchor at 7 and selects nothing.
    if (c.endAt >= 0) {
      m.Caret = At(c.endAt);
      m.EndSelection();
    }
    EXPECT_EQ(m.TakeCalls(), c.calls);
  }
}

TEST_F(ViewableEditorTest, EndSelectionAfterSettingTheAnchor) {
  model.Caret = At(5);
  model.EndSelection();  // no anchor yet: remembered, nothing selected
  ASSERT_NE(model.SelectionAnchor(), nullptr);
  model.Caret = At(11);
  model.EndSelection();
  EXPECT_EQ(model.TakeCalls(), "Select 5-11");
}

TEST_F(ViewableEditorTest, TextRectIsThePageWidenedByOnePixel) {
  view.PageRect = {4, 2, 397, 297};
  model.UpdateTextRect();
  // The left edge moves from 4 to 3, while the other three edges stay as they are.
  EXPECT_EQ(view.TakeEvents(), "textrect 3,2-397,297");
  EXPECT_EQ(view.TextRect(), (TRect{3, 2, 397, 297}));
}

}  // namespace
}  // namespace scandroft
