// Editor data bound to a named file on disk.
//
// A file is opened whole, or lazily from 20,000,000 bytes on (only the
// blocks looked at are read). Saving never endangers the file: the new
// content goes to a temporary file beside it, flushed, and renamed over
// it; a backup is made by hard link first and a failed backup stops the
// save. When anything fails, the file on disk is the old one, whole, and
// the data is unchanged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/eight_bit_text.h"
#include "platform/datetime.h"

namespace scandroft {

// How LoadFromFile opens a file.
struct TVXFileOpenOptions {
  // Read large files block by block, on demand.
  bool Lazy = false;
  // Keep the file open for reading and writing while it is loaded (and
  // read it lazily whatever its size).
  bool LockFile = false;
  // Open for reading and writing; ReadOnly tells when only reading worked.
  bool OpenWritable = false;
};

class TVXEditorFile : public TVXEditorDataBuffered {
 public:
  // Files of this size and more are read lazily when asked to.
  static constexpr std::int64_t kLazyThreshold = 20000000;

  std::string FileName;
  // The file's modification time when it was loaded or saved; -1 for none.
  TDateTime FileDate = 0;

  ~TVXEditorFile() override;

  // True when the file's current date differs from FileDate by more than a
  // millisecond; false when it cannot be found.
  bool HasChangedOnDisk() override;
  // FileDate becomes the file's date (kept when it cannot be found).
  void UpdateFileDate() override;
  // Empty, unnamed data in Format.
  virtual void NewFile(TVXDataFormat format);
  // Writes the data to FileName: with a byte order mark when WriteBOM and
  // the format has one. Saving over the data's own file keeps the old
  // version under BackupName (when given) and then reads unloaded blocks
  // from the new file. Raises (EFCreateError, EWriteError, ...) and leaves
  // the file and the data as they were when anything fails.
  virtual void SaveToFile(const std::string& fileName, const std::string& backupName,
                          bool writeBom);

  // Opens and loads a file (a byte order mark sets the format unless Format
  // is dfBytes). Errors of opening or reading propagate.
  void LoadFromFile(const std::string& fileName, const TVXFileOpenOptions& options,
                    TVXDataFormat format);
  // The content replaced by Bytes in Format; an unnamed, modified file.
  void SetBytes(const AnsiString& bytes, TVXDataFormat format);
  // The content replaced by Text in UTF-16 LE; an unnamed, unmodified file.
  void SetText(WideStringView text);
  void Save(const std::string& backupName, bool writeBom);
  // Saves under a new name, which the data then bears (the same name: Save).
  void SaveAs(const std::string& fileName, const std::string& backupName, bool writeBom);
  // Takes a name without touching the file.
  void SetFileName(const std::string& fileName);

  // The file, read as UTF-8, holds 8-bit text (eight_bit_text.h): a save
  // writes each character typed into it in EightBitTextFormat, so the file
  // keeps its own encoding. Decided by CheckEightBitText after a load; a
  // file read lazily answers from its own bytes when first asked, so
  // opening it reads no more than before.
  bool EightBitText();
  // After the data was loaded and its format chosen (a new file is not
  // 8-bit text).
  void CheckEightBitText();
  // What a save of 8-bit text writes: a copy with each character typed
  // into it in EightBitTextFormat, where Rewrites lists them; null when
  // the data is written as it stands. Raises, naming fileName and the
  // character, when that format cannot hold one; nothing is written then.
  std::unique_ptr<TVXEditorDataBuffered> EightBitCopy(const std::string& fileName,
                                                      std::vector<TEightBitRewrite>& rewrites);

 private:
  enum class TEightBit : std::uint8_t { No, Yes, FromFile };
  TEightBit FEightBit = TEightBit::No;
  // The lazily read file the answer comes from, where the data's bytes
  // begin in it and how many there were.
  std::shared_ptr<TVXBlockSource> FEightBitSource;
  std::int64_t FEightBitStart = 0;
  std::int64_t FEightBitSize = 0;
};

}  // namespace scandroft
