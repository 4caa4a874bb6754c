/*
 * Checks what editor commands leave in an attached recorder and what replaying them does. The
 * fixture joins a stub model, a recording view and a recorder; tests run commands on the model and
 * compare the recorder's macro, as text from DescribeMacro, or the stub's own call log with
 * literals. Recording runs only between StartRecording, which creates the macro, and
 * StopRecording, which moves it out and leaves the recorder without one.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "editor_model/macro.h"
#include "editor_model/viewable_editor.h"
#include "tests/editor_model/support/macro_recorder.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::DescribeMacro;
using test::TRecordingView;
using test::TStubEditor;
using test::TTestMacroRecorder;
using test::TTestViewHost;

class MacroTest : public ::testing::Test {
 protected:
  MacroTest() {
    view.SetModel(&model);
    view.MacroRecorder = &recorder;
  }

  // Declaration order is construction order here: view takes host and model takes the view's
  // address, so host has to come first and view before model.
  TTestViewHost host;
  TRecordingView view{host};
  TStubEditor model{&view};
  TTestMacroRecorder recorder;
};

TEST_F(MacroTest, ACommandCallingOthersRecordsOneEntry) {
  recorder.StartRecording();
  model.DuplicateLine();
  model.NewLine();  // recording resumed after the compound command
  // The call log shows the nested CaretHome and InsertString, while the macro below holds only the
  // outer command. Were the nested ones recorded too, replay would run them twice.
  EXPECT_EQ(model.TakeCalls(), "DuplicateLine | CaretHome | InsertString S=copy | NewLine");
  EXPECT_EQ(DescribeMacro(*recorder.Macro), "DuplicateLine\nNewLine\n");
  EXPECT_EQ(recorder.SuspendCount, 0);
}

TEST_F(MacroTest, ParameterEncoding) {
  recorder.StartRecording();
  model.CaretDown(false, false, false, false, false);
  model.CaretDown(true, false, true, false, true);
  // One, two and four UTF-8 bytes: the last character is a surrogate pair in the model's text and
  // has to come out as a single sequence.
  model.InsertString(u"a\u00e9\U0001F600");
  model.InsertTypedCharWide(u'\u20ac');
  // Recorded as 233, the unsigned value of the byte; a signed char would give -23.
  model.InsertTypedChar('\xe9');
  model.DropTextBeforeAfter(model.Caret, u"<b>", u"</b>", false, true);
  std::unique_ptr<TMacro> macro = recorder.StopRecording();
  ASSERT_EQ(macro->Commands.size(), 6u);
  EXPECT_EQ(macro->Commands[0]->Params, nullptr);  // all false: no list at all
  EXPECT_EQ(macro->Commands[0]->Target, &recorder);
  // Flags that are false are left out, so the second CaretDown names three of its five. The caret
  // position given to DropTextBeforeAfter is not recorded either.
  EXPECT_EQ(DescribeMacro(*macro),
            "CaretDown\n"
            "CaretDown WholePage=1 ExpandSel=1 Rectangular=1\n"
            "InsertString S=a\xc3\xa9\xf0\x9f\x98\x80\n"
            "InsertTypedCharWide C=8364\n"
            "InsertTypedChar C=233\n"
            "DropTextBeforeAfter Before=<b> After=</b> Indent=1\n");
}

TEST_F(MacroTest, NothingIsRecordedWithoutAMacroOrWhileSuspended) {
  model.NewLine();
  EXPECT_EQ(recorder.Macro, nullptr);
  recorder.StartRecording();
  SuspendRecording(recorder);
  model.NewLine();
  ResumeRecording(recorder);
  EXPECT_TRUE(recorder.Macro->Commands.empty());
  view.MacroRecorder = nullptr;
  EXPECT_FALSE(model.IsRecordingMacro());
}

TEST_F(MacroTest, AnErrorInsideACommandResumesRecording) {
  recorder.StartRecording();
  // The exception destroys the scope object while the stack unwinds, and that has to undo its
  // suspension. The entry stays in the macro although the command failed.
  EXPECT_THROW(
      {
        TMacroScope macro(model, "SelectAll");
        throw std::runtime_error("command failed");
      },
      std::runtime_error);
  EXPECT_EQ(recorder.SuspendCount, 0);
  EXPECT_EQ(DescribeMacro(*recorder.Macro), "SelectAll\n");
}

TEST_F(MacroTest, TheBaseCommandsRecordThemselves) {
  recorder.StartRecording();
  model.BeginSelection();
  model.EndSelection();
  model.GoToPrevEditPos();
  EXPECT_EQ(DescribeMacro(*recorder.Macro), "BeginSelection\nEndSelection\nGoToPrevEditPos\n");
}

TEST_F(MacroTest, ARecordedMacroReplaysTheSameCalls) {
  recorder.StartRecording();
  model.CaretRight(true, true, false);
  model.InsertString(u"x\ny");
  model.Tab(true);
  model.CopyToClipboard(true);
  model.DropText(model.Caret, u"drop", true, false, false);
  model.ExpandSelection(false, true);
  model.DuplicateLine();
  model.InstantSearch(false);
  std::unique_ptr<TMacro> macro = recorder.StopRecording();
  std::string original = model.TakeCalls();

  // StopRecording has emptied the recorder, so the replay on the shared view adds no new entries.
  // DuplicateLine has to produce its nested calls again from its single entry.
  TStubEditor other(&view);
  test::ReplayMacro(other, *macro);
  EXPECT_EQ(other.TakeCalls(), original);
}

TEST_F(MacroTest, ReplayRefusesUnknownNames) {
  TMacroCommand command(&recorder, "NoSuchCommand", nullptr);
  EXPECT_THROW(test::ReplayCommand(model, command), EArgumentError);
}

}  // namespace
}  // namespace scandroft
