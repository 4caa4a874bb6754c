/*
 * Sets up the full editor model on a view of fixed size, loads or edits its byte data directly,
 * and turns its folds into plain values and strings. The view has its canvas and model before
 * ViewResized is called, and text arrives later through Load. Folds walks the list ordered by
 * start, and CheckEndOrder holds that list against the one ordered by end.
 */
#include "tests/editor_controls/support/fold_rig.h"

#include <algorithm>

#include "foundations/editdata/buffered_data.h"

namespace scandroft::test {

TFoldRig::TFoldRig() {
  View.PageRect = {0, 0, 400, 160};
  View.SetCanvas(&Canvas);
  View.SetModel(&Model);
  Model.ViewResized();
}

TFoldRig::~TFoldRig() {
  View.SetModel(nullptr);
  Model.SetData(nullptr);  // the data goes first
}

void TFoldRig::Load(const std::string& text) {
  Data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes);
  Model.SetData(Data.get());
}

void TFoldRig::LoadLines(int count) {
  std::string text;
  // The last line gets no newline, which would add an empty paragraph: a count of 3 gives
  // "0\n1\n2".
  for (int i = 0; i < count; ++i) text += std::to_string(i) + (i + 1 < count ? "\n" : "");
  Load(text);
}

TEditRig::TEditRig() {
  Model.Undo = nullptr;  // the data is edited directly
  std::string text;
  // Paragraphs p0 to p9 take three bytes each with their newline, so p10 starts at byte 30 and p11
  // at 34.
  for (int i = 0; i < 12; ++i) text += "p" + std::to_string(i) + (i < 11 ? "\n" : "");
  Load(text);
}

void TEditRig::Insert(std::int64_t at, const std::string& bytes) {
  Data->InsertBytesAt(at, TBytes(bytes.begin(), bytes.end()));
}

void TEditRig::Remove(std::int64_t from, std::int64_t to) { Data->DeleteRange(from, to); }

std::vector<TFold> Folds(const TVXEditorIDE& model) {
  std::vector<TFold> out;
  for (TFoldingPoint* f = model.FirstFold(); f; f = f->NextByStart)
    out.push_back({f->FirstParagraph, f->LastParagraph, f->Collapsed, f->Level});
  return out;
}

std::string Text(const std::vector<TFold>& folds) {
  std::string out;
  for (const TFold& f : folds)
    out += "(" + std::to_string(f.First) + "," + std::to_string(f.Last) + (f.Collapsed ? "+" : "") +
           " L" + std::to_string(f.Level) + ")";
  return out;
}

std::string CheckEndOrder(const TVXEditorIDE& model) {
  std::vector<const TFoldingPoint*> byStart, byEnd;
  for (TFoldingPoint* f = model.FirstFold(); f; f = f->NextByStart) byStart.push_back(f);
  for (TFoldingPoint* f = model.FirstFoldByEnd(); f; f = f->NextByEnd) byEnd.push_back(f);
  // Equal neighbours are allowed: last paragraphs 9, 9, 4 pass, while 4, 9 fails.
  for (std::size_t i = 1; i < byEnd.size(); ++i)
    if (byEnd[i]->LastParagraph > byEnd[i - 1]->LastParagraph) return "end order broken";
  // Sorting by address leaves only the question whether both lists hold the same fold objects,
  // whatever their order.
  std::sort(byStart.begin(), byStart.end());
  std::sort(byEnd.begin(), byEnd.end());
  return byStart == byEnd ? "" : "the two lists differ";
}

}  // namespace scandroft::test
