/*
 * Binds buffered editor data to a file on disk: it loads the content at once or lazily through a
 * stream that stays open, replaces it from bytes or text, and writes it back atomically. FileName,
 * FileDate, Modified and ReadOnly describe the bound file and are updated only after a load or
 * save has succeeded, except that SaveAs sets the name first and restores it on failure. Blocks
 * not yet loaded read from FSource, so saving over the bound file must also move them to the new
 * one. UTF-8 data judged to be 8-bit text takes a separate path, in which a converted copy is
 * written instead.
 */
#include "foundations/editdata/editor_file.h"

#include <cmath>
#include <cstdio>

#include "foundations/editdata/data_blocks.h"
#include "foundations/editdata/file_replace.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// Detaches the listener for a silent rebuild and tells it the reset.
class SilentReset {
 public:
  // With the listener detached, the inserts of the rebuild hand it no objects; it sees one
  // DataResetting and one DataReset. The destructor reattaches it even when the rebuild throws.
  explicit SilentReset(TVXEditorFile& data) : FData(data), FListener(data.Listener) {
    if (FListener) FListener->DataResetting();
    FData.Listener = nullptr;
  }
  ~SilentReset() {
    FData.Listener = FListener;
    if (FListener) FListener->DataReset();
  }

 private:
  TVXEditorFile& FData;
  IVXLinearEditor* FListener;
};

}  // namespace

TVXEditorFile::~TVXEditorFile() = default;

bool TVXEditorFile::HasChangedOnDisk() {
  TDateTime now;
  if (FileName.empty() || !FileAge(FileName, now)) return false;
  // A TDateTime counts days, so the tolerance is one millisecond. A difference in either direction
  // counts as a change, so an older file put in place is noticed too.
  return std::fabs(now - FileDate) > 1.0 / 86400000.0;
}

void TVXEditorFile::UpdateFileDate() { FileAge(FileName, FileDate); }

void TVXEditorFile::NewFile(TVXDataFormat format) {
  NotifyResetting();
  Clear();
  FEightBit = TEightBit::No;
  FEightBitSource.reset();
  FileName.clear();
  Modified = false;
  ReadOnly = false;
  FileDate = -1.0;
  Format = format;
  SetupDataFormat();
  NotifyReset();
}

void TVXEditorFile::LoadFromFile(const std::string& fileName, const TVXFileOpenOptions& options,
                                 TVXDataFormat format) {
  std::unique_ptr<TFileStream> stream;
  bool readOnly = false;
  if (options.LockFile || options.OpenWritable) {
    try {
      stream = std::make_unique<TFileStream>(fileName, fmOpenReadWrite);
    } catch (const EFOpenError&) {
      readOnly = true;
    }
  }
  // Should this open fail as well, the exception leaves before the object has been changed, and
  // the old content stays.
  if (!stream) stream = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyNone);
  FEightBit = TEightBit::No;
  FEightBitSource.reset();
  // LockFile makes loading lazy whatever the size, since only the lazy path hands the stream over;
  // otherwise it is closed on return.
  const bool lazy = options.Lazy && (options.LockFile || stream->Size() >= kLazyThreshold);
  if (lazy) {
    LoadFromStream(std::move(stream), true, true, format);
  } else {
    LoadFromStream(*stream, format);
  }
  ReadOnly = readOnly;
  FileName = fileName;
  Modified = false;
  FileAge(fileName, FileDate);
}

void TVXEditorFile::SetBytes(const AnsiString& bytes, TVXDataFormat format) {
  if (bytes.empty()) {
    // NewFile announces the reset itself, so no SilentReset is needed here.
    NewFile(format);
    return;
  }
  SilentReset reset(*this);
  NewFile(format);
  TVXDataCursor c(0);
  LocateCursor(c);
  InsertBytesAs(c, bytes, format);
}

void TVXEditorFile::SetText(WideStringView text) {
  if (text.empty()) {
    NewFile(dfUTF16LE);
    return;
  }
  SilentReset reset(*this);
  NewFile(dfUTF16LE);
  TVXDataCursor c(0);
  LocateCursor(c);
  InsertText(c, text);
  Modified = false;
}

void TVXEditorFile::SaveToFile(const std::string& fileName, const std::string& backupName,
                               bool writeBOM) {
  // Names on disk compare exactly: "a.txt" and "A.txt" are two files.
  const bool ownFile = !FileName.empty() && fileName == FileName;
  // Readers on other threads are paused while the source is swapped.
  TVXUpdateGuard pause(*this, 0);
  ReleaseSpanPins();
  // 8-bit text takes what was typed in its own encoding, and has no mark.
  std::vector<TEightBitRewrite> rewrites;
  const std::unique_ptr<TVXEditorDataBuffered> eightBit = EightBitCopy(fileName, rewrites);
  if (eightBit) {
    WriteFileAtomically(fileName, ownFile ? backupName : std::string(),
                        [&](TStream& stream) { eightBit->SaveToStream(stream); });
    // The file's bytes are not the data's: unloaded blocks go on reading
    // the old version, still open.
    return;
  }
  const bool wasBOM = HasByteOrderMark;
  try {
    WriteFileAtomically(fileName, ownFile ? backupName : std::string(),
                        [&](TStream& stream) { SaveToStreamWithBOM(stream, writeBOM); });
  } catch (...) {
    // The data still belongs to the old file after a failed write, so its mark flag must go on
    // describing that one.
    HasByteOrderMark = wasBOM;
    throw;
  }
  // Writing a copy under another name leaves the blocks on their present source. SaveAs sets
  // FileName beforehand, so its target counts as the own file and gets past this test.
  if (!ownFile || !FSource) return;
  const std::int64_t markLength = HasByteOrderMark ? BOMLength(Format) : 0;
  if (LoadAllBlocks(false)) {
    // Unloaded blocks now read from the new file, which holds exactly the
    // data's bytes after the mark. Should it not open, the old version
    // (still open) serves them as before.
    std::shared_ptr<TVXBlockSource> fresh;
    try {
      fresh = std::make_shared<TVXStreamSource>(
          std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite), true);
    } catch (const EFOpenError&) {
      return;
    }
    // markLength tells where the data starts in the new file, 3 for a UTF-8 mark, so that block
    // offsets skip the mark.
    AttachStream(std::move(fresh), true, markLength);
  } else {
    // Everything is in memory: nothing refers to the old file any more.
    for (TVXDataBuffer* b = FFirst; b; b = b->Next) b->MakeMemoryOnly(FSource.get());
    FSource.reset();
  }
}

void TVXEditorFile::Save(const std::string& backupName, bool writeBOM) {
  SaveToFile(FileName, backupName, writeBOM);
  Modified = false;
  // Taking the date again keeps HasChangedOnDisk from reporting this save as a foreign change.
  FileAge(FileName, FileDate);
  ReadOnly = false;
}

void TVXEditorFile::SaveAs(const std::string& fileName, const std::string& backupName,
                           bool writeBOM) {
  if (fileName == FileName) {
    Save(backupName, writeBOM);
    return;
  }
  const std::string oldName = FileName;
  // SaveToFile compares against FileName, so the new name must be in place first for the backup to
  // be made and the blocks to be rebound.
  FileName = fileName;
  try {
    SaveToFile(fileName, backupName, writeBOM);
  } catch (...) {
    FileName = oldName;
    throw;
  }
  Modified = false;
  FileAge(fileName, FileDate);
  ReadOnly = false;
}

void TVXEditorFile::SetFileName(const std::string& fileName) {
  FileName = fileName;
  Modified = false;
  FileAge(fileName, FileDate);
}

// ---- 8-bit text ----

void TVXEditorFile::CheckEightBitText() {
  FEightBit = TEightBit::No;
  FEightBitSource.reset();
  if (Format != dfUTF8 || HasByteOrderMark || Size == 0) return;
  // Unmodified data still bound to its source is not read now. The source, start and size are kept
  // instead, and the shared pointer keeps the source alive even if FSource is replaced before
  // EightBitText needs it.
  if (FSource && FFirst && FFirst->Bound() && !Modified) {
    FEightBit = TEightBit::FromFile;
    FEightBitSource = FSource;
    FEightBitStart = FFirst->SourceOffset;
    FEightBitSize = Size;
    return;
  }
  FEightBit = ReadsAsEightBitText(*this) ? TEightBit::Yes : TEightBit::No;
}

// Settles a postponed check on first use, from the source's bytes and not the current data, so
// characters typed since do not sway the verdict. If reading throws, the state stays FromFile and
// the next call tries again.
bool TVXEditorFile::EightBitText() {
  if (FEightBit == TEightBit::FromFile) {
    TVXBlockSource& source = *FEightBitSource;
    const std::int64_t start = FEightBitStart;
    const bool eightBit =
        ReadsAsEightBitText(FEightBitSize, [&](TBytes& bytes, std::int64_t from, std::int64_t to) {
          bytes.resize(static_cast<std::size_t>(to - from));
          source.ReadAt(start + from, bytes.data(), static_cast<std::int32_t>(to - from));
        });
    FEightBit = eightBit ? TEightBit::Yes : TEightBit::No;
    FEightBitSource.reset();
  }
  // The format or mark may have changed since the verdict, so both are tested on each call.
  return FEightBit == TEightBit::Yes && Format == dfUTF8 && !HasByteOrderMark;
}

namespace {

std::string CharacterName(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

}  // namespace

// A null result tells SaveToFile to write the stored bytes as they are. A character the encoding
// cannot hold throws here, before the write has begun.
std::unique_ptr<TVXEditorDataBuffered> TVXEditorFile::EightBitCopy(
    const std::string& fileName, std::vector<TEightBitRewrite>& rewrites) {
  rewrites.clear();
  // Only text holding a character of several bytes, which were typed, is
  // read whole.
  if (!EightBitText() || !HoldsUtf8Characters(*this)) return nullptr;
  AnsiString bytes, eightBit;
  GetAllBytes(Format, bytes);
  const TVXDataFormat format = EightBitTextFormat();
  char32_t lost = 0;
  if (!RewriteAsEightBitText(bytes, format, eightBit, rewrites, lost))
    throw Exception("\"" + fileName + "\" cannot hold the character " + CharacterName(lost) +
                      " in its encoding, " + DataFormatDescription(format) +
                      "; it is left unchanged");
  if (rewrites.empty()) return nullptr;
  return TVXEditorDataBuffered::CreateFromBytes(eightBit, format);
}

}  // namespace scandroft
