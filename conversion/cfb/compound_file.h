// A read-only reader of compound files (structured storage): the container
// of Word and Excel documents. Versions 3 (512-byte sectors) and 4 (4096),
// the extra allocation table sectors beyond the header's 109, and the mini
// stream of small streams. The root storage's entries are listed; streams
// inside storages are opened by their path ("Macros/VBA/dir").
//
// The whole file is held in memory; every sector number, chain and size
// read from it is checked, so a damaged file raises ECompoundFile and never
// reads outside the image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/convert_errors.h"
#include "platform/strings.h"

namespace scandroft {

class ECompoundFile : public EConvertDocument {
 public:
  using EConvertDocument::EConvertDocument;
};

struct TCompoundEntry {
  WideString Name;
  bool IsStream = false;  // else a storage
  std::uint64_t Size = 0;
};

// One stream's bytes, read at any offset. Keeps the file's image alive.
class TCompoundStream {
 public:
  std::uint64_t Size() const { return FSize; }
  // Copies up to count bytes from offset; the number copied (0 at the end).
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;
  std::string ReadAll() const;

 private:
  friend class TCompoundFile;
  std::shared_ptr<const std::string> FImage;
  std::vector<std::uint64_t> FUnits;  // image offset of each sector of the stream
  std::uint32_t FUnitSize = 0;
  std::uint64_t FSize = 0;
};

class TCompoundFile {
 public:
  // Files larger than this are refused rather than read into memory.
  static constexpr std::uint64_t kMaxFileSize = std::uint64_t{1} << 30;

  // The eight-byte signature at the start of data.
  static bool HasSignature(std::string_view data);
  // The signature at the start of a file; false when it cannot be read.
  static bool IsStorageFile(const std::string& fileName);

  // Parses an image held in memory. Raises ECompoundFile.
  explicit TCompoundFile(std::string image);
  // Reads a file whole and parses it. Raises ECompoundFile or EStreamError.
  static std::unique_ptr<TCompoundFile> Open(const std::string& fileName);

  int MajorVersion() const { return FMajorVersion; }
  // The root storage's streams and storages.
  const std::vector<TCompoundEntry>& Entries() const { return FEntries; }
  // A stream by name, or by its path through storages ("Macros/VBA/dir"):
  // each name exact, else ignoring ASCII case; null when none.
  std::unique_ptr<TCompoundStream> OpenStream(WideStringView name) const;
  bool HasStream(WideStringView name) const;

 private:
  struct TDirEntry {
    WideString Name;
    std::uint8_t Type = 0;
    std::uint32_t Left = 0, Right = 0, Child = 0;
    std::uint32_t Start = 0;
    std::uint64_t Size = 0;
  };

  void ReadHeader();
  void ReadFat();
  void ReadDirectory();
  void ListRoot();
  const std::uint8_t* Sector(std::uint32_t sector) const;
  std::uint64_t SectorOffset(std::uint32_t sector) const;
  // The sectors of a chain through table; at most limit of them (the rest
  // is not followed). Raises on a loop or a sector out of range.
  std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                   std::uint64_t limit, std::uint64_t rangeEnd,
                                   const char* what) const;
  const TDirEntry* FindEntry(WideStringView path) const;
  const TDirEntry* FindIn(const std::vector<std::uint32_t>& children, WideStringView path,
                          int depth) const;
  // The directory indexes of a storage's streams and storages.
  std::vector<std::uint32_t> Children(std::uint32_t storage) const;

  std::shared_ptr<std::string> FImage;
  int FMajorVersion = 0;
  std::uint32_t FSectorSize = 0;
  std::uint64_t FSectorCount = 0;
  std::uint32_t FMiniCutoff = 4096;
  std::uint32_t FFatSectors = 0, FFirstDirSector = 0, FFirstMiniFat = 0, FMiniFatSectors = 0;
  std::uint32_t FFirstDifat = 0, FDifatSectors = 0;
  std::vector<std::uint32_t> FFat;
  std::vector<std::uint32_t> FMiniFat;
  std::vector<std::uint32_t> FMiniStream;  // sectors of the root's mini stream
  std::uint64_t FMiniStreamSize = 0;
  std::vector<TDirEntry> FDir;
  std::vector<TCompoundEntry> FEntries;
  std::vector<std::uint32_t> FRootChildren;  // directory indexes of the root's entries
};

}  // namespace scandroft
