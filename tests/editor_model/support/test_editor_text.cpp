/*
 * Puts a text model on a view over buffered data and converts its state to and from marked text,
 * so that a test can write before and after as strings. A typical run is SetState, which loads the
 * text and places selection and caret, then Run, which replays a parsed command line, then State.
 * Much of the rig forwards to free functions that take any text model and its data. The end of the
 * code derives paragraph records the slow, direct way, as a value to compare line tables with.
 */
#include "tests/editor_model/support/test_editor_text.h"

#include "editor_model/text/line_break_scan.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/macro_recorder.h"

namespace scandroft::test {

std::string TPaintView::TakeFrames() {
  std::string text;
  for (const TRect& rect : Frames) text += (text.empty() ? "frame " : " frame ") + RectText(rect);
  Frames.clear();
  return text;
}

// Order matters: metrics are set before anything can measure with them, and the view gets its page
// and canvas before the model is attached. The scan threshold is set before any data is loaded.
TTextRig::TTextRig(const TSetUp& metrics, TRect page) {
  if (metrics) metrics(Host.Metrics);
  View = std::make_unique<TPaintView>(Host);
  View->PageRect = page;
  View->SetCanvas(&Canvas);
  Model = std::make_unique<TTestEditorText>(View.get());
  // Tables are built at once; the tests of the background scan lower this.
  Model->BackgroundScanThreshold = kNeverInBackground;
  View->SetModel(Model.get());
}

// Members die in reverse order, which would destroy Data before Model. Detaching and resetting the
// model here lets it go while its data and view still exist.
TTextRig::~TTextRig() {
  View->SetModel(nullptr);
  Model.reset();
}

void TTextRig::Load(WideStringView text, TVXDataFormat format) {
  LoadText(*Model, Data, text, format);
}

void LoadText(TVXEditorText& model, std::unique_ptr<TVXEditorData>& data, WideStringView text,
              TVXDataFormat format) {
  // Detached first, because the assignment below destroys the old data while the model would still
  // point to it.
  model.SetData(nullptr);
  data = TVXEditorDataBuffered::CreateFromText(text, format);
  model.SetData(data.get());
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

void TTextRig::SetState(WideStringView state, TVXDataFormat format) {
  SetTextState(*Model, Data, state, format);
}

// Strips the marks while counting code units, then turns the counts into offsets. "ab«cd|»ef"
// becomes "abcdef" with low 2 and caret and high 4, which selects forward from 2 to 4. Without "|"
// the caret is at 0.
void SetTextState(TVXEditorText& model, std::unique_ptr<TVXEditorData>& data,
                  WideStringView state, TVXDataFormat format) {
  constexpr WideStringView kRect = u" [rect]";
  const bool rectangular = state.ends_with(kRect);
  if (rectangular) state.remove_suffix(kRect.size());
  WideString text;
  std::size_t caret = 0, low = WideString::npos, high = WideString::npos;
  for (WideChar ch : state) {
    if (ch == u'|')
      caret = text.size();
    else if (ch == u'\u00ab')
      low = text.size();
    else if (ch == u'\u00bb')
      high = text.size();
    else
      text += ch;
  }
  LoadText(model, data, text, format);
  // Encodes the text before the mark and takes its size, so the offset fits formats in which
  // characters differ in width.
  auto offset = [&](std::size_t units) {
    return data->Size == 0 ? 0 : TVXEditorDataBuffered::CreateFromText(text.substr(0, units), format)->Size;
  };
  // Undo is off while the marks are applied, so placing them leaves no step for the test to undo.
  model.DisableUndo();
  if (low != WideString::npos && high != WideString::npos) {
    // A caret on the lower mark means a selection made backward, so the upper end is passed first.
    bool backward = caret == low;
    model.SelectOffsets(rectangular, offset(backward ? high : low),
                         offset(backward ? low : high));
  }
  model.ClampOffset(offset(caret));
  if (low == WideString::npos) model.ClearSelection();
  model.EnableUndo();
}

std::string TTextRig::State() { return TextState(*Model, *Data); }

std::string TextState(const TVXEditorText& model, TVXEditorData& data) {
  WideString text;
  data.GetAllText(text);
  std::int64_t low = 0, high = 0;
  model.Selection().GetOrderedOffsets(low, high);
  bool selected = model.HasSelection();
  WideString out;
  TVXDataCursor cursor(0);
  data.LocateCursor(cursor);
  // The order of these checks puts the caret's mark before those of the selection where they meet.
  auto marks = [&](std::int64_t at) {
    if (model.Caret().Offset == at) {
      out += u'|';
      if (model.Caret().VirtualColumns > 0)
        out += u"+" + Utf8ToWide(std::to_string(model.Caret().VirtualColumns));
    }
    if (selected && low == at) out += u'\u00ab';
    if (selected && high == at) out += u'\u00bb';
  };
  while (cursor.Position < data.Size) {
    marks(cursor.Position);
    out += data.ReadNext(cursor);
  }
  // The loop marks positions before each character, so the end of the text needs a call of its
  // own.
  marks(data.Size);
  std::string result = WideToUtf8(out);
  if (selected && model.Selection().Rectangular) result += " [rect]";
  return result;
}

void TTextRig::Run(const std::string& commandLine) { RunCommandLine(*Model, commandLine); }

// The first word is the name and the rest are parameters; repeated blanks are skipped.
// "InsertString S=a b" gives one parameter, "S=a b". Without parameters the command gets null, not
// an empty list.
void RunCommandLine(TVXViewableEditor& model, const std::string& commandLine) {
  auto params = std::make_unique<TMacroParams>();
  std::string name;
  std::size_t at = 0;
  while (at < commandLine.size()) {
    std::size_t end = commandLine.find(' ', at);
    // A text parameter runs to the end of the line, spaces and all.
    if (commandLine.compare(at, 2, "S=") == 0 || end == std::string::npos)
      end = commandLine.size();
    std::string word = commandLine.substr(at, end - at);
    if (name.empty())
      name = word;
    else if (!word.empty())
      params->push_back(word);
    at = end + 1;
  }
  TMacroCommand command(nullptr, name, params->empty() ? nullptr : std::move(params));
  ReplayCommand(model, command);
}

std::string TableText(const TVXLineTable& table) {
  std::string text;
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    if (i) text += " ";
    text += std::to_string(table[i].Start) + "/" + std::to_string(int(table[i].BreakBefore));
  }
  return text;
}

// In UTF-8, 0xE9 takes 2 bytes and 0x20AC takes 3. Formats other than UTF-8 and UTF-16 count one
// byte per unit.
std::int64_t UnitBytes(WideChar ch, TVXDataFormat format) {
  if (format == dfUTF16LE || format == dfUTF16BE) return 2;
  if (format != dfUTF8) return 1;
  if (ch < 0x80) return 1;
  if (ch < 0x800 || (ch >= 0xD800 && ch <= 0xDFFF)) return 2;  // a pair is 2 + 2
  return 3;
}

// A record starts just after its break and carries that break's kind. With one byte per unit,
// "a\r\nb" gives starts 0, 3 and 4. counts is added to, not reset, so the caller passes it zeroed.
std::vector<TVXLineRec> NaiveParagraphs(WideStringView text, TVXDataFormat format,
                                        TVXBreakCounts& counts) {
  std::vector<TVXLineRec> records{{0, lbkNone}};
  std::int64_t offset = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    WideChar ch = text[i];
    offset += UnitBytes(ch, format);
    TVXLineBreakKind kind = lbkNone;
    // Tested before the lone CR, and the LF is consumed here, so the pair yields one record and
    // one count.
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
  // Closes the list at the end of the text. After a final break two records share an offset: "a\n"
  // in single bytes gives 0, 2, 2.
  records.push_back({offset, lbkNone});
  return records;
}

// Goes through a real table so that expected and actual records are printed by the same code.
std::string RecordsText(const std::vector<TVXLineRec>& records) {
  TVXLineTable table;
  for (const TVXLineRec& rec : records) table.Add(rec.Start, rec.BreakBefore);
  return TableText(table);
}

}  // namespace scandroft::test
