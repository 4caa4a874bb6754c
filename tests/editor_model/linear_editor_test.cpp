/*
 * Checks how an editor model attaches to its text data and reacts to changes in it. The data has a
 * single Listener, which SetData points at the model and clears again on detaching, but only while
 * it still names that model. Changes then pass from the data to the model and on to the view. The
 * stub model and the recording view log what reaches them, and taking a log also empties it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editor_model/linear_editor.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::TRecordingView;
using test::TStubEditor;
using test::TTestViewHost;

// Members are destroyed in reverse order, so the model goes first, while its data and view still
// exist.
class LinearEditorTest : public ::testing::Test {
 protected:
  LinearEditorTest() { view.SetModel(&model); }

  TTestViewHost host;
  TRecordingView view{host};
  TVXEditorDataWideString data{u"hello"};  // outlives the model
  TStubEditor model{&view};
};

TEST_F(LinearEditorTest, AttachingResetsOnceAndRefreshesTheLink) {
  model.SetData(&data);
  EXPECT_EQ(data.Listener, &model);
  EXPECT_EQ(model.Data(), &data);
  EXPECT_EQ(model.TakeCalls(), "DataReset");

  data.Listener = nullptr;
  model.SetData(&data);  // already attached: no reset, the link comes back
  EXPECT_EQ(data.Listener, &model);
  EXPECT_EQ(model.TakeCalls(), "");
}

TEST_F(LinearEditorTest, DetachingLeavesTheDataWithoutListener) {
  model.SetData(&data);
  model.TakeCalls();
  model.SetData(nullptr);
  EXPECT_EQ(data.Listener, nullptr);
  EXPECT_EQ(model.Data(), nullptr);
  // Threads reading the data end first.
  EXPECT_EQ(model.TakeCalls(), "StopThreads");
}

TEST_F(LinearEditorTest, SwitchingDataReleasesTheOld) {
  TVXEditorDataWideString other(u"x");
  model.SetData(&data);
  model.SetData(&other);
  EXPECT_EQ(data.Listener, nullptr);
  EXPECT_EQ(other.Listener, &model);
  EXPECT_EQ(model.TakeCalls(), "DataReset | StopThreads | DataReset");
  model.SetData(nullptr);  // `other` goes first
}

TEST_F(LinearEditorTest, AModelNeverTakesAnotherModelsLinkAway) {
  TVXEditorDataWideString other(u"x");
  TStubEditor second(&view);
  model.SetData(&data);
  second.SetData(&data);  // the data now reports to the second model
  // model leaves data here, but the listener is already second, so it must stay. The same holds
  // below for a model that detaches or is destroyed after another took over.
  model.SetData(&other);
  EXPECT_EQ(data.Listener, &second);
  {
    TStubEditor third(&view);
    third.SetData(&other);
    model.SetData(nullptr);
    EXPECT_EQ(other.Listener, &third);
  }
  // Destroying a model whose data went elsewhere leaves that link alone.
  auto doomed = std::make_unique<TStubEditor>(&view);
  doomed->SetData(&other);
  second.SetData(&other);
  doomed.reset();
  EXPECT_EQ(other.Listener, &second);
  // A model destroyed while still attached clears the link.
  second.SetData(nullptr);
  doomed = std::make_unique<TStubEditor>(&view);
  doomed->SetData(&data);
  doomed.reset();
  EXPECT_EQ(data.Listener, nullptr);
}

TEST_F(LinearEditorTest, ChangesOfTheDataReachTheModelAndTheView) {
  model.SetData(&data);
  model.TakeCalls();
  view.TakeEvents();
  // Offsets count bytes, two per UTF-16 unit: 10 is the end of "hello", and deleting 2 bytes
  // removes just the "h".
  data.InsertTextAt(10, u" world");
  data.DeleteRange(0, 2);
  EXPECT_EQ(model.TakeCalls(), "DataInserted 10  world | DataDeleted 0 h");
  EXPECT_EQ(view.TakeEvents(), "scrollbars data scrollbars data");

  data.SetText(u"new");  // the reset stops the model's threads first
  EXPECT_EQ(model.TakeCalls(), "StopThreads | DataReset");
}

TEST_F(LinearEditorTest, ReadOnlyComesFromTheModelOrTheData) {
  model.SetData(&data);
  EXPECT_FALSE(model.GetReadOnly());
  data.ReadOnly = true;
  EXPECT_TRUE(model.GetReadOnly());
  data.ReadOnly = false;
  model.ReadOnly = true;
  EXPECT_TRUE(model.GetReadOnly());
}

TEST_F(LinearEditorTest, ConvertOffsetClampsAndAligns) {
  EXPECT_EQ(model.ConvertOffset(true, 5), 0);  // no data
  auto utf8 = TVXEditorDataBuffered::CreateFromText(u"a\u00e9b", dfUTF8);  // 61 C3 A9 62
  model.SetData(utf8.get());
  struct Case {
    bool forward;
    std::int64_t offset, expected;
  } cases[] = {
      {true, 2, 3},  {false, 2, 1}, {true, 1, 1},  {true, 4, 4},
      {true, 99, 4}, {false, 99, 4}, {true, -3, 0},
  };
  // Offset 2 falls inside the two-byte letter at 1 to 3, so it moves to 3 forwards and to 1
  // backwards. Offsets beyond the text are held to 0 and 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(model.ConvertOffset(c.forward, c.offset), c.expected);
  }
  // utf8 is local and goes before the fixture's model, so it is detached first.
  model.SetData(nullptr);
}

TEST_F(LinearEditorTest, CanModifyAsksTheView) {
  EXPECT_TRUE(model.CanModify());
  int asked = 0;
  // refresh arrives as true and is passed by reference; a handler forbids the change by setting it
  // to false. Without a handler the change is allowed.
  view.OnRefreshQuery = [&](TVXEditorBaseView& sender, bool& refresh) {
    EXPECT_EQ(&sender, &view);
    EXPECT_TRUE(refresh);
    ++asked;
    refresh = false;
  };
  EXPECT_FALSE(model.CanModify());
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace scandroft
