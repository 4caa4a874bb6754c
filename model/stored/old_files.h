// Files of versions 1 and 2: a binary format of file lists, actions and
// results, read (never written) and turned into a file selection and an
// action. Strings are 8-bit text in the system's code page
// (SystemDataFormat).
//
// Layout: "Scandroft" and 0x1A, a version byte (1 or 2) and a kind byte (0
// action, 1 results, 2 file list), then the body. Integers are
// little-endian; a string is a signed 32-bit length and that many bytes.
// Every length and count is checked against the bytes left, so a damaged
// file gives a read error, never a huge allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TScandroftAction;
class TScandroftFileSelection;
class TStream;

// True when the stream starts with the old header's ten bytes (it then
// stands after them); otherwise the stream is set back to its start.
bool IsOldBinaryFile(TStream& stream);

class TCompatibilityStore {
 public:
  // Reads the version and kind bytes after the ten header bytes. A version
  // other than 1 or 2 raises the "more recent version" error.
  void ReadHeader(TStream& stream);
  static AnsiString ReadString(TStream& stream);

  std::uint8_t Version = 0;
  std::uint8_t Kind = 0;
};

class TStoreAction;

class TStoreFileList : public TCompatibilityStore {
 public:
  // The header (any kind) and the file list.
  void Load(TStream& stream);
  // A new selection marking the listed folders, with the masks as global
  // masks. Folders the selection cannot place (drive letters) are skipped.
  std::unique_ptr<TScandroftFileSelection> ToFileSelection() const;

  AnsiString Folders;
  AnsiString Masks;
  bool Subfolders = false;
  bool SearchArchives = false;
  bool ExcludeMasks = false;

 protected:
  void ReadFileListV1(TStream& stream);
  void ReadFileListV2(TStream& stream);
};

struct TStoreItem {
  AnsiString Label;
  AnsiString Search;
  AnsiString Replacement;
  bool Regex = false;
  bool DotAll = false;
  bool WholeWords = false;
  bool CaseSensitive = false;
  bool AdaptCase = false;
};

class TStoreAction : public TStoreFileList {
 public:
  // The header (an action or results file) and the action with its file
  // list.
  void Load(TStream& stream);

  std::uint8_t Type = 0;
  AnsiString Search;
  AnsiString Replacement;
  AnsiString Title;
  bool Binary = false;
  bool Regex = false;
  bool DotAll = false;
  bool WholeWords = false;
  bool CaseSensitive = false;
  bool AdaptCase = false;
  bool SearchBinaryFiles = false;
  bool InvertResults = false;
  std::uint8_t Sort = 0;
  std::int32_t Minimum = 0;
  bool NoGroupFiles = false;
  std::uint8_t BackupType = 0;
  std::uint8_t BackupDest = 0;
  AnsiString BackupLocation;
  std::uint8_t TargetType = 0;
  std::uint8_t TargetDest = 0;
  AnsiString TargetLocation;
  std::vector<TStoreItem> Items;

 private:
  friend class TStoreFileList;
  void ReadActionV1(TStream& stream);
  void ReadActionV2(TStream& stream);
  void ReadItems(TStream& stream, bool v2);
  void ReadOptions(std::uint8_t options, bool v2);
  void ReadTargetBlock(TStream& stream);
};

// A new action built from what an old action file holds.
std::unique_ptr<TScandroftAction> ToAction(const TStoreAction& store);

// The selection of an old file of any kind (the stream after the header's
// ten bytes).
std::unique_ptr<TScandroftFileSelection> LoadOldFileSelection(TStream& stream);
// The selection and action of an old action or results file.
void LoadOldAction(TStream& stream, std::unique_ptr<TScandroftFileSelection>& fileSelection,
                   std::unique_ptr<TScandroftAction>& action);

}  // namespace scandroft
