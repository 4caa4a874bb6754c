// The background line scan: tables built by it equal those of a whole scan,
// edits and commands during a scan neither deadlock nor corrupt them, and a
// scan paused by a switch of models goes on where it stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "editor_model/text/text_scan.h"
#include "editor_model/undo.h"
#include "platform/dispatcher.h"
#include "tests/editor_model/support/fixed_metrics.h"
#include "tests/editor_model/support/screen_rig.h"
#include "tests/editor_model/support/test_editor_text.h"
#include "tests/support/data_contents.h"

namespace scandroft {
namespace {

using namespace test;

constexpr std::int64_t kThreshold = 4096;

// Ends the process when a test does not finish in time (a deadlock).
class TWatchdog {
 public:
  explicit TWatchdog(int seconds)
      : FThread([this, seconds] {
          std::unique_lock<std::mutex> lock(FLock);
          if (!FDone.wait_for(lock, std::chrono::seconds(seconds), [this] { return FStop; })) {
            std::cerr << "watchdog: the test hung\n";
            std::abort();
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
    }
    FDone.notify_all();
    FThread.join();
  }

 private:
  std::mutex FLock;
  std::condition_variable FDone;
  bool FStop = false;
  std::thread FThread;
};

void Pump() {
  while (MainThreadDispatcher().CheckSynchronize(0)) {
  }
}

// Waits for the whole scan (as a jump to the end does).
void Finish(TTextRig& rig) {
  rig.Model->LineCount();
  Pump();
}

void Configure(TTextRig& rig, std::int32_t wrap, bool numbers) {
  if (numbers) rig.Model->SetNumberLines(numLines);
  rig.Model->SetWordWrap(wrap, wrap ? -1 : 0);
}

void ExpectSameTables(TTextRig& scanned, TTextRig& whole) {
  EXPECT_TRUE(scanned.Model->TablesComplete());
  EXPECT_EQ(TableText(scanned.Model->Paragraphs()), TableText(whole.Model->Paragraphs()));
  EXPECT_EQ(TableText(scanned.Model->Lines()), TableText(whole.Model->Lines()));
  EXPECT_EQ(scanned.Model->LineIndents(), whole.Model->LineIndents());
  EXPECT_EQ(scanned.Model->LineBreakKind(), whole.Model->LineBreakKind());
  EXPECT_EQ(scanned.Model->UniformLineBreaks(), whole.Model->UniformLineBreaks());
}

// Lines of varied length with mixed breaks; `crlfAt` puts CR LF pairs at
// the break counts around a batch's end.
std::u16string Text(std::size_t units, unsigned seed) {
  std::mt19937 random(seed);
  std::u16string text;
  int breaks = 0;
  while (text.size() < units) {
    const int length = static_cast<int>(random() % 90);
    for (int i = 0; i < length; ++i)
      text += i % 7 == 6 ? u' ' : static_cast<char16_t>(u'a' + random() % 26);
    if (random() % 11 == 0) text += u'\t';
    ++breaks;
    // Around every batch boundary (256 breaks) CR LF; elsewhere mixed.
    const int kind = (breaks % 256 >= 254 || breaks % 256 <= 1) ? 0 : static_cast<int>(random() % 5);
    text += kind == 0 ? u"\r\n" : kind == 1 ? u"\r" : u"\n";
  }
  return text;
}

struct TScanCase {
  const char* Name;
  std::int32_t Wrap;
  bool Numbers;
};

const TScanCase kModes[] = {
    {"no wrap", 0, false}, {"no wrap, numbers", 0, true}, {"20 columns", 20, true},
    {"view width", -1, false}, {"view width, numbers", -1, true}};

// Tables from the background scan equal those of a whole scan, over many
// sizes (so the scan ends at every place of a batch) and every wrap mode.

TEST(TextScanTest, IncrementalEqualsWhole) {
  TWatchdog watchdog(120);
  for (const TScanCase& mode : kModes) {
    for (std::size_t size : {4097u, 9000u, 33333u, 65536u, 70001u, 250000u}) {
      SCOPED_TRACE(std::string(mode.Name) + ", " + std::to_string(size) + " units");
      const std::u16string text = Text(size, static_cast<unsigned>(size));
      TTextRig whole;
      Configure(whole, mode.Wrap, mode.Numbers);
      whole.Load(text, dfUTF8);
      TTextRig scanned;
      scanned.Model->BackgroundScanThreshold = kThreshold;
      Configure(scanned, mode.Wrap, mode.Numbers);
      scanned.Load(text, dfUTF8);
      Finish(scanned);
      ExpectSameTables(scanned, whole);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Counting data holding text, attached to the rig's model, which scans it
// in the background.
TCountingData& LoadCounting(TTextRig& rig, const std::u16string& text, std::int64_t gate) {
  rig.Model->BackgroundScanThreshold = kThreshold;
  auto data = std::make_unique<TCountingData>();
  data->Format = dfWin1252;
  data->SetupDataFormat();
  data->InsertTextAt(0, text);
  TCountingData& counting = *data;
  counting.Lent = 0;
  counting.Gate = gate;
  rig.Model->SetData(data.get());
  rig.Data = std::move(data);
  return counting;
}

// While the scan is held at the middle, readers of what is published get
// it at once (a wait would never end); one that needs the end waits for it.
TEST(TextScanTest, ReadersWaitOnlyForWhatTheyNeed) {
  TWatchdog watchdog(60);
  const std::u16string text = Text(400000, 5);
  TTextRig whole;
  whole.Load(text, dfWin1252);
  TTextRig rig;
  TCountingData& counting = LoadCounting(rig, text, 200000);
  EXPECT_EQ(rig.Model->LineFromOffset(100000), whole.Model->LineFromOffset(100000));
  const std::int64_t reached = rig.Model->ScanThread()->ReachedOffset();
  EXPECT_GT(reached, 100000);
  EXPECT_LT(reached, 210000);
  EXPECT_EQ(rig.Model->LineFromOffset(reached - 1), whole.Model->LineFromOffset(reached - 1));
  EXPECT_FALSE(rig.Model->TablesComplete());
  counting.Gate = INT64_MAX;
  const std::int64_t end = rig.Data->Size;
  EXPECT_EQ(rig.Model->LineFromOffset(end), whole.Model->LineFromOffset(end));
  EXPECT_TRUE(rig.Model->TablesComplete());
  Pump();
}

// Switching the view to another model and back goes on from where the
// scan was, without reading the text from the start again: it reads well
// under what a whole scan does.
TEST(TextScanTest, SwitchingAwayAndBackResumes) {
  TWatchdog watchdog(60);
  const std::u16string text = Text(2000000, 9);
  TTextRig whole;
  TCountingData& all = LoadCounting(whole, text, INT64_MAX);
  Finish(whole);
  TTextRig rig;
  // The scan stops at 60 % for now.
  TCountingData& counting = LoadCounting(rig, text, text.size() * 6 / 10);
  rig.Model->LineFromOffset(rig.Data->Size / 2);  // waits for the first half
  counting.Gate = INT64_MAX;
  rig.Model->PauseParagraphThread();
  ASSERT_EQ(rig.Model->ScanThread(), nullptr);
  ASSERT_TRUE(rig.Model->ScanPending());
  EXPECT_GE(rig.Model->Paragraphs().Last().Start, rig.Data->Size / 2);
  counting.Lent = 0;
  rig.Model->StartParagraphThread();
  ASSERT_NE(rig.Model->ScanThread(), nullptr);
  Finish(rig);
  EXPECT_LT(counting.Lent.load(), all.Lent.load() * 6 / 10);
  ExpectSameTables(rig, whole);
}

// A text without a break scanned in the background has CR LF breaks.
TEST(TextScanTest, NoBreaksGiveCrLf) {
  TTextRig rig;
  rig.Model->BackgroundScanThreshold = kThreshold;
  rig.Load(u"a\nb\n", dfUTF8);
  ASSERT_EQ(rig.Model->LineBreakKind(), lbkLF);
  rig.Load(std::u16string(100000, u'x'), dfUTF8);
  Finish(rig);
  EXPECT_EQ(rig.Model->LineBreakKind(), lbkCRLF);
  EXPECT_EQ(TableText(rig.Model->Paragraphs()), "0/0 100000/0");
}

// 200,000 lines numbered and wrapped at the view's width: the margin grows
// twice (5 and 6 digits), and the wrap starts again once per growth.
TEST(TextScanTest, MarginGrowthRestartsTheWrapOncePerDigit) {
  TWatchdog watchdog(120);
  std::u16string text;
  for (int i = 0; i < 200000; ++i) text += u"line\n";
  TTextRig rig;
  rig.Model->BackgroundScanThreshold = kThreshold;
  rig.Model->SetNumberLines(numLines);
  rig.Model->SetWordWrap(-1, 0);
  rig.Load(text, dfUTF8);
  Finish(rig);
  EXPECT_EQ(rig.Model->ScanWrapRestarts(), 2);
  EXPECT_EQ(rig.Model->MarginDigits(), 6);
  EXPECT_EQ(rig.Model->LineRecCount(), 200002);
  EXPECT_EQ(rig.Model->Lines().Last().Start, rig.Data->Size);
  Pump();
}

// The margin fits the largest line number once the scan has ended, however
// the numbers and the wrap were set around the load: the file control sets
// the numbers after the data, while the scan is already under way.
TEST(TextScanTest, MarginFitsTheLineCountWhenTheScanEnds) {
  TWatchdog watchdog(120);
  std::u16string text;
  for (int i = 1; i <= 150000; ++i) text += u"n\n";
  struct TCase {
    std::int32_t Wrap;
    bool NumbersFirst;
  };
  for (const TCase c : {TCase{0, false}, TCase{0, true}, TCase{40, false}, TCase{-1, false}}) {
    SCOPED_TRACE(testing::Message() << "wrap " << c.Wrap << ", numbers first " << c.NumbersFirst);
    TTextRig rig;
    rig.Model->BackgroundScanThreshold = kThreshold;
    if (c.NumbersFirst) rig.Model->SetNumberLines(numLines);
    rig.Model->SetWordWrap(c.Wrap, 0);
    rig.Load(text, dfUTF8);
    if (!c.NumbersFirst) rig.Model->SetNumberLines(numLines);
    // Only the scan's own reports: no wait for the end from here.
    for (int i = 0; i < 100000 && !rig.Model->TablesComplete(); ++i)
      MainThreadDispatcher().CheckSynchronize(1);
    Pump();
    ASSERT_TRUE(rig.Model->TablesComplete());
    EXPECT_EQ(rig.Model->MarginDigits(), 6);
    // Six digits of 8 pixels, half a digit and the average character.
    EXPECT_EQ(rig.Model->MarginWidth(), 6 * 8 + 4 + 8);
  }
}

// In the screen view, which reads nothing while the scan reports, a scan
// that ends to wrap again (the margin grew) or to have widths measured goes
// on from its own last report: the main thread takes that report the moment
// it comes, before the scan has quite ended.
TEST(TextScanTest, AScanEndedForTheMainThreadGoesOnWithoutAReader) {
  TWatchdog watchdog(120);
  std::u16string text;
  std::mt19937 random(86);
  for (int i = 1; i <= 150000; ++i) {
    text.append(random() % 61, u'n');
    text += i % 1000 == 0 ? u"\u4E00\n" : u"\n";
  }
  TScreenRig rig({900, 600});
  rig.Model->BackgroundScanThreshold = kThreshold;
  rig.Model->SetNumberLines(numLines);
  rig.Model->SetWordWrap(-1, 0);
  rig.Load(text, dfUTF8);
  // A scan left resting never completes: the deadline is only a safety net.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!rig.Model->TablesComplete() && std::chrono::steady_clock::now() < deadline)
    MainThreadDispatcher().CheckSynchronize(1);
  Pump();
  ASSERT_TRUE(rig.Model->TablesComplete());
  EXPECT_EQ(rig.Model->ScanWrapRestarts(), 2);
  EXPECT_EQ(rig.Model->MarginDigits(), 6);
}

// Without numbers the margin never narrows the text: a wrap at the view's
// width through 150,000 lines never starts over.
TEST(TextScanTest, WithoutNumbersTheWrapNeverStartsOver) {
  TWatchdog watchdog(120);
  std::u16string text;
  for (int i = 1; i <= 150000; ++i) text += u"n\n";
  TTextRig rig;
  rig.Model->BackgroundScanThreshold = kThreshold;
  rig.Model->SetWordWrap(-1, 0);
  rig.Load(text, dfUTF8);
  for (int i = 0; i < 100000 && !rig.Model->TablesComplete(); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Pump();
  EXPECT_TRUE(rig.Model->TablesComplete());
  EXPECT_EQ(rig.Model->ScanWrapRestarts(), 0);
  EXPECT_EQ(rig.Model->MarginWidth(), 0);
}

// The pixel wrap in the background measures with the view's widths as they
// stood when it started; what they lack the main thread measures before
// the wrap goes on. The font is never asked off the main thread, and the
// tables equal a whole scan's, characters of 0 pixels included.
TEST(TextScanTest, PixelWrapMeasuresOnTheMainThreadOnly) {
  TWatchdog watchdog(120);
  const auto metrics = [](TFixedMetrics& m) {
    for (int i = 0; i < 600; ++i) m.SetCharWidth(static_cast<WideChar>(0x4E00 + i), 8 + i % 9);
    m.SetUnmeasurable(u'\u200B');
  };
  // New wide characters all along the text, so batches far apart miss some.
  std::u16string text = Text(200000, 7);
  for (std::size_t i = 500, k = 0; i < text.size(); i += 331, ++k)
    if (text[i] >= u'a' && text[i] <= u'z')
      text[i] = k % 7 == 0 ? u'\u200B' : static_cast<char16_t>(0x4E00 + k % 600);
  for (const std::int32_t indent : {0, -1}) {
    SCOPED_TRACE(indent);
    TTextRig whole(metrics);
    whole.Model->SetNumberLines(numLines);
    whole.Model->SetWordWrap(-1, indent);
    whole.Load(text, dfUTF8);
    TTextRig scanned(metrics);
    scanned.Model->BackgroundScanThreshold = kThreshold;
    scanned.Model->SetNumberLines(numLines);
    scanned.Model->SetWordWrap(-1, indent);
    const int offThread = TFixedMetrics::OffMainThreadCalls();
    scanned.Load(text, dfUTF8);
    Finish(scanned);
    EXPECT_EQ(TFixedMetrics::OffMainThreadCalls(), offThread);
    ExpectSameTables(scanned, whole);
  }
}

// The display line holds the offset: within it, or at its end where a
// soft wrap makes it the next line's start too.
bool LineHolds(TVXEditorText& model, std::int32_t line, std::int64_t offset) {
  if (line < 0 || line > model.LastLine() || offset < model.LineStart(line)) return false;
  if (line == model.LastLine() || offset < model.LineStart(line + 1)) return true;
  return offset == model.LineStart(line + 1) && model.Lines()[line + 1].BreakBefore == lbkNone;
}

// A model with undo, its tables built in the background or at once.
struct TEditRig {
  TEditRig(const TScanCase& mode, bool background, const std::u16string& text) {
    Rig.Model->Undo = &Undo;
    if (background) Rig.Model->BackgroundScanThreshold = kThreshold;
    Configure(Rig, mode.Wrap, false);
    Rig.Load(text, dfUTF8);
  }
  ~TEditRig() { Rig.Model->Undo = nullptr; }
  TUndoBase Undo;
  TTextRig Rig;
};

// Commands that read the caret's line, run right after a change that cut
// the tables back.
const char* const kAfterAChange[] = {"TruncateLine", "BeheadLine", "DeleteLine",
                                     "CaretRight",   "CaretDown",  "CaretLeft",
                                     "CaretUp",      "CaretHome",  "CaretEnd"};

// One step of the stress: what `kind` and `at` choose, with `pick` choosing
// among kAfterAChange.
void EditStep(TEditRig& edit, unsigned kind, std::int64_t at, unsigned pick) {
  TTextRig& rig = edit.Rig;
  TVXEditorText& model = *rig.Model;
  const std::int64_t size = rig.Data->Size;
  auto after = [&](unsigned n) { rig.Run(kAfterAChange[(pick + n) % std::size(kAfterAChange)]); };
  switch (kind) {
    case 0:
      model.SetCaretOffset(*model.CaretPosFromOffset(at), false, at, false);
      model.InsertTypedCharWide(u'\n');
      break;
    case 1:
      model.ClampOffset(at);
      model.Backspace();
      break;
    case 2:
      model.ClampOffset(at);
      model.DeleteChar();
      break;
    case 3:
      model.SelectOffsets(false, at, std::min(size, at + 500));
      model.IndentSelection(4, false);
      break;
    case 4:
      model.SelectOffsets(false, at, std::min(size, at + 300));
      model.BeginCommand(false);
      model.OutdentSelection(4);
      model.EndCommand(false, false);
      break;
    case 5:
      if (edit.Undo.UndoCount() > 0) edit.Undo.Undo();
      break;
    case 6:
      if (edit.Undo.RedoCount() > 0) edit.Undo.Redo();
      break;
    case 7:
      model.InsertTypedCharWide(u'x');
      after(0);
      after(1);
      break;
    case 8:
      model.Backspace();
      after(0);
      break;
    case 9:
      // Inside a command the scan does not move on its own.
      if (pick & 1)
        model.InsertTypedCharWide(u'y');
      else
        model.Backspace();
      model.BeginCommand(false);
      after(1);
      model.EndCommand(false, false);
      break;
    default:
      model.LineFromOffset(at);
      break;
  }
}

// Random typing, deleting, block commands (alone and inside a command that
// changes nothing), typing followed by a command that reads the caret's
// line (alone and inside a command), undo, redo, caret moves and reads
// while the scan runs, the same steps on a model whose tables are built at
// once: both end with the same text and caret, and the tables equal a fresh
// whole scan of it.
TEST(TextScanTest, EditsDuringTheScanKeepTheTablesRight) {
  TWatchdog watchdog(300);
  for (const TScanCase& mode : {kModes[0], kModes[2], kModes[3]}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(std::string(mode.Name) + ", seed " + std::to_string(seed));
      const std::u16string text = Text(300000, seed);
      TEditRig scanned(mode, true, text);
      TEditRig whole(mode, false, text);
      std::mt19937 random(seed);
      for (int step = 0; step < 80; ++step) {
        const std::int64_t size = scanned.Rig.Data->Size;
        const std::int64_t at = static_cast<std::int64_t>(random() % (size + 1));
        const unsigned kind = random() % 11, pick = random();
        EditStep(scanned, kind, at, pick);
        EditStep(whole, kind, at, pick);
        if (random() % 4 == 0) Pump();
        ASSERT_EQ(scanned.Rig.Model->Caret().Offset, whole.Rig.Model->Caret().Offset)
            << "step " << step << ", kind " << kind;
      }
      TTextRig& rig = scanned.Rig;
      Finish(rig);
      EXPECT_EQ(AllBytes(*rig.Data), AllBytes(*whole.Rig.Data));
      TTextRig fresh;
      Configure(fresh, mode.Wrap, false);
      fresh.LoadBytes(AllBytes(*rig.Data), dfUTF8);
      ExpectSameTables(rig, fresh);
      for (const TTextCaretPos* pos :
           {&rig.Model->Caret(), &rig.Model->Selection().Start, &rig.Model->Selection().End})
        EXPECT_TRUE(LineHolds(*rig.Model, pos->Line, pos->Offset))
            << "line " << pos->Line << ", offset " << pos->Offset;
      EXPECT_EQ(rig.Model->Caret().Line, whole.Rig.Model->Caret().Line);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace scandroft
