/*
 * Records the text changes of one command as insertions and deletions, replays them for redo and
 * undo, and joins neighbouring steps into one. A command appends records in the order it made
 * them; `Redo` applies them front to back and `Undo` reverses them back to front, because each
 * offset holds only for the text as it stood at that moment. Both then restore the selection and
 * recompute the data's modified flag. The `Merge` overrides extend the earlier step's records with
 * those of the next one, and return null when the two don't touch. The macro at the end supplies
 * captions and descriptions, quoting the recorded text.
 */
#include "editor_model/text/text_edit_undo.h"

#include "editor_model/linear_editor.h"
#include "editor_model/undo.h"
#include "editor_model/update_scope.h"
#include "foundations/editdata/buffered_data.h"
#include "platform/format.h"

namespace scandroft {

namespace {

constexpr std::int32_t kDescribedChars = 40;

// The first characters of data, "..." behind them when more follow.
std::string RecordText(TVXEditorData& data) {
  // The cursor turns a count of characters into a position in the data, which then bounds the
  // range to read.
  TVXDataCursor cursor(0);
  data.LocateCursor(cursor);
  data.Advance(cursor, kDescribedChars);
  WideString text;
  data.GetRangeText(text, 0, cursor.Position);
  std::string result = WideToUtf8(text);
  // The cursor stopping short of the end is what shows that text was left out.
  if (cursor.Position < data.Size) result += "...";
  return result;
}

// The offset just behind the record's bytes: a record at 10 with 3 units of data ends at 13. The
// merge tests compare this with the next step's offset.
std::int64_t EndOf(const TVXEditorUpdate& record) { return record.Offset + record.Data->Size; }

}  // namespace

// ---- Task ----

TVXEditorUndoTask::~TVXEditorUndoTask() = default;

void TVXEditorUndoTask::SetSelectionItem(std::unique_ptr<TVXEditorUndoSelection> item) {
  FSelectionItem = std::move(item);
}

// ---- Edit ----

TVXEditorUndoEdit::TVXEditorUndoEdit(TVXLinearEditor& editor, bool commandChanged,
                                     bool commandParam)
    : TVXEditorUndoTask(editor),
      FWithCommand(true),
      FCommandChanged(commandChanged),
      FCommandParam(commandParam) {}

TVXEditorUndoEdit::~TVXEditorUndoEdit() = default;

void TVXEditorUndoEdit::AddInsertion(std::shared_ptr<TVXEditorData> data, std::int64_t offset) {
  FChanges.push_back({offset, std::move(data), true});
}

void TVXEditorUndoEdit::AddDeletion(std::shared_ptr<TVXEditorData> data, std::int64_t offset) {
  FChanges.push_back({offset, std::move(data), false});
}

void TVXEditorUndoEdit::ShareLastChangeWith(std::size_t record) {
  // Only the last record's pointer changes, and `at` throws when the index is out of range. The
  // list must not be empty, since `back` doesn't check.
  FChanges.back().Data = FChanges.at(record).Data;
}

std::string TVXEditorUndoEdit::FirstDeletedText() const {
  for (const TVXEditorUpdate& record : FChanges)
    if (!record.Insertion) return RecordText(*record.Data);
  return {};
}

std::string TVXEditorUndoEdit::FirstInsertedText() const {
  for (const TVXEditorUpdate& record : FChanges)
    if (record.Insertion) return RecordText(*record.Data);
  return {};
}

std::string TVXEditorUndoEdit::Describe(const char* format, bool inserted) const {
  return Format(format, inserted ? FirstInsertedText() : FirstDeletedText());
}

void TVXEditorUndoEdit::Replay(bool forward) {
  TVXLinearEditor& editor = Editor();
  TVXEditorData& data = *editor.Data();
  std::unique_ptr<TCommandScope> command;
  // The scope is declared outside the loops, so one command level spans all the records. It closes
  // when this method returns, before the caller touches the selection item or the modified flag.
  if (FWithCommand)
    command = std::make_unique<TCommandScope>(editor, FCommandChanged, FCommandParam);
  // The record keeps its data object after an insertion, as the next undo or redo reads it again.
  auto apply = [&](const TVXEditorUpdate& record, bool insert) {
    if (insert)
      data.InsertDataCopyAt(record.Offset, *record.Data);
    else
      data.DeleteRange(record.Offset, EndOf(record));
  };
  if (forward) {
    for (const TVXEditorUpdate& record : FChanges) apply(record, record.Insertion);
  } else {
    // Undo swaps insertion and deletion and starts from the last record. With a deletion of 3 at
    // offset 5 and then an insertion of 1 at 5, it removes 5 to 6 first and then puts the 3 back
    // at 5.
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) apply(*it, !it->Insertion);
  }
}

void TVXEditorUndoEdit::Redo() {
  TUpdateScope update(Editor());
  Replay(true);
  // The selection follows the text, because its offsets refer to the text as it is after the
  // replay.
  if (FSelectionItem) FSelectionItem->Redo();
  TUndoBase* undo = Editor().Undo;
  // Without a save point a redone change counts as modified; with one, only standing exactly at it
  // clears the flag.
  Editor().Data()->Modified = !(undo && undo->HasSavePoint() && undo->AtSavePoint());
}

void TVXEditorUndoEdit::Undo() {
  TUpdateScope update(Editor());
  Replay(false);
  TUndoBase* undo = Editor().Undo;
  // A save point decides when there is one. Otherwise the state remembered in this step does, so
  // undoing the first change to unmodified data clears the flag again.
  if (undo && undo->HasSavePoint())
    Editor().Data()->Modified = !undo->AtSavePoint();
  else
    Editor().Data()->Modified = ModifiedState != kWasUnmodified;
  if (FSelectionItem) FSelectionItem->Undo();
}

std::shared_ptr<TVXEditorData> TVXEditorUndoEdit::Joined(TVXEditorData& a, TVXEditorData& b) {
  auto joined = std::make_shared<TVXEditorDataBuffered>();
  // The format is taken from `a` and set up before any bytes go in, so the joined object is in the
  // same format as the record it replaces.
  joined->Format = a.Format;
  joined->SetupDataFormat();
  joined->InsertDataCopyAt(0, a);
  joined->InsertDataCopyAt(joined->Size, b);
  joined->Modified = false;
  return joined;
}

TVXEditorUpdate* TVXEditorUndoEdit::TypedInsertion() {
  // The result points into `FChanges`, so it is valid only until that list is next changed.
  if (FChanges.empty()) return nullptr;
  if (FChanges[0].Insertion) return &FChanges[0];
  if (FChanges.size() > 1 && FChanges[1].Insertion) return &FChanges[1];
  return nullptr;
}

bool TVXEditorUndoEdit::ContinuesTyping(TVXEditorUndoEdit& next) {
  // Typing that went in at 10 and is 3 long ends at 13, so only a next insertion at 13 continues
  // it. A caret moved in between gives another offset and keeps the steps apart.
  TVXEditorUpdate* mine = TypedInsertion();
  return mine && &next.Editor() == &Editor() && !next.FChanges.empty() &&
         next.FChanges[0].Insertion && next.FChanges[0].Offset == EndOf(*mine);
}

void TVXEditorUndoEdit::TakeSelectionAfter(const TVXEditorUndoEdit& next) {
  if (FSelectionItem && next.FSelectionItem) FSelectionItem->AssignFrom(*next.FSelectionItem);
}

// ---- Merging steps ----

TUndoItem* TVXEditorUndoTyping::Merge(TUndoItem& next) {
  // Type-over derives from typing, so this cast accepts it as well. It is turned down by the
  // second test, since its first record is a deletion that a plain typing step has no place for.
  auto* typing = dynamic_cast<TVXEditorUndoTyping*>(&next);
  if (!typing || dynamic_cast<TVXEditorUndoTypeOver*>(typing) || !ContinuesTyping(*typing))
    return nullptr;
  TVXEditorUpdate& mine = *TypedInsertion();
  // The offset stays and only the data grows, so undo removes the whole run in one deletion.
  mine.Data = Joined(*mine.Data, *typing->FChanges[0].Data);
  TakeSelectionAfter(*typing);
  return this;
}

TUndoItem* TVXEditorUndoTypeOver::Merge(TUndoItem& next) {
  auto* over = dynamic_cast<TVXEditorUndoTypeOver*>(&next);
  // Plain typing after a type-over still merges: the base method extends the insertion behind the
  // deletion.
  if (!over) return TVXEditorUndoTyping::Merge(next);
  // Both steps need exactly a deletion and an insertion. Typing X over c at 2 and then Y over d at
  // 3, one unit each, gives a deletion of "cd" and an insertion of "XY", both at 2.
  if (&over->Editor() != &Editor() || FChanges.size() != 2 || over->FChanges.size() != 2 ||
      over->FChanges[1].Offset != EndOf(FChanges[1]))
    return nullptr;
  FChanges[0].Data = Joined(*FChanges[0].Data, *over->FChanges[0].Data);
  FChanges[1].Data = Joined(*FChanges[1].Data, *over->FChanges[1].Data);
  TakeSelectionAfter(*over);
  return this;
}

TUndoItem* TVXEditorUndoBackspace::Merge(TUndoItem& next) {
  auto* back = dynamic_cast<TVXEditorUndoBackspace*>(&next);
  // Backspace moves towards the start, so the next deletion must end where this one begins: after
  // 7 to 8 comes 6 to 7, and the joined record covers 6 to 8.
  if (!back || &back->Editor() != &Editor() || FChanges.empty() || back->FChanges.empty() ||
      EndOf(back->FChanges[0]) != FChanges[0].Offset)
    return nullptr;
  // The earlier character comes first in the joined deletion.
  TVXEditorUpdate joined = back->FChanges[0];
  joined.Data = Joined(*back->FChanges[0].Data, *FChanges[0].Data);
  // The joined record carries the later step's lower offset and takes the place of the whole list.
  FChanges.assign(1, std::move(joined));
  back->FChanges.clear();
  TakeSelectionAfter(*back);
  return this;
}

TUndoItem* TVXEditorUndoDelete::Merge(TUndoItem& next) {
  auto* del = dynamic_cast<TVXEditorUndoDelete*>(&next);
  // After a forward delete the following text moves up to the same offset, so a burst shows as
  // equal offsets, not adjacent ones. The newly deleted text goes behind the old.
  if (!del || &del->Editor() != &Editor() || FChanges.empty() || del->FChanges.empty() ||
      del->FChanges.back().Offset != FChanges.back().Offset)
    return nullptr;
  FChanges.back().Data = Joined(*FChanges.back().Data, *del->FChanges.back().Data);
  TakeSelectionAfter(*del);
  return this;
}

// ---- Texts ----

#define SCANDROFT_UNDO_TEXTS(Name, caption, description)            \
  std::string Name::GetCaption() const { return caption; }          \
  std::string Name::GetDescription() const { return description; }

// The flag given to `Describe` picks the record to quote: false for the first deletion, true for
// the first insertion. Steps without a matching record get empty quotes.
SCANDROFT_UNDO_TEXTS(TVXEditorUndoDeleteSelection, "delete selection",
                     Describe("deleting selected text \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoTruncateLine, "truncate line",
                     Describe("delete the end of line reading \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoTruncateWord, "truncate word",
                     Describe("delete the end of word reading \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoBeheadLine, "delete line beginning",
                     Describe("delete line beginning \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoBeheadWord, "delete word beginning",
                     Describe("delete word beginning \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoDeleteLine, "delete line",
                     Describe("deleting the line \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoPaste, "paste", Describe("pasting \"%s\"", true))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoPasteSwap, "swap with clipboard",
                     Format("swapping \"%0:s\" with clipboard text \"%1:s\"", FirstDeletedText(),
                            FirstInsertedText()))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoDuplicateLine, "duplicate line",
                     Describe("duplicating line \"%s\"", true))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoTyping, "typing", Describe("typing \"%s\"", true))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoBackspace, "backspace",
                     Describe("backspace, erasing \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoDelete, "delete", Describe("deleting \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoReplaceMatch, "replace", "replacing search match")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoReplaceMatchAll, "replace all", "replacing all search matches")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoDragDrop, "drag-and-drop",
                     Describe("dragging and dropping \"%s\"", true))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoDuplicateSelection, "duplicate block",
                     "duplicating the selected text")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoMoveSelection, "move block", "moving the selected text")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoNewLine, "line break", "inserting a line break")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoPageBreak, "page break", "inserting a page break")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoInsertData, Format("insert %s", FName),
                     Format("inserting data from %s", FName))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoInsertFile, "insert file", Format("inserting file %s", FFileName))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoConvertUppercase, "uppercase",
                     Describe("convert selection \"%s\" to uppercase", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoConvertLowercase, "lowercase",
                     Describe("convert selection \"%s\" to lowercase", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoConvertTitleCase, "initial caps",
                     Describe("convert selection \"%s\" to initial caps (title)", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoConvertInvertCase, "invert case",
                     Describe("inverting the case of selection \"%s\"", false))
SCANDROFT_UNDO_TEXTS(TVXEditorUndoIndentSelection, "indent", "indenting the selected text")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoOutdentSelection, "outdent", "outdenting the selected text")
SCANDROFT_UNDO_TEXTS(TVXEditorUndoPrefixSelection, "prefix block", "prefix block")

#undef SCANDROFT_UNDO_TEXTS

}  // namespace scandroft
