#include "tests/editor_model/support/test_editor_text.h"

#include "foundations/editdata/buffered_data.h"

namespace scandroft::test {

void TTestEditorText::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t) {
  Note("DataDeleted");
  Kept.push_back(std::move(removed));
}

void TTestEditorText::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t) {
  Note("DataInserted");
  Kept.push_back(std::move(inserted));
}

void TTestEditorText::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  Note("DataAppended");
  Kept.push_back(std::move(inserted));
}

std::string TPaintView::TakeFrames() {
  std::string text;
  for (const TRect& rect : Frames) text += (text.empty() ? "frame " : " frame ") + RectText(rect);
  Frames.clear();
  return text;
}

TTextRig::TTextRig(const TSetUp& metrics, TRect page) {
  if (metrics) metrics(Host.Metrics);
  View = std::make_unique<TPaintView>(Host);
  View->PageRect = page;
  View->SetCanvas(&Canvas);
  Model = std::make_unique<TTestEditorText>(View.get());
  View->SetModel(Model.get());
}

TTextRig::~TTextRig() {
  View->SetModel(nullptr);
  Model.reset();
}

void TTextRig::Load(WideStringView text, TVXDataFormat format) {
  Model->SetData(nullptr);
  Data = TVXEditorDataBuffered::CreateFromText(text, format);
  Model->SetData(Data.get());
}

void TTextRig::LoadBytes(const std::string& bytes, TVXDataFormat format) {
  Model->SetData(nullptr);
  Data = TVXEditorDataBuffered::CreateFromBytes(bytes, format);
  Model->SetData(Data.get());
}

std::string TTextRig::TakePaint() {
  std::string log = Canvas.Log();
  Canvas.Clear();
  return log;
}

TTextCaretPos TTextRig::At(std::int64_t offset) { return *Model->CaretPosFromOffset(offset); }

std::string TableText(const TVXLineTable& table) {
  std::string text;
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    if (i) text += " ";
    text += std::to_string(table[i].Start) + "/" + std::to_string(int(table[i].BreakBefore));
  }
  return text;
}

}  // namespace scandroft::test
