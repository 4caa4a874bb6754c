/*
 * Logs what a text editor model is asked to do as lines of text, so that a test can compare a run
 * with one expected string. Most editing and caret commands go through Command, which opens a
 * macro scope, renders the parameters and ends in Note; notifications and view requests mostly
 * call Note directly. Caret, ranges and scroll answers are plain fields, changed by a few setters
 * or by the test, and no text is edited. Data handed over for good by the data notifications is
 * parked in Kept. TakeCalls drains the log, so the next check starts from an empty one.
 */
#include "tests/editor_model/support/stub_editor.h"

#include "editor_model/macro.h"
#include "tests/editor_model/support/recording_canvas.h"
#include "tests/support/data_contents.h"

namespace scandroft::test {

namespace {

std::string DataText(TVXEditorData& data) { return WideToUtf8(AllText(data)); }

// Empties the vector it is given, so a second call in a row yields "". The separator depends on
// whether any text has been gathered yet, not on the index: {"a", "b"} with " | " gives "a | b",
// while {"", "b"} gives just "b".
std::string Join(std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : separator) + item;
  items.clear();
  return text;
}

}  // namespace

TStubEditor::TStubEditor(TVXEditorBaseView* view, TVXEditorOptions options)
    : TVXLinearEditor(view) {
  SetOptions(options);
}

TStubEditor::~TStubEditor() = default;

std::string TStubEditor::TakeCalls() { return Join(Calls, " | "); }

// params may be empty, and then only the name is logged; calling an empty std::function would
// throw. Parameter lines follow the name with one blank each: lines "A=1" and "B=1" under "Tab"
// log "Tab A=1 B=1". The callback also goes to the macro scope, which may run it separately, so it
// should do nothing but fill the builder it is given.
void TStubEditor::Command(std::string_view name, const TMacroScope::TParams& params) {
  // Declared first so that the scope stays open until the call has been noted.
  TMacroScope macro(*this, name, params);
  TMacroParamBuilder builder;
  if (params) params(builder);
  std::string call(name);
  // Take may give null, which leaves the bare name as the entry.
  if (std::unique_ptr<TMacroParams> lines = builder.Take())
    for (const std::string& line : *lines) call += " " + line;
  Note(call);
}

// Stores a copy converted to the text position type. The log shows the offset alone, so a test
// interested in virtual columns reads Caret.
void TStubEditor::SetCaret(const TCaretPos& pos) {
  Caret = AsTextCaretPos(pos);
  Note("SetCaret " + std::to_string(Caret.Offset));
}

// The entry carries no offsets; the range itself is read back from SearchRange.
void TStubEditor::SetSearchRange(const TSelectionRange& range) {
  SearchRange = AsTextSelectionRange(range);
  Note("SetSearchRange");
}

void TStubEditor::SetSelection(const TSelectionRange& range) {
  Selection = AsTextSelectionRange(range);
  Note("SetSelection");
}

// The note comes before the hook, so calls made by the hook stand after "CommandDone" in the log.
// A hook that leads back here or to DataModified runs again and needs its own condition to stop.
void TStubEditor::CommandDone() {
  Note("CommandDone");
  if (OnFollowUp) OnFollowUp();
}

// Only a true keepStructure adds a word to the entry. The hook is the same one CommandDone runs,
// so a hook that must tell the two apart looks at the last entry of Calls.
void TStubEditor::DataModified(bool keepStructure) {
  Note(keepStructure ? "DataModified keep" : "DataModified");
  if (OnFollowUp) OnFollowUp();
}

// Carries over the options and nothing else: the new model starts with an empty log, default caret
// and ranges, no hook and a false ScrollResult. The call is not noted.
std::unique_ptr<TVXViewableEditor> TStubEditor::Clone(TVXEditorBaseView* view) const {
  return std::make_unique<TStubEditor>(view, Options());
}

std::unique_ptr<TVXViewableEditor> TStubEditor::CloneSettings(TVXEditorBaseView* view) const {
  return std::make_unique<TStubEditor>(view, Options());
}

// Replaces whatever pages held by the single entry 0, so the caller finds exactly one page
// whatever range it asked for. Leaves no entry in the log.
void TStubEditor::RebuildLines(std::vector<int>& pages, const TSelectionRange*, bool) {
  pages.assign(1, 0);
}

void TStubEditor::GetScrollInfo(int, TScrollInfo& info, int& scale) {
  info = ScrollInfo;
  scale = ScrollScale;
}

// The order in which flags are added is the order in the logged line, so changing it breaks
// expected strings in tests. The lambda captures the arguments by reference and must not be kept
// beyond the Command call.
void TStubEditor::CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                            bool rectangular) {
  Command("CaretDown", [&](TMacroParamBuilder& p) {
    p.Flag("WholePage", wholePage).Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel);
    p.Flag("ScrollAlong", scrollAlong).Flag("Rectangular", rectangular);
  });
}

void TStubEditor::CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                          bool rectangular) {
  Command("CaretUp", [&](TMacroParamBuilder& p) {
    p.Flag("WholePage", wholePage).Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel);
    p.Flag("ScrollAlong", scrollAlong).Flag("Rectangular", rectangular);
  });
}

void TStubEditor::CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) {
  Command("CaretEnd", [&](TMacroParamBuilder& p) {
    p.Flag("WholeText", wholeText).Flag("WholePage", wholePage).Flag("ExpandSel", expandSel);
    p.Flag("Rectangular", rectangular);
  });
}

void TStubEditor::CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) {
  Command("CaretHome", [&](TMacroParamBuilder& p) {
    p.Flag("WholeText", wholeText).Flag("WholePage", wholePage).Flag("ExpandSel", expandSel);
    p.Flag("Rectangular", rectangular);
  });
}

void TStubEditor::CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) {
  Command("CaretLeft", [&](TMacroParamBuilder& p) {
    p.Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel).Flag("Rectangular", rectangular);
  });
}

void TStubEditor::CaretRight(bool wholeUnit, bool expandSel, bool rectangular) {
  Command("CaretRight", [&](TMacroParamBuilder& p) {
    p.Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel).Flag("Rectangular", rectangular);
  });
}

// Goes to Note directly, so no macro scope is opened. Point 3, 4 is logged as "CaretToPoint 3,4",
// and Caret stays where it was.
void TStubEditor::CaretToPoint(int x, int y) {
  Note("CaretToPoint " + std::to_string(x) + "," + std::to_string(y));
}

void TStubEditor::CopyToClipboard(bool append) {
  Command("CopyToClipboard", [&](TMacroParamBuilder& p) { p.Flag("Append", append); });
}

void TStubEditor::CutToClipboard(bool append) {
  Command("CutToClipboard", [&](TMacroParamBuilder& p) { p.Flag("Append", append); });
}

// The text is logged under "Before", the same parameter name DropTextBeforeAfter uses for its
// first text. The drop position is left out of the entry.
void TStubEditor::DropText(const TCaretPos&, WideStringView text, bool select, bool rectangular,
                           bool indent) {
  Command("DropText", [&](TMacroParamBuilder& p) {
    p.Text("Before", text).Flag("Select", select).Flag("Rectangular", rectangular);
    p.Flag("Indent", indent);
  });
}

void TStubEditor::DropTextBeforeAfter(const TCaretPos&, WideStringView before,
                                      WideStringView after, bool select, bool indent) {
  Command("DropTextBeforeAfter", [&](TMacroParamBuilder& p) {
    p.Text("Before", before).Text("After", after).Flag("Select", select).Flag("Indent", indent);
  });
}

// Opens its own scope and notes itself instead of using Command, because Command's scope would
// close before the inner calls. Here CaretHome and InsertString open their scopes inside this one,
// and the log lists all three entries, the outer one first.
void TStubEditor::DuplicateLine() {
  TMacroScope macro(*this, "DuplicateLine");
  Note("DuplicateLine");
  CaretHome(false, false, false, false);
  InsertString(u"copy");
}

void TStubEditor::ExpandSelection(bool fixedStart, bool rectangular) {
  Command("ExpandSelection", [&](TMacroParamBuilder& p) {
    p.Flag("FixedStart", fixedStart).Flag("Rectangular", rectangular);
  });
}

void TStubEditor::InsertRectangularString(WideStringView s) {
  Command("InsertRectangularString", [&](TMacroParamBuilder& p) { p.Text("S", s); });
}

void TStubEditor::InsertString(WideStringView s) {
  Command("InsertString", [&](TMacroParamBuilder& p) { p.Text("S", s); });
}

// The cast keeps bytes from 0x80 up positive: where char is signed, 0xE9 would otherwise be
// negative and widen to another code than 233.
void TStubEditor::InsertTypedChar(char c) {
  Command("InsertTypedChar",
          [&](TMacroParamBuilder& p) { p.Char("C", static_cast<unsigned char>(c)); });
}

void TStubEditor::InsertTypedCharWide(WideChar c) {
  Command("InsertTypedCharWide", [&](TMacroParamBuilder& p) { p.Char("C", c); });
}

void TStubEditor::PasteFromClipboard(bool swap) {
  Command("PasteFromClipboard", [&](TMacroParamBuilder& p) { p.Flag("Swap", swap); });
}

void TStubEditor::InsertTypedText(WideStringView text) {
  Command("InsertTypedText", [&](TMacroParamBuilder& p) { p.Text("S", text); });
}

void TStubEditor::JumpToItem(bool upward) {
  Command("JumpToItem", [&](TMacroParamBuilder& p) { p.Flag("Upward", upward); });
}

// Directions are listed in the fixed order left, right, up, down, however the mask was put
// together. False flags are left out but the count is not: sdDown | sdLeft with count 3 gives
// "Scroll left down Count=3". No macro scope is opened.
bool TStubEditor::Scroll(unsigned directions, bool byPage, bool toEnd, int count) {
  std::string call = "Scroll";
  // The first entry names the pair type, which the other braces take over; bare braces there would
  // leave nothing to deduce it from.
  for (auto [bit, name] : {std::pair{sdLeft, "left"}, {sdRight, "right"}, {sdUp, "up"},
                           {sdDown, "down"}})
    if (directions & bit) call += std::string(" ") + name;
  if (byPage) call += " ByPage=1";
  if (toEnd) call += " ToEnd=1";
  Note(call + " Count=" + std::to_string(count));
  return ScrollResult;
}

void TStubEditor::InstantSearch(bool backward) {
  Command("InstantSearch", [&](TMacroParamBuilder& p) { p.Flag("Backward", backward); });
}

void TStubEditor::Tab(bool backward) {
  Command("Tab", [&](TMacroParamBuilder& p) { p.Flag("Backward", backward); });
}

// Builds a fresh range, so nothing of the former Selection survives. The ends are kept in the
// order given: from 5 to 2 logs "Select 5-2", and GetSelStart then answers 5. Caret is not moved.
void TStubEditor::Select(const TCaretPos& from, const TCaretPos& to, bool rectangular) {
  TTextSelectionRange range;
  range.Start = AsTextCaretPos(from);
  range.End = AsTextCaretPos(to);
  range.Rectangular = rectangular;
  Selection = range;
  Note("Select " + std::to_string(range.Start.Offset) + "-" + std::to_string(range.End.Offset) +
       (rectangular ? " rect" : ""));
}

void TStubEditor::InvalidateCaretLine(const TRect& rect) {
  Note("InvalidateCaretLine " + RectText(rect));
}

// Only logged; ScrollInfo keeps its values, so GetScrollInfo answers the same before and after.
void TStubEditor::SetHorzScrollPos(std::int64_t pos) {
  Note("SetHorzScrollPos " + std::to_string(pos));
}

void TStubEditor::SetVertScrollPos(std::int64_t pos) {
  Note("SetVertScrollPos " + std::to_string(pos));
}

// removed must not be null, as its text is read for the entry. That has to happen before the move,
// which leaves the pointer empty. Kept then holds the object alive for the life of the stub or
// until the test clears it.
void TStubEditor::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) {
  Note("DataDeleted " + std::to_string(position) + " " + DataText(*removed));
  Kept.push_back(std::move(removed));
}

void TStubEditor::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) {
  Note("DataInserted " + std::to_string(position) + " " + DataText(*inserted));
  Kept.push_back(std::move(inserted));
}

void TStubEditor::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  Note("DataAppended " + DataText(*inserted));
  Kept.push_back(std::move(inserted));
}

// Neither Caret nor Selection is brought into range; a test that needs this sets them itself.
void TStubEditor::ClampOffset(std::int64_t offset) {
  Note("ClampOffset " + std::to_string(offset));
}

// The pointer comes by reference and is left alone, so the caller still owns the data afterwards.
// InsertData and InsertFile do the same.
void TStubEditor::InsertDataAt(const TCaretPos&, std::unique_ptr<TVXEditorData>&, bool, bool,
                               bool) {
  Note("InsertDataAt");
}

void TStubEditor::InsertData(std::unique_ptr<TVXEditorData>&, const std::string& name) {
  Note("InsertData " + name);
}

void TStubEditor::InsertFile(std::unique_ptr<TVXEditorData>&, const std::string& fileName) {
  Note("InsertFile " + fileName);
}

// The replacement is taken by value and not put in Kept, so it is destroyed with the call. Both
// offsets keep the caller's values.
void TStubEditor::ReplaceMatch(std::int64_t&, std::int64_t&, std::unique_ptr<TVXEditorData>) {
  Note("ReplaceMatch");
}

void TStubEditor::ReplaceSelection(std::unique_ptr<TVXEditorData>) { Note("ReplaceSelection"); }

// Of the outputs only canWrap is written. Offsets, cursors and the last flag stay as passed in, so
// the caller must have initialised them.
void TStubEditor::Find(bool, bool, TVXDataCursor&, TVXDataCursor&, std::int64_t&, std::int64_t&,
                       bool& canWrap, bool&) {
  canWrap = false;
  Note("Find");
}

void TStubEditor::FindNext(TVXDataCursor&, TVXDataCursor&, std::int64_t&, std::int64_t&, bool,
                           bool&) {
  Note("FindNext");
}

void TStubEditor::FindPrevious(TVXDataCursor&, TVXDataCursor&, std::int64_t&, std::int64_t&,
                               bool, bool&) {
  Note("FindPrevious");
}

// Reports no match and leaves the offsets and the log untouched, so a loop that goes on while
// matches are found ends at once.
bool TStubEditor::FindNextInRange(TVXDataCursor&, TVXDataCursor&, std::int64_t, std::int64_t&,
                                  std::int64_t&) {
  return false;
}

bool TStubEditor::FindPreviousInRange(TVXDataCursor&, TVXDataCursor&, std::int64_t,
                                      std::int64_t&, std::int64_t&) {
  return false;
}

// Unlike Select, this leaves Selection unchanged and records only the request.
void TStubEditor::SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b) {
  Note("SelectOffsets " + std::to_string(a) + "-" + std::to_string(b) +
       (rectangular ? " rect" : ""));
}

// An event can contain a blank itself, as "textrect" and its rectangle do, so compare the joined
// text as a whole rather than splitting it.
std::string TRecordingView::TakeEvents() { return Join(Events, " "); }

// The base stores the rectangle first; events it sets off on the way would stand before
// "textrect".
void TRecordingView::SetTextRect(const TRect& rect) {
  TVXEditorBaseView::SetTextRect(rect);
  Events.push_back("textrect " + RectText(rect));
}

}  // namespace scandroft::test
