// The syntax-coloured hexadecimal model with a parser thread: rows the
// thread has not coloured yet are painted plain, and its report repaints
// them through the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>

#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_controls/syntax/syntax_data.h"
#include "platform/dispatcher.h"
#include "platform/threads.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft::test {
namespace {

// One hit of either colour is enough, so a false result means that neither occurs anywhere in the
// log.
bool PaintedInToyColours(const std::string& log) {
  return log.find("#020202") != std::string::npos || log.find("#030303") != std::string::npos;
}

TEST(HexSyntaxThreadTest, AnUncolouredPageIsPaintedPlainUntilTheThreadReports) {
  std::unique_ptr<THexRig> rig = THexRig::With<TVXEditorHexSyntax>();
  auto& model = static_cast<TVXEditorHexSyntax&>(*rig->Model);
  // The fixed seed gives the same text in each run.
  std::mt19937 random(7);
  std::string text = RandomToyText(random, 20000);
  rig->Load(text);
  TBlockParser parser;  // always on its thread
  const std::int64_t far = rig->Model->LastRow() - 20;
  // Makes the callback stop the thread once: exchange returns true from the second time on, and
  // later tokens pass straight through.
  std::atomic<bool> held{false};
  TEvent reached, open;
  parser.OnToken = [&](std::int64_t position) {
    // The position is tested first, so the flag stays unset until the thread is within 100 rows of
    // the page. Held there, at eight bytes to a row, it has not yet coloured what the page shows.
    if (position < (far - 100) * 8 || held.exchange(true)) return;
    // Signalled before the wait below; the other way round both threads would wait for each other.
    reached.SetEvent();
    open.WaitFor();
  };
  model.SetSyntaxParser(&parser);
  rig->Model->SetTopRow(far);
  reached.WaitFor();
  rig->TakePaint();
  rig->PaintPage();
  EXPECT_FALSE(PaintedInToyColours(rig->TakePaint()));
  EXPECT_TRUE(model.ThreadWaiting());
  // Emptied while the thread is still held, so an invalidation found later comes from its report.
  rig->Host.Log.clear();
  open.SetEvent();
  // The report is delivered by CheckSynchronize on this thread, so waiting without calling it
  // would never end. The count of rounds keeps a lost report from hanging the test.
  for (int i = 0; i < 2000 && (model.ThreadWaiting() || rig->Host.Log.empty()); ++i)
    CheckSynchronize(5);
  EXPECT_FALSE(model.ThreadWaiting());
  EXPECT_NE(rig->Host.LogText().find("invalidate 0,0-400,160"), std::string::npos);
  rig->PaintPage();
  EXPECT_TRUE(PaintedInToyColours(rig->TakePaint()));
  while (parser.CheckThread()) parser.WaitParsed(true, INT64_MAX);
  // Once the thread has parsed all the data, its runs must equal the styles computed directly from
  // the text.
  EXPECT_EQ(TColoringRig::CheckRuns(*model.SyntaxData(), ToyStyles(text, true)), "");
}

}  // namespace
}  // namespace scandroft::test
