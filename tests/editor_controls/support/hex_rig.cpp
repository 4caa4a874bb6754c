/*
 * Hosts a hexadecimal model on a painting view, fills it from memory or from a sparse file, and
 * reports bytes, caret, selection and paint as strings. Both loaders detach the old data, attach
 * the new, then clear the undo list and the canvas, so a test starts without history or earlier
 * paint. Caret and selection are placed with undo switched off.
 */
#include "tests/editor_controls/support/hex_rig.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/editor_file.h"

namespace scandroft::test {

THexRig::THexRig(TRect page) : THexRig(page, nullptr) {
  Attach(std::make_unique<TVXEditorHex>(View.get()));
}

// Leaves Model empty, so that a model of another type can be made on View. Attach has to follow
// before the rig is used, because the loaders and State dereference Model.
THexRig::THexRig(TRect page, std::nullptr_t) {
  View = std::make_unique<TPaintView>(Host);
  View->PageRect = page;
  View->SetCanvas(&Canvas);
}

void THexRig::Attach(std::unique_ptr<TVXEditorHex> model) {
  Model = std::move(model);
  Model->Undo = &UndoList;
  View->SetModel(Model.get());
}

// Data is declared after Model and would be destroyed first, so the model is freed here by hand,
// once the view has let go of it.
THexRig::~THexRig() {
  View->SetModel(nullptr);
  Model.reset();
}

void THexRig::Load(const std::string& bytes) {
  // Detached first, because assigning Data below frees the bytes the model still points to.
  Model->SetData(nullptr);
  Data = TVXEditorDataBuffered::CreateFromBytes(bytes, dfBytes);
  Model->SetData(Data.get());
  UndoList.Clear();
  Canvas.Clear();
}

void THexRig::LoadSparse(const std::string& path, std::int64_t size, std::int64_t offset,
                         const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // ftruncate sets the length without writing, and the untouched parts read as zeros. A size of
  // 1000 with "AB" at 600 writes just bytes 600 and 601. A short write counts as a failure too.
  if (fd < 0 || ::ftruncate(fd, size) != 0 ||
      ::pwrite(fd, bytes.data(), bytes.size(), offset) != static_cast<ssize_t>(bytes.size())) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot write " + path);
  }
  ::close(fd);
  Model->SetData(nullptr);
  auto file = std::make_unique<TVXEditorFile>();
  TVXFileOpenOptions options;
  options.Lazy = true;
  file->LoadFromFile(path, options, dfBytes);
  Data = std::move(file);
  Model->SetData(Data.get());
  UndoList.Clear();
  Canvas.Clear();
}

std::string THexRig::Bytes() const {
  AnsiString bytes;
  Data->GetAllBytes(dfBytes, bytes);
  return bytes;
}

void THexRig::Place(std::int64_t offset, bool inHex, bool secondNibble) {
  Model->DisableUndo();
  Model->SetCaretTo(inHex, secondNibble, offset);
  // Anchor and end are equal, so any earlier selection collapses to the caret.
  Model->SelectOffsets(false, offset, offset);
  Model->EnableUndo();
}

void THexRig::PlaceSelection(std::int64_t anchor, std::int64_t caretEnd) {
  Model->DisableUndo();
  // Keeps the caret in the column it is in, hex or character. A caretEnd below anchor asks for a
  // backward selection.
  Model->SetCaretTo(Model->Caret().InHex, false, caretEnd);
  Model->SelectOffsets(false, anchor, caretEnd);
  Model->EnableUndo();
}

std::string THexRig::State() const {
  const THexCaretPos& caret = Model->Caret();
  std::string text = "caret " + std::to_string(caret.Offset) +
                     (caret.InHex ? (caret.SecondNibble ? " hex/low" : " hex/high") : " char");
  const THexSelectionRange& sel = Model->Selection();
  if (sel.IsEmpty())
    text += " sel -";
  else
    text += " sel " + std::to_string(sel.StartOffset) + "-" + std::to_string(sel.EndOffset);
  return text;
}

std::string THexRig::TakePaint() {
  std::string log = Canvas.Log();
  Canvas.Clear();
  return log;
}

void THexRig::PaintPage() { Model->InvalidateCaretLine(View->PageRect); }

bool THexRig::Undo() {
  if (UndoList.UndoCount() == 0) return false;
  UndoList.Undo();
  return true;
}

bool THexRig::Redo() {
  if (UndoList.RedoCount() == 0) return false;
  UndoList.Redo();
  return true;
}

// Characters that are not digits are skipped, even between two halves of a pair, and an odd last
// digit is dropped: "4 1 4" gives the single byte 0x41, from 4 << 4 | 1.
std::string FromHex(const std::string& digits) {
  std::string bytes;
  int high = -1;
  for (char c : digits) {
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  return bytes;
}

std::string ToHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  // Unsigned, since a negative char would index outside digits. Byte 0xFA splits into 15 and 10
  // and prints as "FA".
  for (unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace scandroft::test
