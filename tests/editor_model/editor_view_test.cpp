/*
 * Checks how an editor view lays out its page, paints, maps scroll bar requests, reacts to
 * resizing, shows its caret and answers shortcuts. Painting tests compare the text log that Paint
 * returns, while requests to the host, such as invalidations, are read from the host's own log,
 * which is cleared just before the step of interest. The scroll bar tests use a stub model that
 * records the calls it gets; the others run a real model inside the rig.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_model/caret.h"
#include "editor_model/timers.h"
#include "tests/editor_model/support/screen_rig.h"
#include "tests/editor_model/support/stub_editor.h"

namespace scandroft::test {
namespace {

TEST(EditorViewTest, ThePageRectangleFollowsTheClientSize) {
  TScreenRig rig;
  // The page is the client area less margins of 4 left, 2 top and 3 right and bottom: 407 x 165
  // gives 404 and 162, and 200 x 100 gives 197 and 97.
  EXPECT_EQ(rig.View->PageRect, (TRect{4, 2, 404, 162}));
  rig.View->Resized(200, 100);
  EXPECT_EQ(rig.View->PageRect, (TRect{4, 2, 197, 97}));
}

TEST(EditorViewTest, AnEmptyClipPaintsTheWholeClientArea) {
  TScreenRig rig;
  rig.Load(u"ab\ncd");
  std::string all = rig.Paint();
  EXPECT_EQ(all, rig.Paint({0, 0, 407, 165}));
  // The four margins in the control colour, right, top, bottom, left;
  // then the text.
  EXPECT_EQ(all.substr(0, all.find("text")),
            "fill 404,0-407,165 #ffffff\n"
            "fill 0,0-404,2 #ffffff\n"
            "fill 0,162-404,165 #ffffff\n"
            "fill 0,2-4,162 #ffffff\n");
  EXPECT_NE(all.find("text 4,2 \"ab\""), std::string::npos) << all;
  EXPECT_NE(all.find("text 4,18 \"cd\""), std::string::npos) << all;
  // A clip inside the page paints only there.
  std::string part = rig.Paint({4, 18, 404, 34});
  EXPECT_EQ(part.find("fill 404"), std::string::npos) << part;
  EXPECT_EQ(part.find("\"ab\""), std::string::npos) << part;
  EXPECT_NE(part.find("\"cd\""), std::string::npos) << part;
}

TEST(EditorViewTest, NothingIsPaintedWhileAModelDrawsDirectly) {
  TScreenRig rig;
  rig.Load(u"ab");
  rig.Host.Log.clear();
  // This call puts the view into the drawing state, in which Paint yields nothing until
  // ResumeCarets ends it.
  rig.View->InvalidateTextRect({4, 2, 404, 18});
  EXPECT_TRUE(rig.View->Drawing());
  EXPECT_EQ(rig.Paint(), "");
  rig.View->ResumeCarets();
  EXPECT_FALSE(rig.View->Drawing());
  EXPECT_NE(rig.Paint(), "");
  // Outside a paint cycle the drawing became an invalidation.
  EXPECT_EQ(rig.Host.LogText(), "invalidate 4,2-404,18\n");
}

TEST(EditorViewTest, WithoutAModelOrDuringAnUpdateTheAreaIsFilled) {
  TScreenRig rig;
  rig.Load(u"ab");
  rig.Model->BeginUpdate();
  EXPECT_EQ(rig.Paint({0, 0, 50, 20}), "fill 0,0-50,20 #ffffff\n");
  rig.Model->EndUpdateNoRedraw();
  rig.View->SetModel(nullptr);
  EXPECT_EQ(rig.Paint(), "fill 0,0-407,165 #ffffff\n");
  rig.View->SetModel(rig.Model.get());
}

struct TScrollCase {
  int Bar;
  TScrollCode Code;
  int Pos;
  const char* Call;
};

TEST(EditorViewTest, ScrollBarRequestsMapOntoTheModel) {
  TTestViewHost host;
  TVXEditorView view(host);
  TStubEditor model(&view);
  model.ScrollScale = 16;
  view.Resized(400, 300);
  view.SetModel(&model);
  view.SetScrollBars(TScrollStyle::ssBoth);  // takes the scale of both bars
  // Drops whatever attaching the model and setting the bars recorded, so that each row sees just
  // its own call.
  model.Calls.clear();
  const TScrollCase cases[] = {
      {sbVertical, TScrollCode::scLineUp, 0, "Scroll up Count=1"},
      {sbVertical, TScrollCode::scLineDown, 0, "Scroll down Count=1"},
      {sbVertical, TScrollCode::scPageUp, 0, "Scroll up ByPage=1 Count=1"},
      {sbVertical, TScrollCode::scPageDown, 0, "Scroll down ByPage=1 Count=1"},
      {sbVertical, TScrollCode::scTop, 0, "Scroll up ToEnd=1 Count=1"},
      {sbVertical, TScrollCode::scBottom, 0, "Scroll down ToEnd=1 Count=1"},
      {sbVertical, TScrollCode::scPosition, 1000, "SetVertScrollPos 16000"},
      {sbVertical, TScrollCode::scTrack, 1000, "SetVertScrollPos 16000"},
      {sbVertical, TScrollCode::scEndScroll, 0, ""},
      {sbHorizontal, TScrollCode::scLineUp, 0, "Scroll left Count=4"},
      {sbHorizontal, TScrollCode::scLineDown, 0, "Scroll right Count=4"},
      {sbHorizontal, TScrollCode::scPageUp, 0, "Scroll left ByPage=1 Count=1"},
      {sbHorizontal, TScrollCode::scPageDown, 0, "Scroll right ByPage=1 Count=1"},
      // The edges of the horizontal bar scroll sideways, never up or down.
      {sbHorizontal, TScrollCode::scTop, 0, "Scroll left ToEnd=1 Count=1"},
      {sbHorizontal, TScrollCode::scBottom, 0, "Scroll right ToEnd=1 Count=1"},
      {sbHorizontal, TScrollCode::scTrack, 65535, "SetHorzScrollPos 1048560"},
  };
  // Bar positions are multiplied by the model's scale of 16: 1000 becomes 16000, and 65535 becomes
  // 1048560, so the result must not be cut to 16 bits. A line step is one line vertically but four
  // columns horizontally, and the end of a scroll asks nothing of the model.
  for (const TScrollCase& c : cases) {
    view.ScrollRequest(c.Bar, c.Code, c.Pos);
    EXPECT_EQ(model.TakeCalls(), c.Call) << "bar " << c.Bar << " code " << int(c.Code);
  }
  view.SetModel(nullptr);
}

TEST(EditorViewTest, ScrollBarsGoToTheHostOnlyWhenTheViewHasThem) {
  TTestViewHost host;
  TVXEditorView view(host);
  TStubEditor model(&view);
  model.ScrollInfo = {0, 99, 10, 5, 5};
  view.Resized(400, 300);
  view.SetModel(&model);
  const std::pair<TScrollStyle, const char*> cases[] = {
      {TScrollStyle::ssNone, ""},
      {TScrollStyle::ssVertical, "scroll v 0,99 page 10 pos 5\n"},
      {TScrollStyle::ssHorizontal, "scroll h 0,99 page 10 pos 5\n"},
      {TScrollStyle::ssBoth, "scroll v 0,99 page 10 pos 5\nscroll h 0,99 page 10 pos 5\n"},
  };
  for (auto [style, log] : cases) {
    view.SetScrollBars(style);
    // Cleared after the style is set, so that only the output of UpdateScrollBars is compared.
    host.Log.clear();
    view.UpdateScrollBars();
    EXPECT_EQ(host.LogText(), log) << int(style);
  }
  view.SetModel(nullptr);
}

TEST(EditorViewTest, AResizeKeepsAVisibleCaretVisibleAndAHiddenOneHidden) {
  TScreenRig rig;
  rig.Load(NumberedLines(100), dfUTF8);
  // The caret on the last line of the page.
  rig.Model->ClampOffset(9 * 7);
  ASSERT_EQ(rig.Model->Caret().Line, 9);
  rig.Model->ScrollToCaret();
  ASSERT_EQ(rig.Model->TopLine(), 0);
  ASSERT_TRUE(rig.Model->IsCaretInView());
  rig.View->Resized(407, 85);  // five lines
  EXPECT_TRUE(rig.Model->IsCaretInView());
  EXPECT_EQ(rig.Model->TopLine(), 5);
  // Scrolled away from the caret, it stays away.
  rig.Model->Scroll(sdDown, false, false, 30);
  ASSERT_FALSE(rig.Model->IsCaretInView());
  const int top = rig.Model->TopLine();
  rig.View->Resized(407, 165);
  EXPECT_FALSE(rig.Model->IsCaretInView());
  EXPECT_EQ(rig.Model->TopLine(), top);
}

TEST(EditorViewTest, CaretsDrawOnlyInPaintAndInvalidateOutsideIt) {
  TScreenRig rig;
  rig.Load(u"abc");
  TVXCaretBar caret;
  rig.View->SetCaret(&caret);
  EXPECT_EQ(rig.View->CaretShape(), kCaretShapeBar);
  rig.Host.Log.clear();
  rig.View->FocusIn();
  EXPECT_TRUE(caret.Visible());
  // Shown outside a paint: only its rectangle is asked to be painted.
  EXPECT_NE(rig.Host.LogText().find("invalidate 3,2-5,18"), std::string::npos)
      << rig.Host.LogText();
  // A paint draws the text first, then the caret over it.
  std::string log = rig.Paint({0, 0, 20, 20});
  // Takes the last line of the log: the search starts before the final line break and finds the
  // one ahead of it. The caret is 2 pixels wide, around the text's left edge at 4.
  EXPECT_EQ(log.substr(log.rfind('\n', log.size() - 2) + 1), "fill 3,2-5,18 #000000\n") << log;
  rig.Host.Log.clear();
  rig.View->FocusOut();
  EXPECT_FALSE(caret.Visible());
  EXPECT_NE(rig.Host.LogText().find("invalidate 3,2-5,18"), std::string::npos)
      << rig.Host.LogText();
  EXPECT_EQ(rig.Paint({0, 0, 20, 20}).find("#000000\n"), std::string::npos);
  // caret is declared after rig and is destroyed first, so the view must drop it before the test
  // ends.
  rig.View->SetCaret(nullptr);
  EXPECT_EQ(rig.View->CaretShape(), 0);
}

}  // namespace
}  // namespace scandroft::test

namespace scandroft::test {
namespace {

// Models ask for a repaint of the whole page after a scan or a change: the
// page is invalidated and later paints draw again.
TEST(EditorViewTest, InvalidateTextAsksForThePageAndLeavesPaintingOn) {
  TScreenRig rig;
  rig.Load(u"abc");
  rig.Host.Log.clear();
  // Unlike InvalidateTextRect, this doesn't enter the drawing state, so the next paint works
  // without a ResumeCarets.
  rig.View->InvalidateText();
  EXPECT_FALSE(rig.View->Drawing());
  EXPECT_NE(rig.Host.LogText().find("invalidate 4,2-404,162"), std::string::npos)
      << rig.Host.LogText();
  EXPECT_NE(rig.Paint().find("text "), std::string::npos);
}

// A window asks IsShortCut before its own shortcuts: it must name exactly
// the keys HandleShortCut runs.
TEST(EditorViewTest, IsShortCutNamesExactlyTheKeysHandleShortCutRuns) {
  TScreenRig rig;
  rig.Load(u"ab\ncd\n");
  // A shortcut on a key outside this list goes unchecked, so a new one needs its key added here as
  // well as a new total below.
  std::vector<TKey> keys = {vkUp, vkDown, vkLeft, vkReturn, vkSpace};
  for (char c = 'A'; c <= 'Z'; ++c) keys.push_back(KeyOfLetter(c));
  for (int f = 0; f < 12; ++f) keys.push_back(static_cast<TKey>(vkF1 + f));
  int found = 0;
  for (TKey key : keys) {
    for (TShift shift : {TShift(0), ssShift, ssCtrl, TShift(ssCtrl | ssShift), TShift(ssCtrl | ssAlt),
                         ssAlt}) {
      const TShortCut shortCut = ShortCut(key, shift);
      SCOPED_TRACE(ShortCutToText(shortCut));
      const bool listed = TVXEditorView::IsShortCut(shortCut);
      // The handler really runs each listed command on the same model, so later keys meet a text
      // that earlier ones may have changed.
      EXPECT_EQ(rig.View->HandleShortCut(shortCut), listed);
      found += listed;
    }
  }
  // The comparison above would also pass if both functions lost the same key; the fixed total
  // catches that.
  EXPECT_EQ(found, 21);
}

}  // namespace
}  // namespace scandroft::test
