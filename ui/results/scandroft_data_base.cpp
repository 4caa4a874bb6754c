// Pieces are gathered in a buffer and written into the block chain in large
// steps: a rebuild of a million lines is then a few hundred insertions.
#include "ui/results/scandroft_data_base.h"

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

#include "editor_controls/syntax/syntax_data.h"
#include "platform/batch_memory.h"

namespace scandroft {

static_assert(std::endian::native == std::endian::little,
              "pending text is kept as UTF-16 LE bytes in the string's own layout");

namespace {
// Counted in bytes, so 524,288 code units. AppendPiece tests it after adding a piece, so the
// buffer can grow past it by up to one piece.
constexpr std::size_t kFlushBytes = 1 << 20;
}

// The object table relies on both: Truncate only lowers the count and a slab is freed as raw
// memory, so no entry's destructor ever runs.
static_assert(std::is_trivially_destructible_v<TRunObject> &&
              std::is_trivially_copyable_v<TRunObject>);

// Gets count blocks as one allocation. FSlabs owns the memory, while FBlocks holds a pointer to
// each block inside it, so the two lists can differ in length.
void TScandroftDataBase::TObjectTable::AddBlocks(std::size_t count) {
  const std::size_t bytes = count * kObjectBlock * sizeof(TRunObject);
  // Entries are constructed as they are written: untouched room costs no
  // memory.
  FSlabs.emplace_back(static_cast<TRunObject*>(::operator new(bytes)));
  TRunObject* slab = FSlabs.back().get();
  AdviseHugePages(slab, bytes);
  for (std::size_t i = 0; i < count; ++i) FBlocks.push_back(slab + i * kObjectBlock);
}

void TScandroftDataBase::TObjectTable::PushBack(TRunObject object) {
  // With 16384 entries in one full block, another block is added and the new entry goes to block
  // 1, slot 0. Existing entries never move.
  if (FCount == Capacity()) AddBlocks(1);
  new (&FBlocks[FCount / kObjectBlock][FCount % kObjectBlock]) TRunObject(object);
  ++FCount;
}

void TScandroftDataBase::TObjectTable::Reserve(std::size_t count) {
  if (FCount + count <= Capacity()) return;
  // Rounds the shortfall up to whole blocks. With 10 entries in one block and count 40000, 23626
  // entries are lacking, so two blocks are added.
  AddBlocks((FCount + count - Capacity() + kObjectBlock - 1) / kObjectBlock);
}

void TScandroftDataBase::TObjectTable::Release() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FSlabs.clear();
  FSlabs.shrink_to_fit();
  FCount = 0;
}

TScandroftDataBase::TScandroftDataBase()
    : FOwnRuns(std::make_unique<TSyntaxDataStatic>()) {
  FRuns = FOwnRuns.get();
  FRuns->Runs.clear();
}

TScandroftDataBase::~TScandroftDataBase() = default;

// Unlike EmptyAll, this gives the memory back. The runs in use are emptied before SetColorRuns
// switches to the object's own, because afterwards FRuns no longer points to them.
void TScandroftDataBase::Clear() {
  TVXEditorDataBuffered::Clear();
  FPending.clear();
  FPending.shrink_to_fit();
  FObjects.Release();
  if (FRuns) FRuns->Runs.clear();
  SetColorRuns(nullptr);
}

void TScandroftDataBase::SetColorRuns(TSyntaxDataStatic* runs) {
  // Constructors of the base call Clear before this object's runs exist.
  if (!FOwnRuns) return;
  // Only the pointer changes. Runs already written are not carried over, so the text has to be
  // rebuilt after a switch.
  FRuns = runs ? runs : FOwnRuns.get();
}

TSyntaxDataStatic& TScandroftDataBase::ColorRuns() const { return *FRuns; }

int TScandroftDataBase::RunCount() const { return FRuns->Count(); }

std::int64_t TScandroftDataBase::RunStart(int index) const {
  return FRuns->Runs[static_cast<std::size_t>(index)].Position;
}

std::int32_t TScandroftDataBase::RunStyle(int index) const {
  return FRuns->Runs[static_cast<std::size_t>(index)].Style;
}

TRunObject TScandroftDataBase::RunObject(int index) const {
  // Checked against the object table and not the run count, because the runs can briefly outnumber
  // the objects.
  if (index < 0 || static_cast<std::size_t>(index) >= FObjects.Size()) return {};
  return FObjects[static_cast<std::size_t>(index)];
}

int TScandroftDataBase::RunAt(std::int64_t position) const {
  if (FRuns->Runs.empty()) return -1;
  return FRuns->FindRun(position);
}

void TScandroftDataBase::SetPlainText(WideStringView text) {
  BeginRebuild();
  AppendPiece(text, 0);
  EndRebuild();
}

void TScandroftDataBase::AppendPiece(WideStringView text, std::int32_t style, TRunObject object) {
  // An empty piece would give two runs the same start.
  if (text.empty()) return;
  // A view that painted empty text left its one plain run behind.
  if (FRuns->Runs.size() > FObjects.Size()) FRuns->Runs.resize(FObjects.Size());
  // The run must be recorded before the text is buffered, while TextEnd is still the start of this
  // piece: with 100 bytes stored and 20 pending it starts at 120. Run and object are added
  // together, so one index serves both tables.
  FRuns->Runs.push_back(TSyntaxRun{TextEnd(), style});
  FObjects.PushBack(object);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  FPending.insert(FPending.end(), bytes, bytes + text.size() * sizeof(WideChar));
  if (FPending.size() >= kFlushBytes) FlushPending();
}

WideChar TScandroftDataBase::LastChar() {
  // Pending text comes after everything stored, so the data is read only when nothing is pending.
  if (FPending.size() >= 2) {
    WideChar last;
    std::memcpy(&last, FPending.data() + FPending.size() - 2, sizeof last);
    return last;
  }
  if (Size == 0) return 0;
  TVXDataCursor cursor(Size);
  LocateCursor(cursor);
  return ReadPrevious(cursor);
}

void TScandroftDataBase::EnsureLineBreak() {
  if (TextEmpty()) return;
  const WideChar last = LastChar();
  if (last == u'\r' || last == u'\n' || last == u'\f' || last == 0x85 || last == 0x2028 ||
      last == 0x2029)
    return;
  AppendLineBreak();
}

void TScandroftDataBase::FlushPending() {
  if (FPending.empty()) return;
  // Pending text belongs at the end of the stored text. Run positions already counted it through
  // TextEnd, so they stay right once it is moved.
  TVXDataCursor cursor(Size);
  LocateCursor(cursor);
  if (Format == dfUTF16LE) {
    // Without a listener the bytes go into the last block and new ones; a
    // piece built first would be copied twice more.
    InsertBytes(cursor, FPending);
  } else {
    WideString text(FPending.size() / 2, u'\0');
    std::memcpy(text.data(), FPending.data(), text.size() * sizeof(WideChar));
    InsertText(cursor, text);
  }
  FPending.clear();
  // Generated text does not count as an edit by the user.
  Modified = false;
}

// Keeps the object blocks for the next fill. The parsed range is set to cover nothing until
// MarkRunsValid runs.
void TScandroftDataBase::EmptyAll() {
  TVXEditorDataBuffered::Clear();
  FPending.clear();
  FObjects.Truncate(0);
  FRuns->Runs.clear();
  FRuns->ParsedFrom = -1;
  FRuns->ParsedTo = 0;
}

void TScandroftDataBase::MarkRunsValid() {
  // The painter reads the runs up to the size of the text they were made
  // for.
  FRuns->ParsedFrom = 0;
  FRuns->ParsedTo = Size;
  FRuns->DataSize = Size;
}

void TScandroftDataBase::BeginRebuild() {
  // The listener hears of the reset while the old text still stands, then is detached so that the
  // single insertions are not reported. FDetached holds one listener, so a rebuild or an append
  // must be ended before the next begins, or the listener would be lost.
  if (Listener) Listener->DataResetting();
  FDetached = Listener;
  Listener = nullptr;
  EmptyAll();
}

void TScandroftDataBase::EndRebuild() {
  // The flush comes first because MarkRunsValid takes the text's Size, and the listener is told
  // last, when text and runs agree.
  FlushPending();
  Modified = false;
  MarkRunsValid();
  Listener = FDetached;
  FDetached = nullptr;
  if (Listener) Listener->DataReset();
}

void TScandroftDataBase::ReservePieces(std::size_t count) {
  FObjects.Reserve(count);
  std::vector<TSyntaxRun>& runs = FRuns->Runs;
  // Room that is already large enough is left alone, as a second reserve would gain nothing.
  if (runs.capacity() >= runs.size() + count) return;
  runs.reserve(runs.size() + count);
  AdviseHugePages(runs.data() + runs.size(), (runs.capacity() - runs.size()) * sizeof(TSyntaxRun));
}

void TScandroftDataBase::BeginAppend() {
  // Size leaves out pending text, so older pieces must be flushed before the end is remembered.
  // Otherwise they would be reported as part of this append.
  FlushPending();
  FDetached = Listener;
  Listener = nullptr;
  FAppendFrom = Size;
}

void TScandroftDataBase::EndAppend() {
  FlushPending();
  Modified = false;
  MarkRunsValid();
  Listener = FDetached;
  FDetached = nullptr;
  // The whole addition is reported as one insertion, however many pieces it had. An append that
  // left the text no longer than before reports nothing.
  if (Listener && Size > FAppendFrom) {
    TVXDataCursor cursor(FAppendFrom);
    LocateCursor(cursor);
    NotifyInserted(Copy(cursor, Size), FAppendFrom, true);
  }
}

void TScandroftDataBase::TruncateAtRun(int index) {
  FlushPending();
  if (index < 0 || index >= RunCount()) return;
  // The start is read before the run is dropped, since it marks where the text is cut. Runs and
  // objects shrink to the same count to stay paired.
  const std::int64_t start = RunStart(index);
  FRuns->SetCount(index);
  FObjects.Truncate(static_cast<std::size_t>(index));
  DeleteRange(start, Size);
  Modified = false;
  MarkRunsValid();
}

void TScandroftDataBase::ReplaceRunText(int index, WideStringView text) {
  FlushPending();
  // The end of the run's text is the start of the next run, so a last run is refused.
  if (index < 0 || index + 1 >= RunCount()) return;
  const std::int64_t start = RunStart(index);
  const std::int64_t stop = RunStart(index + 1);
  // Replacing "10 files" by "100 files" goes from 16 to 18 bytes, so delta is 2 and each later run
  // moves up by 2. The run itself keeps its start, style and object.
  const std::int64_t delta = TextBytes(text.size()) - (stop - start);
  // Only texts of equal length can be identical. If they are, nothing is changed and the listener
  // hears nothing.
  if (delta == 0) {
    WideString old;
    GetRangeText(old, start, stop);
    if (old == text) return;
  }
  FRuns->ShiftRuns(index + 1, static_cast<std::int32_t>(delta));
  DeleteRange(start, stop);
  InsertTextAt(start, text);
  Modified = false;
  MarkRunsValid();
}

}  // namespace scandroft
