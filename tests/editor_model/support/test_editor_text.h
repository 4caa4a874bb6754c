// The text model made concrete for tests. TTextRig
// puts one on a view of the test host with a recording canvas, over data of
// a given format.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor_model/base_view.h"
#include "editor_model/text/line_break_scan.h"
#include "editor_model/text/editor_text.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/dispatcher.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft::test {

// Kept for the test models of the other text model classes, which derive
// through it.
template <class TModel>
class TStubCommands : public TModel {
 public:
  using TModel::TModel;
};

class TTestEditorText final : public TStubCommands<TVXEditorText> {
 public:
  explicit TTestEditorText(TVXEditorBaseView* view) : TStubCommands(view) {}

  // Exposed for tests.
  using TVXEditorText::FScanThread;
  using TVXEditorText::FPlainWrapShortcut;
  using TVXEditorText::PaintMarginExtras;

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TTestEditorText>(view);
  }
};

// A view that notes the rectangles models draw into, and whose window and
// caret shape a test sets.
class TPaintView final : public TVXEditorBaseView {
 public:
  explicit TPaintView(IViewHost& host) : TVXEditorBaseView(host) {}
  std::vector<TRect> Frames;
  bool Window = true;
  // "frame 0,16-400,32" per drawing, then cleared.
  std::string TakeFrames();
  void SetShape(std::uint8_t shape) { SetCaretShape(shape); }
  bool WindowExists() const override { return Window; }
  void InvalidateTextRect(const TRect& rect) override {
    Frames.push_back(rect);
    TVXEditorBaseView::InvalidateTextRect(rect);
  }
};

// A text model shown in a view of 400 x 160 pixels (ten lines of 16) whose
// font measures every character 8 pixels wide unless the metrics given to
// the constructor say otherwise; the view draws on Canvas.
class TTextRig {
 public:
  using TSetUp = std::function<void(TFixedMetrics&)>;

  explicit TTextRig(const TSetUp& metrics = nullptr, TRect page = {0, 0, 400, 160});
  ~TTextRig();

  // New data holding text encoded in format, attached to the model.
  void Load(WideStringView text, TVXDataFormat format = dfUTF16LE);
  // New data over the bytes as they are, read in format.
  void LoadBytes(const std::string& bytes, TVXDataFormat format);
  // The paint log so far, then cleared.
  std::string TakePaint();
  // A position at offset, as the model computes it.
  TTextCaretPos At(std::int64_t offset);

  // States as text with marks: "|" the caret, "«" and "»" the selection's
  // lower and upper end ("ab«cd|»ef"); the caret's mark comes first where
  // they meet. A caret in virtual columns shows them as "+N" behind "|", a
  // rectangular selection ends with " [rect]" (SetState takes that too).
  // Text without marks of a selection has an empty one at the caret.
  void SetState(WideStringView state, TVXDataFormat format = dfUTF16LE);
  std::string State();
  // Runs a command line: its name, then parameters as recorded
  // ("CaretRight WholeUnit=1 ExpandSel=1"); a text "S=" goes last and runs
  // to the end of the line ("InsertString S=a b").
  void Run(const std::string& commandLine);

  TTestViewHost Host;
  TRecordingCanvas Canvas;
  std::unique_ptr<TPaintView> View;
  std::unique_ptr<TTestEditorText> Model;
  std::unique_ptr<TVXEditorData> Data;
};

// Data that counts the bytes it lends to readers in place (on any thread).
// Readers off the main thread asking at or beyond Gate wait until it is
// raised.
class TCountingData final : public TVXEditorDataBuffered {
 public:
  std::atomic<std::int64_t> Lent{0};
  std::atomic<std::int64_t> Gate{INT64_MAX};
  TVXByteSpan GetByteSpan(std::int64_t position, std::int64_t limit) override {
    while (position >= Gate.load() && !IsMainThread())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TVXByteSpan span = TVXEditorDataBuffered::GetByteSpan(position, limit);
    Lent += span.Size;
    return span;
  }
};

// What the rigs share, for any text model and its data.
void LoadText(TVXEditorText& model, std::unique_ptr<TVXEditorData>& data, WideStringView text,
              TVXDataFormat format);
void SetTextState(TVXEditorText& model, std::unique_ptr<TVXEditorData>& data,
                  WideStringView state, TVXDataFormat format);
std::string TextState(const TVXEditorText& model, TVXEditorData& data);
void RunCommandLine(TVXViewableEditor& model, const std::string& commandLine);

// The table as "start/kind" pairs: "0/0 3/1 4/0".
std::string TableText(const TVXLineTable& table);
std::string RecordsText(const std::vector<TVXLineRec>& records);

// Bytes a code unit takes in format (within a valid text).
std::int64_t UnitBytes(WideChar ch, TVXDataFormat format);
// The paragraph records the break rule gives, found in the decoded text
// unit by unit; counts gets the CR LF, LF and CR breaks.
std::vector<TVXLineRec> NaiveParagraphs(WideStringView text, TVXDataFormat format,
                                        TVXBreakCounts& counts);

}  // namespace scandroft::test
