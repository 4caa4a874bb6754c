/*
 * Drives an editor view's drag and drop helper without a real platform drag. A scripted backend
 * stands in for the modal loop, so the tests call DragOver and Drop while StartDrag is still
 * running. A drop brings offered formats, file paths or a URL, and the rig's text is compared
 * afterwards, with « and » around the selection and | at the caret. Source and target share static
 * flags on the helper, so a drop must happen inside the drag for the source to learn that an
 * editor took the text. Format conversion, file loading and auto-scroll are also called directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor_model/base_view.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/clipboard/drag_formats.h"
#include "editor_model/drag_drop_helper.h"
#include "editor_model/macro.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/unicode/char_decoding.h"
#include "tests/editor_model/support/fake_clipboard.h"
#include "tests/editor_model/support/test_editor_text.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TClipboardScope;
using test::TTextRig;

// Runs During while the drag lasts, as the platform's modal loop would
// deliver drop events; the drag ends with its result.
class TFakeDrag final : public IDragBackend {
 public:
  // Left empty, it makes the drag end with deNone, as if nothing had taken the text.
  std::function<unsigned()> During;
  TDragFormats Offered;
  unsigned ExecuteDrag(const TVXEditorDataDataFormat& source, unsigned) override {
    // Stored before During runs, because the callback passes these formats on to the target
    // editor.
    Offered = source.AllFormats();
    return During ? During() : deNone;
  }
};

// An editor: a rig with a helper over its view.
struct TEditor {
  // Declaration order counts: Helper is built from the view and the backend, so both must stay
  // above it.
  TTextRig Rig;
  TFakeDrag Backend;
  TDragDropHelper Helper{*Rig.View, Backend};
  std::vector<std::string> Errors;
  TEditor() {
    // The handler captures this, so a TEditor has to stay where it was built.
    Helper.OnDropError = [this](const std::string& m) { Errors.push_back(m); };
  }
  // A point on the caret cell at offset.
  TPoint PointAt(std::int64_t offset) {
    // One unit below the cell's top edge, so the point lies inside the line and not on its border.
    const TRect r = Rig.Model->CaretPosToPoint(Rig.At(offset));
    return {r.Left, r.Top + 1};
  }
  // Formats, Files and URL are left unset; a test that needs one of them fills it in before the
  // drop.
  TDropInfo Info(std::int64_t offset, bool ctrl, unsigned effect) {
    TDropInfo info;
    info.Ctrl = ctrl;
    info.Point = PointAt(offset);
    info.Effect = effect;
    return info;
  }
};

std::string Text(TVXEditorData& data) {
  WideString text;
  data.GetAllText(text);
  return WideToUtf8(text);
}

TEST(DragFormatsTest, TheColumnBlockIsTriedFirst) {
  TClipboardScope c;
  TVXEditorDataDataFormat column;
  column.SetData(TVXEditorDataBuffered::CreateFromText(u"ab\r\ncd\r\n", dfUTF8));
  column.SetRectangular(true);
  const TDragFormats offered = column.AllFormats();
  ASSERT_EQ(offered.size(), 4u);
  // The plain text has \n where the data holds \r\n. Reading the whole set back yields \r\n and
  // the rectangular flag, neither of which this entry shows, so Assign must have preferred a
  // richer format.
  EXPECT_EQ(offered.at(cfText), "ab\ncd\n");
  TVXEditorDataDataFormat read;
  ASSERT_TRUE(read.Assign(offered));
  EXPECT_TRUE(read.IsRectangular());
  EXPECT_EQ(read.GetData()->Format, dfUTF8);
  EXPECT_EQ(Text(*read.GetData()), "ab\r\ncd\r\n");

  TVXEditorDataDataFormat stream;
  stream.SetData(TVXEditorDataBuffered::CreateFromBytes("\x01\xe9", dfBytes));
  const TDragFormats plain = stream.AllFormats();
  EXPECT_EQ(plain.count(c.Clipboard.FormatColumnSelection), 0u);
  EXPECT_EQ(plain.at(cfUnicodeText), WideToUtf8(DecodeText("\x01\xe9", Default8BitDataFormat)));
  // read is still rectangular from the first round, so this also shows that Assign clears the flag
  // when no column format is offered. The format comes back as dfBytes although decoded text was
  // offered beside it.
  ASSERT_TRUE(read.Assign(plain));
  EXPECT_FALSE(read.IsRectangular());
  EXPECT_EQ(read.GetData()->Format, dfBytes);
  // Text alone comes in as UTF-8.
  ASSERT_TRUE(read.Assign({{cfUnicodeText, "x\xc3\xa9"}}));
  EXPECT_EQ(Text(*read.GetData()), "x\u00e9");
  // HTML alone gives nothing to insert, and Assign reports that by returning false.
  EXPECT_FALSE(read.Assign({{c.Clipboard.FormatHTML, "<p/>"}}));
  read.SetData(nullptr);
  EXPECT_TRUE(read.NeedsData());
}

TEST(DragDropTest, DroppingTheSelectionOnItself) {
  // "ab«cd»ef": the selection runs from offset 2 to 4 (UTF-8).
  for (bool ctrl : {false, true}) {
    for (std::int64_t at = 0; at <= 6; ++at) {
      SCOPED_TRACE(std::to_string(at) + (ctrl ? " ctrl" : ""));
      TEditor e;
      e.Rig.SetState(u"ab\u00abcd|\u00bbef", dfUTF8);
      unsigned over = 0;
      e.Backend.During = [&] {
        // No formats are attached here: when an editor drops on itself, the text comes from its
        // own selection.
        TDropInfo info = e.Info(at, ctrl, ctrl ? deCopy : deMove);
        e.Helper.DragOver(info);
        over = info.Effect;
        // DragOver answers with deScroll even when it refuses. The bit is taken off so that Drop
        // receives a bare move, a bare copy or nothing.
        info.Effect &= ~deScroll;
        e.Helper.Drop(info);
        return info.Effect;
      };
      e.Helper.StartDrag();
      // Without Ctrl both ends refuse; with Ctrl only the inside does.
      const bool refused = ctrl ? at == 3 : at >= 2 && at <= 4;
      EXPECT_EQ(over, refused ? deScroll : deScroll | (ctrl ? deCopy : deMove));
      std::string plain;
      for (char ch : e.Rig.State())
        if (ch != '|') plain += ch;
      // In UTF-8 « is C2 AB and » is C2 BB, so erasing these three byte values removes both marks.
      // That works because the text itself is ASCII.
      std::erase(plain, '\xc2');
      std::erase(plain, '\xab');
      std::erase(plain, '\xbb');
      std::string expected = refused || !ctrl ? "abef" : "abcdef";
      // A move takes "cd" out first, so targets behind it shift by 2: a drop at 5 inserts at 3 of
      // "abef" and gives "abecdf". A copy at 5 inserts into the full text and gives "abcdecdf".
      if (!refused) expected.insert(ctrl || at < 2 ? at : at - 2, "cd");
      if (refused) expected = "abcdef";
      EXPECT_EQ(plain, expected);
      // DragInProgress is static, so a value left set after a refused or finished drag would leak
      // into the next round.
      EXPECT_FALSE(TDragDropHelper::DragInProgress);
      EXPECT_FALSE(e.Helper.DraggingFromSelf());
    }
  }
}

TEST(DragDropTest, AMoveIntoAnotherEditorDeletesHereAMoveOutsideDoesNot) {
  TClipboardScope c;
  TEditor source, target;
  source.Rig.SetState(u"ke\u00abep|\u00bb me\n", dfUTF8);
  target.Rig.SetState(u"stay|\n", dfUTF8);
  source.Backend.During = [&] {
    TDropInfo info = target.Info(2, false, deMove);
    // The target knows nothing of the source's selection; it reads the text from the formats the
    // drag offered.
    info.Formats = source.Backend.Offered;
    target.Helper.DragOver(info);
    EXPECT_EQ(info.Effect, deScroll | deMove);
    target.Helper.Drop(info);
    return unsigned(deMove);
  };
  source.Helper.StartDrag();
  EXPECT_TRUE(TDragDropHelper::DropLandedInEditor);
  EXPECT_EQ(source.Rig.State(), "ke| me\n");
  EXPECT_EQ(target.Rig.State(), "st\u00abep|\u00bbay\n");

  // Another program takes the move: the text stays.
  source.Rig.SetState(u"ke\u00abep|\u00bb me\n", dfUTF8);
  // The result is the same deMove, but no helper's Drop ran. The first drag left
  // DropLandedInEditor true, so the check below also shows that a new drag does not inherit it.
  source.Backend.During = [] { return unsigned(deMove); };
  source.Helper.StartDrag();
  EXPECT_FALSE(TDragDropHelper::DropLandedInEditor);
  EXPECT_EQ(source.Rig.State(), "ke\u00abep|\u00bb me\n");
}

TEST(DragDropTest, AColumnDragDropsAsAColumn) {
  TClipboardScope c;
  TEditor source, target;
  // The rectangle covers column 1 of two lines, "b" above "e". Dropped at offset 1 of the target
  // it goes in line by line: "xy" becomes "xby" and "zw" becomes "zew".
  source.Rig.SetState(u"a\u00abbc\nde|\u00bbf\n [rect]", dfUTF8);
  target.Rig.SetState(u"xy\nzw\n|", dfUTF8);
  source.Backend.During = [&] {
    EXPECT_EQ(source.Backend.Offered.count(c.Clipboard.FormatColumnSelection), 1u);
    TDropInfo info = target.Info(1, true, deCopy);
    info.Formats = source.Backend.Offered;
    target.Helper.Drop(info);
    return unsigned(deCopy);
  };
  source.Helper.StartDrag();
  EXPECT_EQ(target.Rig.State(), "x\u00abby\nze|\u00bbw\n [rect]");
  EXPECT_EQ(source.Rig.State(), "a\u00abbc\nde|\u00bbf\n [rect]");
}

TEST(DragDropTest, DroppedFilesAreCombinedInOneEncoding) {
  // The default encoding is a global, so it is saved here and put back as the last step for the
  // tests that follow.
  const TVXDataFormat saved = SystemDataFormat;
  SystemDataFormat = dfWin1252;
  test::TTempDir dir;
  const std::string plain1 = dir.Write("a.txt", "caf\xe9\n");
  const std::string marked = dir.Write("b.txt", "\xEF\xBB\xBF\xE2\x82\xAC\n");
  const std::string plain2 = dir.Write("c.txt", "\xe9t\xe9");
  // One file with a UTF-8 byte order mark among unmarked ones turns the result into UTF-16LE. Each
  // file is decoded by its own encoding first: E9 gives é in the unmarked files, E2 82 AC gives €
  // in the marked one.
  auto mixed = LoadDroppedFiles({plain1, marked, plain2});
  EXPECT_EQ(mixed->Format, dfUTF16LE);
  EXPECT_EQ(Text(*mixed), "caf\u00e9\n\u20ac\n\u00e9t\u00e9");
  // Without a marked file the system encoding is kept. Files are joined in list order with nothing
  // in between, so "été" runs straight into the next "café", and a path listed twice is loaded
  // twice.
  auto plain = LoadDroppedFiles({plain1, plain2, plain1});
  EXPECT_EQ(plain->Format, dfWin1252);
  EXPECT_EQ(Text(*plain), "caf\u00e9\n\u00e9t\u00e9caf\u00e9\n");
  SystemDataFormat = saved;
}

TEST(DragDropTest, EachFileDropInsertsItsOwnFiles) {
  test::TTempDir dir;
  TEditor e;
  e.Rig.SetState(u"|\n", dfUTF8);
  TDropInfo first = e.Info(0, false, deCopy);
  first.Files = {dir.Write("one.txt", "one")};
  e.Helper.Drop(first);
  EXPECT_EQ(e.Rig.State(), "\u00abone|\u00bb\n");
  // Same helper, same offset: "one" must not come in again, and "two" lands before it.
  TDropInfo second = e.Info(0, false, deCopy);
  second.Files = {dir.Write("two.txt", "two")};
  e.Helper.Drop(second);
  EXPECT_EQ(e.Rig.State(), "\u00abtwo|\u00bbone\n");
  TDropInfo url = e.Info(0, false, deLink);
  url.URL = "https://example.org/a?b=c";
  e.Helper.Drop(url);
  EXPECT_EQ(e.Rig.State(), "\u00abhttps://example.org/a?b=c|\u00bbtwoone\n");
}

TEST(DragDropTest, AnUnreadableFileIsRefusedWithAMessage) {
  test::TTempDir dir;
  TEditor e;
  e.Rig.SetState(u"a|b", dfUTF8);
  TDropInfo info = e.Info(1, false, deCopy);
  // The path is only built, never written, so loading must fail.
  info.Files = {dir / "gone.txt"};
  e.Helper.Drop(info);
  EXPECT_EQ(info.Effect, deNone);
  EXPECT_EQ(e.Rig.State(), "a|b");
  ASSERT_EQ(e.Errors.size(), 1u);
  EXPECT_NE(e.Errors[0].find("gone.txt"), std::string::npos) << e.Errors[0];
}

TEST(DragDropTest, AFilesHookTakesTheDropFirst) {
  struct THooked final : TDragDropHelper {
    using TDragDropHelper::TDragDropHelper;
    bool HandleDroppedFiles(const std::vector<std::string>& files,
                            std::unique_ptr<TVXEditorData>& data) override {
      data = TVXEditorDataBuffered::CreateFromText(u"[" + Utf8ToWide(files[0]) + u"]", dfUTF16LE);
      return true;
    }
  };
  TEditor e;
  THooked hooked(*e.Rig.View, e.Backend);
  e.Rig.SetState(u"a|b", dfUTF8);
  TDropInfo info = e.Info(1, false, deCopy);
  // No such file exists, so the inserted text can come only from the hook. The caret ends up
  // behind it with nothing selected.
  info.Files = {"/no/such/file"};
  hooked.Drop(info);
  EXPECT_EQ(e.Rig.State(), "a[/no/such/file]|b");
}

TEST(DragDropTest, NothingDropsWhileAMacroHoldsCommandsAndScrollingStepsByThree) {
  TEditor e;
  WideString text;
  for (int i = 0; i < 40; ++i) text += u"line\n";
  e.Rig.SetState(text + u"|", dfUTF8);
  TMacroRecorder recorder;
  recorder.Macro = std::make_unique<TMacro>();
  e.Rig.View->MacroRecorder = &recorder;
  TDropInfo info = e.Info(0, false, deCopy);
  e.Helper.DragOver(info);
  EXPECT_EQ(info.Effect, deCopy | deScroll);  // an empty macro does not count
  recorder.Macro->Commands.push_back(std::make_unique<TMacroCommand>(&recorder, "NewLine", nullptr));
  // DragOver overwrites Effect with its answer, so the request has to be set again before the
  // second call.
  info.Effect = deCopy;
  e.Helper.DragOver(info);
  EXPECT_EQ(info.Effect, deNone);
  // recorder is a local that is destroyed before the editor, so the view must let go of it.
  e.Rig.View->MacroRecorder = nullptr;

  e.Rig.Model->SetTopLine(0);
  unsigned request = TDragDropHelper::kScrollDown;
  // AutoScroll takes the request by reference and sets it back to 0 once it is served, moving the
  // top line from 0 to 3; the request to scroll up brings it back to 0.
  e.Helper.AutoScroll(request);
  EXPECT_EQ(request, 0u);
  EXPECT_EQ(e.Rig.Model->TopLine(), 3);
  request = TDragDropHelper::kScrollUp;
  e.Helper.AutoScroll(request);
  EXPECT_EQ(e.Rig.Model->TopLine(), 0);
}

}  // namespace
}  // namespace scandroft
