// The navigator's background parse: outlines, fold arrays and colours of a
// test definition, the post-passes, and edits, stops and frees while it
// runs.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "editor_controls/ide/file_navigator_parser.h"
#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_controls/support/toy_navigator.h"
#include "tests/support/pump.h"

namespace scandroft {
namespace {

using test::FoldText;
using test::OutlineText;

// A definition and a text to parse, together with what the hand-over callback brought back.
// Delivered counts the hand-overs, so 0 means the parse was dropped. Start's callback captures
// this, so a rig must stay where it is while a parse runs.
struct TParseRig {
  std::unique_ptr<TFileNavigatorDefinition> Definition;
  std::unique_ptr<TVXEditorData> Data;
  int Delivered = 0;
  std::string Outline, Folds;
  std::thread::id DeliveredOn;

  explicit TParseRig(const std::string& text, bool colorRuns = false)
      : Definition(test::ToyNavigator(colorRuns)),
        Data(TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes)) {}
  // The parse is stopped before the members are destroyed, because its callback writes to them.
  // Definition is dereferenced here, so a test that resets it has to put another one in its place
  // first.
  ~TParseRig() { StopParser(*Definition); }

  void Start() {
    StartParser(*Definition, *Data, [this] {
      ++Delivered;
      DeliveredOn = std::this_thread::get_id();
      // The outline is turned into text inside the callback, since Definition->Outline is null
      // once the hand-over is done.
      Outline = OutlineText(*Definition->Outline);
      Folds = FoldText(Definition->FoldStarts, Definition->FoldEnds);
    });
  }
  // Serves the main thread until the parse is over.
  void Await() {
    test::PumpUntil([this] {
      return !Definition->Thread() || Definition->Thread()->Finished();
    }, 60000);
    // One more round after the loop, so that a call still queued when the thread finished is run
    // before the test looks at Delivered.
    CheckSynchronize(0);
  }
};

// The byte offset of the first piece at or after from. A piece that is not found gives -1, as npos
// is cast to a signed value.
std::int64_t At(const std::string& text, const std::string& piece, std::size_t from = 0) {
  return static_cast<std::int64_t>(text.find(piece, from));
}

TEST(NavigatorParserTest, AFinishedParseHandsItsOutlineFoldsAndColoursToTheMainThread) {
  // Offsets in this text: func at 8, call z at 19 and 45, the inner braces from 28 to 33, call b
  // at 36, the end of the body at 53, the note at 54, the second use at 62, and 70 bytes in all.
  const std::string text =
      "use io;\nfunc a {\n  call z\n  { x }\n  call b\n  call z\n}\n// note\nuse io;\n";
  TParseRig rig(text, true);
  rig.Start();
  rig.Await();
  ASSERT_EQ(rig.Delivered, 1);
  EXPECT_EQ(rig.DeliveredOn, std::this_thread::get_id());
  // The closing brace of a is found by the comment line after it; the inner brace is followed by
  // an indented line instead. The added 1 makes close an exclusive end, 53.
  const std::int64_t func = At(text, "func"), close = At(text, "}\n//") + 1;
  const std::int64_t brace = At(text, "{ x"), braceEnd = At(text, "x }") + 3;
  const std::int64_t z1 = At(text, "call z"), z2 = At(text, "call z", z1 + 1), b = At(text, "call b");
  const std::int64_t use2 = At(text, "use io", 1);
  // With the offsets filled in this reads io[0,7;62,69] a[8,53](call b[36,42] call
  // z[19,25;45,51]). Equal names under one parent share a node with several ranges, and call b is
  // listed before call z although z comes first in the text.
  EXPECT_EQ(rig.Outline, "io[0,7;" + std::to_string(use2) + "," + std::to_string(use2 + 7) + "] a[" +
                             std::to_string(func) + "," + std::to_string(close) + "](call b[" +
                             std::to_string(b) + "," + std::to_string(b + 6) + "] call z[" +
                             std::to_string(z1) + "," + std::to_string(z1 + 6) + ";" +
                             std::to_string(z2) + "," + std::to_string(z2 + 6) + "])");
  // Functions and brace pairs fold, here (8,53) and (28,33); the use and call matches add no fold.
  EXPECT_EQ(rig.Folds, "(" + std::to_string(func) + "," + std::to_string(close) + ")(" +
                           std::to_string(brace) + "," + std::to_string(braceEnd) + ")");
  // The outline went with the callback; the colours stay with the definition.
  EXPECT_EQ(rig.Definition->Outline, nullptr);
  const TSyntaxDataStatic& runs = *rig.Definition->ColorRuns;
  EXPECT_EQ(runs.ParsedTo, static_cast<std::int64_t>(text.size()));
  struct TProbe {
    std::int64_t Position;
    std::int32_t Style;
  };
  const std::int64_t note = At(text, "// note");
  // The probes sit on both sides of the style borders: 6 is the last byte of "use io;" and 7 the
  // line feed after it, while close - 1 is the brace that ends the body and close is already
  // plain.
  for (TProbe p : {TProbe{0, 1}, {6, 1}, {7, 0}, {func, 1}, {brace, 3}, {brace + 1, 0}, {close - 1, 3},
                   {close, 0}, {note, 2}, {note + 6, 2}, {note + 7, 0}, {use2, 1}}) {
    std::int64_t runStart = 0;
    EXPECT_EQ(runs.GetRunAt(runStart, p.Position), p.Style) << p.Position;
  }
  for (int i = 1; i < runs.Count(); ++i) {
    EXPECT_LT(runs.GetRun(i - 1).Position, runs.GetRun(i).Position);
    EXPECT_NE(runs.GetRun(i - 1).Style, runs.GetRun(i).Style);  // equal neighbours merged
  }
}

TEST(NavigatorParserTest, LayoutsNestAndWhatIsLeftOpenRunsToTheTextsEnd) {
  struct TCase {
    const char* Name;
    std::string Text;
    const char* Outline;
    const char* Folds;
  };
  // Ends are exclusive and a function's fold starts at its "func", not at its brace. In "func a
  // {{}{ }}" the function covers 0 to 14, and the inner pairs at 8 and 10 end at 10 and 13, each
  // one past its own closing brace.
  const TCase cases[] = {
      {"nested braces close inner first", "func a {{}{ }}", "a[0,14]", "(0,14)(8,10)(10,13)"},
      {"an unclosed body ends at the text's end", "func a { { call x", "a[0,17](call x[11,17])",
       "(0,17)(9,17)"},
      // The body finds nothing more: the top layout resumes after "func a {"
      // and the node after it is no child of a.
      {"the top layout resumes after a body that never closes", "func a {\ncall x\nuse io;",
       "a[0,23](call x[9,15]) io[16,23]", "(0,23)"},
      {"a closing brace at the top is plain text", "}\nuse io;}", "io[2,9]", ""},
      {"functions follow one another", "func a {}func b {}", "a[0,9] b[9,18]", "(0,9)(9,18)"},
      {"no match at all", "plain text\n", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TParseRig rig(c.Text);
    rig.Start();
    rig.Await();
    ASSERT_EQ(rig.Delivered, 1);
    EXPECT_EQ(rig.Outline, c.Outline);
    EXPECT_EQ(rig.Folds, c.Folds);
  }
}

// Root children A (10,20) with children A1 (12,14) and A2 (15,18), then B
// (30,40); text end 50.
TEST(NavigatorParserTest, PostPassesSetEndsAndStartsByTheirModes) {
  struct TCase {
    const char* Name;
    char Probe;  // the range of A, 1, 2 or B
    // Mode 0 leaves that side as it was. Only the probed range gets modes, so the other three keep
    // their positions and serve as fixed neighbours.
    std::uint8_t EndMode, StartMode;
    std::int64_t Start, End;
  };
  const TCase cases[] = {
      {"end 1: the next sibling's start", '1', 1, 0, 12, 15},
      {"end 1 on a last child: the parent's next sibling", '2', 1, 0, 15, 30},
      {"end 1 at the root", 'A', 1, 0, 10, 30},
      {"end 1 with nothing after: the text's end", 'B', 1, 0, 30, 50},
      {"end 2: from the parent on", '1', 2, 0, 12, 30},
      {"end 4: the first child's start", 'A', 4, 0, 10, 12},
      {"end 4 without children: as 1", '1', 4, 0, 12, 15},
      {"end 5: the last child's end", 'A', 5, 0, 10, 18},
      {"end 5 without children: as 1", 'B', 5, 0, 30, 50},
      {"start 1: the previous sibling's end", '2', 0, 1, 14, 18},
      {"start 1 on a first child: the parent's end, never past its own", '1', 0, 1, 14, 14},
      {"start 1 on the first root child", 'A', 0, 1, 0, 20},
      {"start 2: the parent's start", '1', 0, 2, 10, 14},
      {"start 2 at the root", 'B', 0, 2, 0, 40},
      {"start 3 after end 1: the parent's end", '2', 1, 3, 20, 30},
      {"start 3 at the root stays", 'A', 0, 3, 10, 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFileNavigatorData outline;
    // A null parent puts the node directly under the root.
    TFileNavigatorDataNode* a = outline.AddChild(nullptr, u"A", false, false, true);
    TFileNavigatorDataRange* ranges[] = {
        outline.AddRange(a, false, false, 10, 20),
        outline.AddRange(outline.AddChild(a, u"A1", false, false, true), false, false, 12, 14),
        outline.AddRange(outline.AddChild(a, u"A2", false, false, true), false, false, 15, 18),
        outline.AddRange(outline.AddChild(nullptr, u"B", false, false, true), false, false, 30, 40)};
    // The probe's index in "A12B" is also its index in ranges: 'A' is 0, '1' is 1, '2' is 2 and
    // 'B' is 3. Another letter would index out of bounds.
    TFileNavigatorDataRange* probed = ranges[std::string("A12B").find(c.Probe)];
    probed->EndMode = c.EndMode;
    probed->StartMode = c.StartMode;
    // Ends are settled before starts. The case "start 3 after end 1" relies on it: A2's end first
    // moves from 18 to 30, and then its start can move to 20, the end of A.
    RunEndPostPass(outline, 50);
    RunStartPostPass(outline);
    EXPECT_EQ(probed->Start, c.Start);
    EXPECT_EQ(probed->End, c.End);
    // Both orders hold again.
    for (std::int32_t i = 1; i < outline.RangeCount(); ++i) {
      // Ranges are ordered by start, and on equal starts the longer one comes first, so a parent
      // precedes a child that begins with it. When A1's start moves to 10, A (10,20) must still
      // come before A1 (10,14).
      const TFileNavigatorDataRange* p = outline.GetRange(i - 1);
      const TFileNavigatorDataRange* n = outline.GetRange(i);
      EXPECT_TRUE(p->Start < n->Start || (p->Start == n->Start && p->End >= n->End));
    }
    // Each node here has a single range, so after the passes have reordered the ranges the node's
    // own chain must still hold just that one.
    EXPECT_EQ(probed->Node->FirstRange, probed);
    EXPECT_EQ(probed->NextInNode, nullptr);
  }
}

TEST(NavigatorParserTest, EndPostPassInAParseRunsToTheNextHeading) {
  auto definition = std::make_unique<TFileNavigatorDefinition>();
  auto layout = std::make_unique<TFileNavigatorLayout>();
  TFileNavigatorRule section;
  // A "==" heading climbs out of whatever level the one before it opened, which is why B ends up
  // beside A and not inside it.
  section.ClimbBefore = 64;
  section.NodeText = u"$1";
  section.Descend = true;
  // The match leaves its range open; EndMode 1 then lets the end post-pass close it at the next
  // sibling's start, or at the text's end when nothing follows.
  section.Range = kNavigatorOpenRange;
  section.Fold = true;
  section.EndMode = 1;
  // The blank after the second "=" keeps this rule off the "===" lines.
  layout->AddRule(u"^== (\\w+)$", false, section);
  TFileNavigatorRule sub = section;
  // A sub-heading neither climbs nor descends, so A1 and A2 become siblings under the last "=="
  // heading. Range, fold and end mode are copied from section.
  sub.ClimbBefore = 0;
  sub.Descend = false;
  layout->AddRule(u"^=== (\\w+)$", false, sub);
  layout->Finish();
  definition->Layouts.push_back(std::move(layout));
  definition->EndPostPass = true;
  const std::string text = "== A\nx\n=== A1\ny\n=== A2\n== B\nz\n";
  TParseRig rig(text);
  // The toy definition can be swapped out here because no parse has been started on it yet.
  rig.Definition = std::move(definition);
  rig.Start();
  rig.Await();
  const std::int64_t a1 = At(text, "=== A1"), a2 = At(text, "=== A2"), b = At(text, "== B");
  const auto n = [](std::int64_t v) { return std::to_string(v); };
  // In numbers: A[0,23](A1[7,16] A2[16,23]) B[23,30]. A2 is a last child, so it ends where its
  // parent's next sibling starts.
  EXPECT_EQ(rig.Outline, "A[0," + n(b) + "](A1[" + n(a1) + "," + n(a2) + "] A2[" + n(a2) + "," + n(b) +
                             "]) B[" + n(b) + "," + n(text.size()) + "]");
  EXPECT_EQ(rig.Folds, "(0," + n(b) + ")(" + n(a1) + "," + n(a2) + ")(" + n(a2) + "," + n(b) + ")(" +
                           n(b) + "," + n(text.size()) + ")");
}

// With 2000 functions this makes about 79,000 bytes, meant to keep a parse busy until the test has
// edited, stopped or freed something.
std::string LongText(int functions) {
  std::string text;
  for (int i = 0; i < functions; ++i)
    text += "func f" + std::to_string(i) + " {\n  call g\n  { x }\n}\n// note\n";
  return text;
}

TEST(NavigatorParserTest, AnEditEndsTheParseWhichDeliversNothing) {
  TParseRig rig(LongText(2000));
  rig.Start();
  ASSERT_TRUE(IsParserRunning(*rig.Definition));
  // The edit does not wait for the parse: the parse ends instead.
  rig.Data->InsertBytesAt(0, TBytes{'x', '\n'});
  // Checked before the main thread is served again, so the edit itself must have ended the parse.
  EXPECT_FALSE(IsParserRunning(*rig.Definition));
  rig.Await();
  EXPECT_EQ(rig.Delivered, 0);
  // A new parse sees the changed text.
  rig.Start();
  rig.Await();
  EXPECT_EQ(rig.Delivered, 1);
  // The two inserted bytes move f0 from 0 to 2; a parse of the old text would give "f0[0".
  EXPECT_EQ(rig.Outline.substr(0, 4), "f0[2");
}

TEST(NavigatorParserTest, AnEditWhileTheResultWaitsForTheMainThreadDropsIt) {
  TParseRig rig("func a {\n}\n");
  rig.Start();
  // Not served: the finished parse waits in its hand-over.
  while (!rig.Definition->Thread()->InSynchronize())
    std::this_thread::yield();
  // The parse is complete by now and only its callback is outstanding, so the drop has to happen
  // at the hand-over and not in the parsing loop.
  rig.Data->InsertBytesAt(0, TBytes{'x'});
  rig.Await();
  EXPECT_EQ(rig.Delivered, 0);
}

TEST(NavigatorParserTest, StoppingOrFreeingARunningParseDeliversNothing) {
  {
    TParseRig rig(LongText(2000));
    rig.Start();
    StopParser(*rig.Definition);
    EXPECT_EQ(rig.Definition->Thread(), nullptr);
    EXPECT_FALSE(IsParserRunning(*rig.Definition));
    // Serving the main thread for a while gives a hand-over that was wrongly left queued the
    // chance to run and be counted.
    test::PumpFor(20);
    EXPECT_EQ(rig.Delivered, 0);
  }
  {
    TParseRig rig(LongText(2000));
    rig.Start();
    rig.Start();  // the first parse is stopped, the second delivers
    rig.Await();
    EXPECT_EQ(rig.Delivered, 1);
  }
  {
    // The data's Clear frees its workers: the definition's slot empties.
    TParseRig rig(LongText(2000));
    rig.Start();
    rig.Data->Clear();
    EXPECT_EQ(rig.Definition->Thread(), nullptr);
    test::PumpFor(20);
    EXPECT_EQ(rig.Delivered, 0);
  }
  {
    // The definition goes first.
    TParseRig rig(LongText(2000));
    rig.Start();
    rig.Definition.reset();
    test::PumpFor(20);
    EXPECT_EQ(rig.Delivered, 0);
    // The rig's destructor dereferences Definition, so it needs one again.
    rig.Definition = test::ToyNavigator();
  }
}

}  // namespace
}  // namespace scandroft
