// Our schemes colouring texts above the foreground limit on the parser
// thread, with edits landing while it runs: once the thread is done, every
// byte has the style a whole colouring gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_syntax_data.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/scheme_text.h"

namespace scandroft::test {
namespace {

void WaitDone(TSyntaxParserThreaded& parser) {
  while (parser.CheckThread()) parser.WaitParsed(true, INT64_MAX);
}

// The example repeated past the foreground limit.
std::string LargeSample(const TCSCSParser& parser) {
  std::string text;
  while (text.size() <= static_cast<std::size_t>(parser.SyncLimit) + 4096)
    text += parser.Example + "\r\n";
  return text;
}

TEST(CSCSThreadTest, IncrementalColouringOnTheThreadEqualsWholeColouring) {
  for (const TShippedScheme& scheme : ShippedSchemes()) {
    SCOPED_TRACE(scheme.File);
    auto parser = LoadShipped(scheme.File);
    const std::string sample = LargeSample(*parser);
    for (unsigned seed = 1; seed <= 2; ++seed) {
      std::mt19937 random(seed);
      TColoringRig rig(*parser, sample);
      rig.StartBackground(0, 4096);
      std::string log;
      for (int round = 0; round < 12; ++round) {
        // Edits land while the thread colours, as typing does.
        log += RandomSchemeEdits(rig, parser->Example, random, 2);
        const std::int64_t page =
            std::uniform_int_distribution<std::int64_t>(0, rig.Size() - 1)(random);
        const std::int64_t end = std::min(rig.Size(), page + 4096);
        rig.StartBackground(page, end);
        parser->WaitParsed(round % 2 == 0, end);
      }
      WaitDone(*parser);
      rig.StartBackground(0, rig.Size());
      WaitDone(*parser);
      ASSERT_EQ(rig.Syntax().ParsedTo, rig.Size()) << "seed " << seed;
      ASSERT_EQ(rig.CheckValid(WholeStyles(*parser, rig.Text())), "")
          << "seed " << seed << "\nedits " << log;
    }
  }
}

// A first pass that fails after recording actions: the thread ends, the
// records of that pass and those past the cut go, and the next colouring
// records each action once, with the parameters of the text now there.
TEST(CSCSThreadTest, AFailedFirstPassLeavesNoStaleRecords) {
  TSchemeText s;
  s.Items = {{"#(\\d+)", 2, 0, false, false, 2, "$1"}, {"xy", 1, 3}};
  s.Subs = {{0, 0, {{"y", 2, 3}}}};  // names itself: the walk fails there
  auto parser = LoadScheme(s);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "#" + std::to_string(i % 10) + " ";
  TColoringRig rig(*parser, text);
  rig.StartBackground(0, rig.Size());
  WaitDone(*parser);
  rig.Insert(40, "xy");
  rig.StartBackground(0, 4096);
  WaitDone(*parser);
  EXPECT_FALSE(parser->ThreadParsed());
  const auto& data = dynamic_cast<TCSCSSyntaxData&>(rig.Syntax());
  EXPECT_TRUE(data.PendingActions.empty());
  for (const TCSCSActionData& record : data.Actions) EXPECT_LT(record.Position, 40);

  rig.Delete(40, 2);
  rig.Insert(0, "#7 ");
  rig.ParseRange(0, rig.Size());
  ASSERT_EQ(data.Actions.size(), 20001u);
  const std::string now = rig.Text();
  for (std::size_t k = 0; k < data.Actions.size(); ++k) {
    const std::int64_t at = data.Actions[k].Position;
    ASSERT_EQ(data.Actions[k].Param1, now.substr(static_cast<std::size_t>(at) + 1, 1))
        << at;
    if (k > 0) {
      ASSERT_GT(at, data.Actions[k - 1].Position);
    }
  }
}

}  // namespace
}  // namespace scandroft::test
