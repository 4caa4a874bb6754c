// The parser thread against the edits and waits of the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"
#include "platform/threads.h"
#include "platform/dispatcher.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/model_edits.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft::test {
namespace {

// Comments, strings and words, no line ever restarting the colouring.
std::string BlockText(std::size_t size, unsigned seed) {
  static const char* const pieces[] = {"word ", "if ", "12 ", "\n", "/* note\n */", "\"str\" ",
                                       "x+y ", "do ", "\t", "end\n"};
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string text;
  while (text.size() < size) text += pieces[pick(random)];
  return text;
}

// Waits until the thread has left its loop.
void WaitDone(TSyntaxParserThreaded& parser) {
  while (parser.CheckThread()) parser.WaitParsed(true, INT64_MAX);
}

// Holds the parser thread at the first token at or after a position until
// the main thread lets it go.
class TGate {
 public:
  explicit TGate(std::int64_t at) : FAt(at) {}
  // For OnToken: holds the thread at the gate, once.
  void Pass(std::int64_t position) {
    if (position < FAt || FPassed.exchange(true)) return;
    Reached.SetEvent();
    Open.WaitFor();
  }
  TEvent Reached;
  TEvent Open;

 private:
  const std::int64_t FAt;
  std::atomic<bool> FPassed{false};
};

// The passes a thread reported, in order.
class TPasses {
 public:
  TSyntaxParserThreaded::TParsedEvent Handler() {
    return [this](std::int64_t start, std::int64_t stop) {
      std::lock_guard<std::mutex> lock(FMutex);
      FPasses.emplace_back(start, stop);
    };
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> Get() {
    std::lock_guard<std::mutex> lock(FMutex);
    return FPasses;
  }

 private:
  std::mutex FMutex;
  std::vector<std::pair<std::int64_t, std::int64_t>> FPasses;
};

TEST(ParserThreadTest, ColoursToTheEndAndIsThenDone) {
  TBlockParser parser;
  const std::string text = BlockText(200000, 1);
  TColoringRig rig(parser, text);
  TPasses passes;
  rig.StartBackground(0, 4096, passes.Handler());
  EXPECT_TRUE(parser.WaitParsed(false, rig.Size()));
  WaitDone(parser);
  EXPECT_EQ(parser.Thread(), nullptr);
  EXPECT_FALSE(parser.CheckThread());
  EXPECT_TRUE(parser.WaitParsed(true, rig.Size()));  // no thread: coloured
  EXPECT_EQ(rig.Syntax().ParsedFrom, 0);
  EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
  EXPECT_EQ(rig.CheckValid(ToyStyles(text, true)), "");
  // The window first, then the rest in one pass.
  const auto reported = passes.Get();
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0].first, 0);
  EXPECT_GE(reported[0].second, 4096);
  EXPECT_LE(reported[1].first, reported[0].second);  // from the last run's start
  EXPECT_EQ(reported[1].second, rig.Size());
}

TEST(ParserThreadTest, AWaitedForPositionEndsThePassThere) {
  TBlockParser parser;
  const std::string text = BlockText(200000, 2);
  TColoringRig rig(parser, text);
  TGate gate(50000);
  parser.OnToken = [&](std::int64_t position) { gate.Pass(position); };
  TPasses passes;
  rig.StartBackground(0, 1000, passes.Handler());
  gate.Reached.WaitFor();
  // Latched short of the position: painting gives up after its 50 ms.
  EXPECT_FALSE(parser.WaitParsed(true, 120000));
  EXPECT_TRUE(parser.Thread()->Waiting());
  EXPECT_EQ(parser.Thread()->RequestedPos(), 120000);
  gate.Open.SetEvent();
  EXPECT_TRUE(parser.WaitParsed(false, 120000));
  const auto reported = passes.Get();
  ASSERT_GE(reported.size(), 2u);
  EXPECT_GE(reported[1].second, 120000);
  EXPECT_LT(reported[1].second, 120000 + 16);  // the token that reaches it
  // The loop goes on with the rest of the text.
  WaitDone(parser);
  EXPECT_EQ(passes.Get().back().second, rig.Size());
  EXPECT_EQ(rig.CheckValid(ToyStyles(text, true)), "");
}

// Holds the thread at a gate, and once let go, keeps it there until an edit
// asks it to pause.
class TPauseGate {
 public:
  TPauseGate(TBlockParser& parser, std::int64_t at) : FParser(parser), FAt(at), Gate(at) {}
  void Pass(std::int64_t position) {
    Gate.Pass(position);
    if (position < FAt || FHeld.exchange(true)) return;
    while (!FParser.Thread()->PauseRequested()) std::this_thread::yield();
  }

 private:
  TBlockParser& FParser;
  const std::int64_t FAt;
  std::atomic<bool> FHeld{false};

 public:
  TGate Gate;
};

// An edit while the thread stands at 60000: before that position it stops
// the thread there; after it the thread pauses, colours on up to the change
// and ends there. Either way the next colouring gives the whole parse's
// styles.
TEST(ParserThreadTest, EditsBeforeAndAfterTheThreadsPosition) {
  struct Case {
    const char* name;
    std::int64_t editAt;
    bool colouredOn;
  } cases[] = {{"edit before", 10000, false}, {"edit after", 150000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBlockParser parser;
    TColoringRig rig(parser, BlockText(200000, 3));
    TPauseGate gate(parser, 60000);
    parser.OnToken = [&](std::int64_t position) { gate.Pass(position); };
    TPasses passes;
    rig.StartBackground(0, 1000, passes.Handler());
    gate.Gate.Reached.WaitFor();
    gate.Gate.Open.SetEvent();
    rig.Insert(c.editAt, "/* x */ \"s\"");
    WaitDone(parser);
    const std::int64_t reached = passes.Get().back().second;
    EXPECT_EQ(reached > 100000, c.colouredOn) << reached;
    EXPECT_LE(reached, c.colouredOn ? c.editAt : 60100);
    parser.OnToken = nullptr;
    rig.StartBackground(0, 1000);
    WaitDone(parser);
    EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
    EXPECT_EQ(rig.CheckValid(ToyStyles(rig.Text(), true)), "");
  }
}

TEST(ParserThreadTest, AThrowingPassNeverBlocksAnEdit) {
  TBlockParser parser;
  TColoringRig rig(parser, BlockText(100000, 4));
  TPauseGate gate(parser, 30000);
  parser.OnToken = [&](std::int64_t position) {
    gate.Pass(position);
    if (position >= 30000) throw std::runtime_error("parser failed");
  };
  rig.StartBackground(0, 1000);
  gate.Gate.Reached.WaitFor();
  gate.Gate.Open.SetEvent();
  rig.Insert(90000, "x");  // returns although the thread fails meanwhile
  EXPECT_TRUE(parser.WaitParsed(false, rig.Size()));
  EXPECT_FALSE(parser.CheckThread());
  EXPECT_EQ(parser.Thread(), nullptr);
  // The next colouring starts afresh and succeeds.
  parser.OnToken = nullptr;
  rig.StartBackground(0, 1000);
  WaitDone(parser);
  EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
  EXPECT_EQ(rig.CheckValid(ToyStyles(rig.Text(), true)), "");
}

TEST(ParserThreadTest, AFirstPassThatFailsCutsBackBeforeTheEdit) {
  TBlockParser parser;
  const std::string text = BlockText(50000, 5);
  TColoringRig rig(parser, text);
  rig.StartBackground(0, 1000);
  WaitDone(parser);
  ASSERT_EQ(rig.Syntax().ParsedTo, rig.Size());
  rig.Insert(20000, "if");
  parser.OnToken = [](std::int64_t) { throw std::runtime_error("parser failed"); };
  rig.StartBackground(25000, 26000);
  WaitDone(parser);
  EXPECT_FALSE(parser.ThreadParsed());
  EXPECT_LE(rig.Syntax().ParsedTo, 20000);
  EXPECT_FALSE(rig.Syntax().InParse);
  EXPECT_EQ(rig.CheckValid(ToyStyles(rig.Text(), true)), "");
}

TEST(ParserThreadTest, AttachingOtherDataStopsTheThread) {
  TBlockParser parser;
  TColoringRig rig(parser, BlockText(100000, 6));
  TGate gate(50000);
  parser.OnToken = [&](std::int64_t position) { gate.Pass(position); };
  rig.StartBackground(0, 1000);
  gate.Reached.WaitFor();
  std::thread opener([&] { gate.Open.SetEvent(); });
  TSyntaxDataThreaded other;
  parser.Attach(&other, &rig.Data());
  opener.join();
  EXPECT_EQ(parser.Thread(), nullptr);
}

// The thread merges under the data's lock while the main thread reads
// under it; the lock is re-entrant for readers that call back in.
TEST(ParserThreadTest, PaintingReadsUnderTheLockWhileTheThreadMerges) {
  TBlockParser parser;
  const std::string text = BlockText(400000, 7);
  TColoringRig rig(parser, text);
  rig.StartBackground(0, 1000);
  while (parser.CheckThread()) {
    {
      TSyntaxDataLock lock(rig.Syntax());
      TSyntaxDataLock again(rig.Syntax());
      std::int64_t runStart;
      rig.Syntax().GetRunAt(runStart, 300000);
    }
    parser.IsParsedUpTo(rig.Size());
  }
  EXPECT_EQ(rig.CheckValid(ToyStyles(text, true)), "");
}

// A megabyte coloured in the background while edits land before and after
// the thread's position, each followed by a new colouring of a page as the
// editor does; at the end the colouring equals a whole parse.
TEST(ParserThreadTest, AMegabyteWithEditsEqualsAWholeParse) {
  TBlockParser parser;
  TColoringRig rig(parser, BlockText(1 << 20, 8));
  std::mt19937 random(8);
  rig.StartBackground(0, 4096);
  for (int round = 0; round < 40; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3));
    const std::int64_t size = rig.Size();
    const std::int64_t at = std::uniform_int_distribution<std::int64_t>(0, size - 1)(random);
    if (round % 3 == 2)
      rig.Delete(at, std::min<std::int64_t>(7, size - at));
    else
      rig.Insert(at, round % 2 ? "/*" : "\" */ word\n");
    const std::int64_t page = std::uniform_int_distribution<std::int64_t>(0, rig.Size() - 1)(random);
    rig.StartBackground(page, std::min(rig.Size(), page + 4096));
    parser.WaitParsed(true, std::min(rig.Size(), page + 4096));
  }
  WaitDone(parser);
  // Passes that ended at a waited-for page leave the head to a new one.
  rig.StartBackground(0, rig.Size());
  WaitDone(parser);
  EXPECT_EQ(rig.Syntax().ParsedFrom, 0);
  EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
  EXPECT_EQ(rig.CheckValid(ToyStyles(rig.Text(), true)), "");
}

// ---- Through the syntax-coloured model ----

// Texts of one to three kilobytes: the smaller ones coloured in the
// foreground, the larger on the thread.
TEST(ModelThreadTest, EveryCommandLeavesThePageAsAWholeParseColoursIt) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed)
    ASSERT_EQ(RunRandomModelCommands(seed, 50, 1500), "");
}

bool PaintedInToyColours(const std::string& log) {
  return log.find("#020202") != std::string::npos || log.find("#030303") != std::string::npos;
}

TEST(ModelThreadTest, AnUncolouredPageIsPaintedPlainUntilTheThreadReports) {
  TSyntaxRig rig;
  const std::string text = BlockText(60000, 3);
  rig.Load(text);
  TBlockParser parser;
  const std::int32_t far = rig.Model->LastLine() - 20;
  TGate gate(rig.Model->LineStart(far - 200));
  parser.OnToken = [&](std::int64_t position) { gate.Pass(position); };
  rig.Model->SetSyntaxParser(&parser);
  rig.Model->SetTopLine(far);
  gate.Reached.WaitFor();
  rig.TakePaint();
  rig.PaintPage();
  EXPECT_FALSE(PaintedInToyColours(rig.TakePaint()));
  EXPECT_TRUE(rig.Model->ThreadWaiting());
  rig.Host.Log.clear();
  gate.Open.SetEvent();
  // The report marks the page for repainting through the main thread.
  for (int i = 0; i < 2000 && (rig.Model->ThreadWaiting() || rig.Host.Log.empty()); ++i)
    CheckSynchronize(5);
  EXPECT_FALSE(rig.Model->ThreadWaiting());
  EXPECT_NE(rig.Host.LogText().find("invalidate 0,0-400,160"), std::string::npos);
  rig.PaintPage();
  EXPECT_TRUE(PaintedInToyColours(rig.TakePaint()));
  EXPECT_EQ(TColoringRig::CheckRuns(*rig.Model->SyntaxData(), ToyStyles(rig.Text(), true)), "");
}

TEST(ModelThreadTest, ATypedCharacterStopsTheThreadAndColoursAfresh) {
  TSyntaxRig rig;
  rig.Load(BlockText(60000, 4));
  TBlockParser parser;
  TGate gate(30000);
  parser.OnToken = [&](std::int64_t position) { gate.Pass(position); };
  rig.Model->SetSyntaxParser(&parser);
  gate.Reached.WaitFor();
  // The edit waits until the held thread reaches its pause point.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open.SetEvent();
  });
  rig.Type(5, "/*");
  release.join();
  WaitDone(parser);
  rig.Model->ParseRange(false, 0, rig.Data->Size);
  WaitDone(parser);
  EXPECT_EQ(TColoringRig::CheckRuns(*rig.Model->SyntaxData(), ToyStyles(rig.Text(), true)), "");
}

}  // namespace
}  // namespace scandroft::test
