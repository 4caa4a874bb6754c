/*
 * Keeps syntax runs in step with a buffer that tests edit, and compares those runs with expected
 * styles byte by byte. Insert and Delete change the data first and then record the change in Edit;
 * ParseRange or StartBackground hands that edit to BeginParse and clears it. A threaded parser
 * works on the same data and runs, so its thread is stopped before either kind of parse begins.
 */
#include "tests/editor_controls/support/coloring_rig.h"

#include <algorithm>

namespace scandroft::test {

TColoringRig::TColoringRig(TSyntaxParser& parser, std::string_view text, TVXDataFormat format)
    : FParser(parser),
      FData(format == dfBytes || format == dfUTF8
                ? TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), format)
                : TVXEditorDataBuffered::CreateFromText(Utf8ToWide(text), format)),
      FSyntax(parser.CreateSyntaxData()) {}

// The parser is borrowed and may outlive the rig, so its thread has to end before the data and
// runs it was given are freed.
TColoringRig::~TColoringRig() {
  if (auto* threaded = dynamic_cast<TSyntaxParserThreaded*>(&FParser)) threaded->StopThread();
}

std::string TColoringRig::Text() const {
  TBytes bytes;
  if (FData->Size > 0) FData->GetRangeBytes(bytes, 0, FData->Size);
  return std::string(bytes.begin(), bytes.end());
}

void TColoringRig::Insert(std::int64_t position, std::string_view bytes) {
  const auto count = static_cast<std::int64_t>(bytes.size());
  FData->InsertBytesAt(position, TBytes(bytes.begin(), bytes.end()));
  // When the size equals count, the buffer was empty before and the whole text is new, so no edit
  // is recorded. Three bytes put into an empty buffer record nothing; put into five bytes they do,
  // as 8 > 3.
  if (FData->Size > count) Edit.Inserted(position, count);
}

void TColoringRig::Delete(std::int64_t position, std::int64_t count) {
  FData->DeleteRange(position, position + count);
  if (FData->Size > 0) {
    Edit.Deleted(position, count, FData->Size);
    return;
  }
  // With no text left there is nothing to place an edit in, so the runs and the pending edit are
  // dropped instead.
  FSyntax->Clear();
  Edit.Clear();
}

void TColoringRig::ParseRange(std::int64_t start, std::int64_t stop) {
  if (auto* threaded = dynamic_cast<TSyntaxParserThreaded*>(&FParser)) threaded->StopThread();
  // A pending edit forces a parse even when the range counts as parsed, since those runs describe
  // the text before the edit.
  if (FSyntax->IsParsed(start, stop) && !Edit.Pending()) return;
  FSyntax->BeginParse(FData->Size, Edit.EditPos, Edit.EditEnd, Edit.EditDelta);
  FParser.Attach(FSyntax.get(), FData.get());
  // An empty or reversed range parses nothing, but BeginParse and EndParse still run with the
  // pending edit.
  if (start < stop)
    FParser.Parse(start, stop, 0, FData->Size);
  else
    start = stop;
  FSyntax->EndParse(start, stop);
  Edit.Clear();
}

void TColoringRig::StartBackground(std::int64_t start, std::int64_t stop,
                                   TSyntaxParserThreaded::TParsedEvent onParsed) {
  // The cast to a reference throws std::bad_cast when the rig was given a parser without a thread.
  auto& threaded = dynamic_cast<TSyntaxParserThreaded&>(FParser);
  threaded.StopThread();
  FSyntax->BeginParse(FData->Size, Edit.EditPos, Edit.EditEnd, Edit.EditDelta);
  threaded.Attach(FSyntax.get(), FData.get());
  threaded.StartThread(start, stop, 0, FData->Size, std::move(onParsed));
  Edit.Clear();
}

std::string TColoringRig::CheckRuns(const TSyntaxData& data,
                                    const std::vector<std::int32_t>& expected) {
  TSyntaxDataLock lock(data);
  const std::vector<TSyntaxRun>& runs = data.Runs;
  if (!runs.empty() && runs[0].Position != 0) return "run 0 does not start at 0";
  for (std::size_t k = 1; k < runs.size(); ++k)
    if (runs[k].Position <= runs[k - 1].Position)
      return "run " + std::to_string(k) + " is out of order";
  // A negative ParsedFrom means no range is valid, so there is nothing to compare and the check
  // passes.
  if (data.ParsedFrom < 0) return {};
  // Guards the indexing of expected in the loops below.
  if (data.ParsedTo > static_cast<std::int64_t>(expected.size()))
    return "valid range ends at " + std::to_string(data.ParsedTo) + ", beyond the text";
  auto mismatch = [&](std::int64_t p, std::int32_t style) {
    return "byte " + std::to_string(p) + " has style " + std::to_string(style) + ", not " +
           std::to_string(expected[static_cast<std::size_t>(p)]) + " (valid " +
           std::to_string(data.ParsedFrom) + ".." + std::to_string(data.ParsedTo) + ")";
  };
  if (data.EditPos >= 0) {
    // Runs after the edit are still stored where they were: look each up.
    for (std::int64_t p = data.ParsedFrom; p < data.ParsedTo; ++p) {
      std::int64_t runStart;
      const std::int32_t style = data.GetRunAt(runStart, p);
      if (style != expected[static_cast<std::size_t>(p)]) return mismatch(p, style);
    }
    return {};
  }
  // The runs are sorted, so one index that only moves forward is enough. With runs at 0, 4 and 9,
  // byte 3 is checked against run 0, and at byte 4 k steps to run 1.
  std::size_t k = static_cast<std::size_t>(data.FindRun(data.ParsedFrom));
  for (std::int64_t p = data.ParsedFrom; p < data.ParsedTo; ++p) {
    while (k + 1 < runs.size() && runs[k + 1].Position <= p) ++k;
    if (runs[k].Style != expected[static_cast<std::size_t>(p)]) return mismatch(p, runs[k].Style);
  }
  return {};
}

}  // namespace scandroft::test
