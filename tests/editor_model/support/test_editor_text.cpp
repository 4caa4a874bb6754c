#include "tests/editor_model/support/test_editor_text.h"

#include "editor_model/line_break_scan.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft::test {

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

std::int64_t UnitBytes(WideChar ch, TVXDataFormat format) {
  if (format == dfUTF16LE || format == dfUTF16BE) return 2;
  if (format != dfUTF8) return 1;
  if (ch < 0x80) return 1;
  if (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF)) return 2;  // a pair is 2 + 2
  return 3;
}

std::vector<TVXLineRec> NaiveParagraphs(WideStringView text, TVXDataFormat format,
                                        TVXBreakCounts& counts) {
  std::vector<TVXLineRec> records{{0, lbkNone}};
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    WideChar ch = text[i];
    offset += UnitBytes(ch, format);
    TVXLineBreakKind kind = lbkNone;
    if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      offset += UnitBytes(text[++i], format);
      kind = lbkCRLF;
      ++counts.CrLf;
    } else if (ch == u'\r') {
      kind = lbkCR;
      ++counts.Cr;
    } else if (ch == u'\n') {
      kind = lbkLF;
      ++counts.Lf;
    } else if (ch == u'\f') {
      kind = lbkFF;
    } else if (ch == 0x85) {
      kind = lbkNEL;
    } else if (ch == 0x2028) {
      kind = lbkLS;
    } else if (ch == 0x2029) {
      kind = lbkPS;
    }
    if (kind != lbkNone) records.push_back({offset, kind});
  }
  records.push_back({offset, lbkNone});
  return records;
}

std::string RecordsText(const std::vector<TVXLineRec>& records) {
  TVXLineTable table;
  for (const TVXLineRec& rec : records) table.Add(rec.Start, rec.BreakBefore);
  return TableText(table);
}

}  // namespace scandroft::test
