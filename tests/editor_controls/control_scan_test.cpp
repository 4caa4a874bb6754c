// The file control over a text large enough to be scanned in the
// background: it edits, colours and switches to hex and back while the
// tables fill, and ends with the tables a whole scan gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/syntax/editor_syntax.h"
#include "editor_model/input.h"
#include "editor_model/text/line_table.h"
#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"
#include "platform/dispatcher.h"
#include "platform/streams.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "tests/editor_model/support/test_editor_text.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::TableText;
using test::TTestViewHost;
using test::TWordParser;

struct TControlRig {
  TTestViewHost Host;
  TUndoBase UndoList;
  std::unique_ptr<TVXFileEditorControl> Control;

  explicit TControlRig(const std::string& bytes) {
    Control = TVXCustomEditorControl::New<TVXFileEditorControl>(Host);
    Control->Resized(Host.Size.Width, Host.Size.Height);
    TMemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, TSeekOrigin::soBeginning);
    Control->FileData().LoadFromStream(stream, dfUTF8);
    Control->SetUndo(&UndoList);
  }
  TVXEditorText& Text() { return *dynamic_cast<TVXEditorText*>(Control->Model()); }
  void Finish() {
    Text().LineCount();
    while (CheckSynchronize(0)) {
    }
  }
};

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "word " + std::to_string(i) + " and more words\r\n";
  return text;
}

TEST(ControlScanTest, AFileControlWorksWhileItsTablesFill) {
  const std::string text = Lines(40000);  // about 1 MB
  ASSERT_GT(text.size(), static_cast<std::size_t>(kDefaultBackgroundScanThreshold));
  for (bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapped" : "unwrapped");
    TControlRig rig(text);
    TWordParser parser;
    rig.Control->SetSyntaxParser(&parser);
    if (wrap) rig.Control->SetWordWrap(-1);
    // While the scan may still run: typing at the top, the end of the
    // text, typing there; a round through the hex model, whose new text
    // model scans anew, then the end again.
    rig.Text().InsertString(u"top\r\n");
    ASSERT_TRUE(rig.Control->KeyDown(vkEnd, ssCtrl));
    rig.Text().InsertString(u"\r\nend");
    rig.Control->SetHexEditor(true);
    rig.Control->SetHexEditor(false);
    ASSERT_TRUE(rig.Control->KeyDown(vkEnd, ssCtrl));
    rig.Text().InsertString(u"!");
    rig.Finish();
    ASSERT_TRUE(rig.Text().TablesComplete());
    AnsiString bytes;
    rig.Control->FileData().GetAllBytes(dfUTF8, bytes);
    // Compared whole (a failure's diff of a megabyte would take minutes).
    EXPECT_TRUE(bytes == "top\r\n" + text + "\r\nend!") << bytes.substr(0, 20) << "..." << bytes.substr(bytes.size() - 20);
    // The same text scanned at once.
    TControlRig whole(bytes);
    whole.Text().BackgroundScanThreshold = kNeverInBackground;
    if (wrap) whole.Control->SetWordWrap(-1);
    whole.Text().BuildParagraphTable(false);
    EXPECT_EQ(TableText(rig.Text().Paragraphs()), TableText(whole.Text().Paragraphs()));
    EXPECT_EQ(TableText(rig.Text().Lines()), TableText(whole.Text().Lines()));
    EXPECT_EQ(rig.Text().Caret().Line, rig.Text().LineFromOffset(rig.Text().Caret().Offset));
    rig.Control->SetSyntaxParser(nullptr);
  }
}

}  // namespace
}  // namespace scandroft
