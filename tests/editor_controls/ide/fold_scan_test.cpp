// Folds, line marks and paragraph styles follow edits made while the line
// tables are still filling exactly as they follow the same edits on tables
// built at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/editdata/buffered_data.h"
#include "platform/dispatcher.h"
#include "tests/editor_controls/support/fold_rig.h"

namespace scandroft {
namespace {

using test::CheckEndOrder;
using test::Folds;
using test::Text;

// Twenty paragraphs: 6 ends with a lone CR, 9 with CR LF, 12 with a CR
// before the "x" of 13, which ends with an LF.
std::string Fixture() {
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += i == 13 ? "x" : "p" + std::to_string(i);
    if (i == 19) break;
    text += i == 6 || i == 12 ? "\r" : i == 9 ? "\r\n" : "\n";
  }
  return text;
}

// A deletion of [From, To) when ToParagraph >= 0, else the insertion of
// Bytes at From; places are a paragraph's start plus a column in code units
// (negative: inside the break before it).
struct TEdit {
  int FromParagraph, FromColumn;
  int ToParagraph, ToColumn;
  std::string Bytes;
};

struct TCase {
  const char* Name;
  std::vector<TEdit> Edits;
};

const TCase kCases[] = {
    {"lines inserted before everything", {{0, 0, -1, 0, "a\nb\n"}}},
    {"a line inserted at a fold header", {{5, 0, -1, 0, "\n"}}},
    {"lines inserted inside nested folds", {{6, 1, -1, 0, "x\ny\nz"}}},
    {"a line inserted after everything", {{19, 2, -1, 0, "\nq"}}},
    {"an LF behind a lone CR makes one break", {{7, 0, -1, 0, "\n"}}},
    {"a character between CR and LF splits them", {{10, -1, -1, 0, "y"}}},
    {"paragraphs deleted before the folds", {{0, 0, 2, 0, ""}}},
    {"a marked paragraph and a fold's end deleted", {{3, 0, 5, 0, ""}}},
    {"a fold header deleted", {{5, 1, 6, 2, ""}}},
    {"a deletion joins CR and LF", {{13, 0, 13, 1, ""}}},
    {"a CR inserted before an LF", {{3, -1, -1, 0, "\r"}}},
    {"the LF of a CR LF deleted with what follows", {{10, -1, 10, 1, ""}}},
    {"a deletion ending in the CR of a CR LF", {{9, 1, 10, -1, ""}}},
    {"everything from paragraph 16 deleted", {{16, 1, 19, 3, ""}}},
    {"typing a line break, then taking it back",
     {{8, 1, -1, 0, "a"}, {8, 2, -1, 0, "\n"}, {9, 0, -1, 0, "b"}, {8, 2, 9, 0, ""}}},
    {"a range across folds replaced", {{4, 1, 13, 0, ""}, {4, 1, -1, 0, "k\nl\r\n"}}},
    {"edits at the end, then at the start",
     {{18, 0, 19, 0, ""}, {2, 1, -1, 0, "\r"}, {0, 0, 1, 0, ""}}},
};

// How the tables are incomplete while the edits are made.
enum class THeld {
  Scan,  // the scan waits to start: only the first record is there
  Wrap,  // the paragraphs are whole, the wrap waits to start
};

struct TTracked {
  std::string Folds;
  std::vector<std::int32_t> Marks;
  std::vector<std::uint32_t> Styles;  // one per paragraph record
};

TTracked Tracked(const TVXEditorIDE& model) {
  TTracked t{Text(Folds(model)), {model.LineMarks.begin(), model.LineMarks.end()}, {}};
  const std::vector<std::uint32_t>& styles = model.ParagraphStyles();
  for (std::int32_t i = 0; i < model.ParagraphRecCount(); ++i)
    t.Styles.push_back(
        static_cast<std::size_t>(i) < styles.size() ? styles[static_cast<std::size_t>(i)] : 0);
  return t;
}

WideString Wide(const std::string& bytes) { return WideString(bytes.begin(), bytes.end()); }

// Bytes a code unit takes.
std::int64_t UnitSize(TVXDataFormat format) { return format == dfUTF16LE ? 2 : 1; }

void Prepare(test::TFoldRig& rig, TVXDataFormat format) {
  rig.Model.Undo = nullptr;  // the data is edited directly
  rig.Model.SetData(nullptr);
  rig.Data = TVXEditorDataBuffered::CreateFromText(Wide(Fixture()), format);
  rig.Model.SetData(rig.Data.get());
  rig.Apply({2, 5, 12}, {4, 9, 15}, false);
  rig.Apply({6, 16}, {7, 18}, true);
  const std::int32_t marks[][2] = {{1, 3}, {2, 6}, {3, 12}, {4, 13}, {5, 19}, {6, 0}};
  for (const auto& m : marks) rig.Model.SetLineMark(m[0], m[1]);
  const std::uint32_t styles[][2] = {{4, 0x10001}, {7, 2}, {13, 3}, {19, 4}, {0, 5}};
  for (const auto& s : styles) rig.Model.SetParagraphStyle(static_cast<std::int32_t>(s[0]), s[1]);
}

void Apply(test::TFoldRig& rig, const TVXEditorIDE& whole, const TEdit& edit) {
  const std::int64_t unit = UnitSize(rig.Data->Format);
  auto at = [&](int paragraph, int column) {
    return whole.Paragraphs()[paragraph].Start + column * unit;
  };
  const std::int64_t from = at(edit.FromParagraph, edit.FromColumn);
  if (edit.ToParagraph >= 0)
    rig.Data->DeleteRange(from, at(edit.ToParagraph, edit.ToColumn));
  else
    rig.Data->InsertTextAt(from, Wide(edit.Bytes));
}

TEST(FoldScanTest, EditsWhileTheTablesFillMoveWhatTheyMoveOnWholeTables) {
  for (TVXDataFormat format : {dfWin1252, dfUTF16LE}) {
    for (THeld held : {THeld::Scan, THeld::Wrap}) {
      for (const TCase& c : kCases) {
        SCOPED_TRACE(std::string(c.Name) + (held == THeld::Scan ? ", scan held" : ", wrap held") +
                     (format == dfUTF16LE ? ", UTF-16" : ""));
        test::TFoldRig whole;
        Prepare(whole, format);
        test::TFoldRig filling;
        Prepare(filling, format);
        // The view shows neither model, so no scan starts.
        filling.View.SetModel(nullptr);
        whole.View.SetModel(nullptr);
        filling.Model.BackgroundScanThreshold = 0;
        if (held == THeld::Scan) {
          filling.Model.DataModified(true);
        } else {
          filling.Model.SetWordWrap(2, 0);
          whole.Model.SetWordWrap(2, 0);
        }
        ASSERT_EQ(Text(Folds(filling.Model)), Text(Folds(whole.Model)));
        for (const TEdit& edit : c.Edits) {
          ASSERT_FALSE(filling.Model.TablesComplete());
          ASSERT_EQ(filling.Data->Size, whole.Data->Size);
          // Offsets from the whole tables, the same in both texts.
          Apply(filling, whole.Model, edit);
          Apply(whole, whole.Model, edit);
        }
        filling.View.SetModel(&filling.Model);
        filling.Model.LineCount();  // starts the scan and waits for its end
        while (CheckSynchronize(0)) {
        }
        ASSERT_TRUE(filling.Model.TablesComplete());
        const TTracked got = Tracked(filling.Model), want = Tracked(whole.Model);
        EXPECT_EQ(got.Folds, want.Folds);
        EXPECT_EQ(got.Marks, want.Marks);
        EXPECT_EQ(got.Styles, want.Styles);
        EXPECT_EQ(CheckEndOrder(filling.Model), "");
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

// A style for a paragraph the scan has not reached yet waits for it.
TEST(FoldScanTest, AStyleBeyondTheScannedPartIsKept) {
  test::TFoldRig rig;
  rig.Model.BackgroundScanThreshold = 4096;
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "line " + std::to_string(i) + "\n";
  rig.Load(text);
  rig.Model.SetParagraphStyle(49999, 7);
  rig.Model.LineCount();
  while (CheckSynchronize(0)) {
  }
  ASSERT_EQ(rig.Model.ParagraphRecCount(), 50002);
  ASSERT_GT(rig.Model.ParagraphStyles().size(), 49999u);
  EXPECT_EQ(rig.Model.ParagraphStyles()[49999], 7u);
}

// The margin grows while the scan wraps at the view's width, so the wrap
// starts again: what the visible-line walks knew of the hidden lines goes
// with the old lines.
TEST(FoldScanTest, ARestartedWrapVoidsTheHiddenLinesKnown) {
  // Four long paragraphs of words from 1 to 12 letters, wrapped anew when
  // the margin takes a digit more.
  std::u16string text;
  unsigned seed = 34;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += u'\n';
    for (int w = 0; w < 400; ++w) {
      seed = seed * 1103515245u + 12345u;
      text += std::u16string(1 + (seed >> 16) % 12, u'w') + u' ';
    }
  }
  for (int i = 0; i < 20000; ++i) text += u"\nline";
  auto setUp = [&](test::TFoldRig& rig, std::int64_t threshold, std::int64_t gate) {
    rig.Model.SetNumberLines(numLines);
    rig.Model.SetWordWrap(-1, 0);
    rig.Model.BackgroundScanThreshold = threshold;
    auto data = std::make_unique<test::TCountingData>();
    data->Format = dfWin1252;
    data->SetupDataFormat();
    data->InsertTextAt(0, text);
    data->Gate = gate;  // the scan waits there, below 9,998 lines
    test::TCountingData& counting = *data;
    rig.Data = std::move(data);
    rig.Model.SetData(rig.Data.get());
    rig.Apply({0}, {3}, true);
    return &counting;
  };
  test::TFoldRig rig;
  test::TCountingData* data = setUp(rig, 4096, 4 * 3000 + 9000 * 5);
  // The walks learn the hidden lines before the margin grows.
  EXPECT_GT(rig.Model.CountVisibleLines(0, 400), 0);
  EXPECT_EQ(rig.Model.ScanWrapRestarts(), 0);
  data->Gate = INT64_MAX;
  rig.Model.LineCount();
  while (CheckSynchronize(0)) {
  }
  ASSERT_EQ(rig.Model.ScanWrapRestarts(), 1);
  std::vector<bool> hidden;
  for (std::int32_t line = 0; line < 400; ++line) hidden.push_back(rig.Model.LineHidden(line));
  const std::int32_t visible = rig.Model.CountVisibleLines(0, 400);
  // What a walk learns from nothing on the final lines.
  rig.Model.FoldsChanged();
  for (std::int32_t line = 0; line < 400; ++line)
    EXPECT_EQ(hidden[static_cast<std::size_t>(line)], rig.Model.LineHidden(line)) << line;
  EXPECT_EQ(visible, rig.Model.CountVisibleLines(0, 400));
}

}  // namespace
}  // namespace scandroft
