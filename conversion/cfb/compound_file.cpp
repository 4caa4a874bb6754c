/*
 * Reads a compound file, a small file system of storages and streams inside one file, from an
 * image held whole in memory. Construction runs in a fixed order, since each step needs the one
 * before: header, padding to whole sectors, allocation table, directory, list of root entries. A
 * lookup then walks the directory by path, and opening a stream turns its sector chain into byte
 * offsets in the image. Reads after that only copy from the shared image, without looking at the
 * tables again. Structural damage ends in an ECompoundFile exception.
 */
#include "conversion/cfb/compound_file.h"

#include <algorithm>
#include <cstring>

#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Larger numbers are markers rather than sectors; Chain accepts only the end marker among them, as
// the normal end.
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFA;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
[[maybe_unused]] constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
// Same value as kFreeSect, but used in directory links, where it means that there is no sibling or
// child.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kDirEntrySize = 128;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint8_t kStorage = 1, kStream = 2, kRoot = 5;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before the shift, because a value of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t U64(const std::uint8_t* p) { return U32(p) | std::uint64_t{U32(p + 4)} << 32; }

[[noreturn]] void Damaged(const char* why) {
  throw ECompoundFile("The compound file is damaged: %s.", {why});
}

// Only a to z are folded, so names that differ in the case of an accented letter stay different.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }

bool SameIgnoringCase(WideStringView a, WideStringView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace

// Copies piece by piece, since neighbouring units of a stream may lie anywhere in the image. With
// units of 64 bytes, 50 bytes from offset 100 come as 28 bytes from unit 1 at 36, then 22 from the
// start of unit 2. A read across the end is shortened, and one at or past the end returns 0.
std::size_t TCompoundStream::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  if (offset >= FSize) return 0;
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, FSize - offset));
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t at = offset + done;
    const std::uint64_t unit = at / FUnitSize;
    const std::uint32_t inUnit = static_cast<std::uint32_t>(at % FUnitSize);
    const std::size_t n = std::min<std::size_t>(count - done, FUnitSize - inUnit);
    std::memcpy(out + done, FImage->data() + FUnits[unit] + inUnit, n);
    done += n;
  }
  return done;
}

std::string TCompoundStream::ReadAll() const {
  std::string bytes(static_cast<std::size_t>(FSize), '\0');
  ReadAt(0, bytes.data(), bytes.size());
  return bytes;
}

bool TCompoundFile::HasSignature(std::string_view data) {
  return data.size() >= sizeof kSignature &&
         std::memcmp(data.data(), kSignature, sizeof kSignature) == 0;
}

// A file that is too short or raises a stream error counts as no compound file; other exceptions
// pass through.
bool TCompoundFile::IsStorageFile(const std::string& fileName) {
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    char head[sizeof kSignature];
    return stream.Read(head, sizeof head) == sizeof head &&
           HasSignature(std::string_view(head, sizeof head));
  } catch (const EStreamError&) {
    return false;
  }
}

std::unique_ptr<TCompoundFile> TCompoundFile::Open(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
  // The size is checked before the image is allocated, so an oversized file costs no memory.
  const std::int64_t size = stream.Size();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxFileSize)
    throw ECompoundFile("The compound file is too large to be read.");
  std::string image(static_cast<std::size_t>(size), '\0');
  stream.ReadBuffer(image.data(), image.size());
  return std::make_unique<TCompoundFile>(std::move(image));
}

TCompoundFile::TCompoundFile(std::string image)
    : FImage(std::make_shared<std::string>(std::move(image))) {
  if (!HasSignature(*FImage)) throw ECompoundFile("The file is not a compound file.");
  if (FImage->size() < kHeaderSize) Damaged("its header is cut short");
  if (FImage->size() > kMaxFileSize)
    throw ECompoundFile("The compound file is too large to be read.");
  ReadHeader();
  // A file cut short reads as zeros up to the end of its last sector.
  const std::uint64_t body = FImage->size() > FSectorSize ? FImage->size() - FSectorSize : 0;
  // Rounds up, so a partial last sector counts. An image of 1300 bytes with 512-byte sectors has a
  // body of 788, hence 2 sectors, and is padded to 1536 bytes.
  FSectorCount = (body + FSectorSize - 1) / FSectorSize;
  // Must come before any use of Sector or SectorOffset: resizing may move the data, and later
  // reads rely on every counted sector being there in full.
  FImage->resize(FSectorSize + FSectorCount * FSectorSize, '\0');
  ReadFat();
  ReadDirectory();
  ListRoot();
}

void TCompoundFile::ReadHeader() {
  const auto* h = reinterpret_cast<const std::uint8_t*>(FImage->data());
  FMajorVersion = U16(h + 26);
  const std::uint16_t shift = U16(h + 30);
  // Version and sector size must agree: a version 3 file with 4096-byte sectors is refused too.
  if (FMajorVersion == 3 && shift == 9) {
    FSectorSize = 512;
  } else if (FMajorVersion == 4 && shift == 12) {
    FSectorSize = 4096;
  } else {
    throw ECompoundFile("Compound files of version %d with sectors of 2^%d bytes cannot be read.",
                        {FMajorVersion, static_cast<int>(shift)});
  }
  if (U16(h + 32) != 6) Damaged("the mini sector size is not 64 bytes");
  FFatSectors = U32(h + 44);
  FFirstDirSector = U32(h + 48);
  FMiniCutoff = U32(h + 56);
  if (FMiniCutoff != 4096) Damaged("the mini stream cutoff is not 4096 bytes");
  FFirstMiniFat = U32(h + 60);
  FMiniFatSectors = U32(h + 64);
  FFirstDifat = U32(h + 68);
  FDifatSectors = U32(h + 72);
}

// The header fills the room of one sector, so sector 0 starts at FSectorSize; with 512-byte
// sectors, sector 3 starts at 2048. Widening before the addition keeps the largest sector number
// from wrapping to 0.
std::uint64_t TCompoundFile::SectorOffset(std::uint32_t sector) const {
  return (std::uint64_t{sector} + 1) * FSectorSize;
}

const std::uint8_t* TCompoundFile::Sector(std::uint32_t sector) const {
  if (sector >= FSectorCount) Damaged("a sector number lies beyond the end of the file");
  return reinterpret_cast<const std::uint8_t*>(FImage->data()) + SectorOffset(sector);
}

void TCompoundFile::ReadFat() {
  // A table cannot have more sectors than the file, which also bounds the memory reserved from
  // this header field.
  if (FFatSectors == 0 || FFatSectors > FSectorCount) Damaged("the allocation table size is wrong");
  const auto* h = reinterpret_cast<const std::uint8_t*>(FImage->data());
  std::vector<std::uint32_t> fatSectors;
  fatSectors.reserve(FFatSectors);
  // The header has room for 109 table sector numbers, which end exactly at byte 512; further ones
  // come from the linked list of sectors below.
  for (int i = 0; i < 109 && fatSectors.size() < FFatSectors; ++i)
    fatSectors.push_back(U32(h + 76 + 4 * i));
  const std::uint32_t perSector = FSectorSize / 4;
  std::uint32_t difat = FFirstDifat;
  std::vector<bool> seen(static_cast<std::size_t>(FSectorCount), false);
  while (fatSectors.size() < FFatSectors) {
    if (difat >= FSectorCount) Damaged("the allocation table list ends too soon");
    if (seen[difat]) Damaged("the allocation table list loops");
    seen[difat] = true;
    const std::uint8_t* p = Sector(difat);
    for (std::uint32_t i = 0; i + 1 < perSector && fatSectors.size() < FFatSectors; ++i)
      fatSectors.push_back(U32(p + 4 * i));
    // The last number in a list sector is the link to the next one, which is why the loop above
    // stops one short: 127 numbers for 512 bytes.
    difat = U32(p + 4 * (perSector - 1));
  }
  // Afterwards FFat is indexed by sector number and gives the next sector. With 128 numbers per
  // sector, the entry for sector 300 is number 44 of the third table sector.
  FFat.resize(std::size_t{FFatSectors} * perSector);
  for (std::size_t i = 0; i < fatSectors.size(); ++i) {
    const std::uint8_t* p = Sector(fatSectors[i]);
    for (std::uint32_t j = 0; j < perSector; ++j) FFat[i * perSector + j] = U32(p + 4 * j);
  }
}

// Follows the links from start until the end marker or until limit sectors are collected. The
// result may be shorter than limit, so callers that need a full length compare it themselves. A
// limit of 0 returns an empty chain without looking at start, which lets empty streams have any
// start value. Links left over after limit are not examined.
std::vector<std::uint32_t> TCompoundFile::Chain(const std::vector<std::uint32_t>& table,
                                                std::uint32_t start, std::uint64_t limit,
                                                std::uint64_t rangeEnd, const char* what) const {
  std::vector<std::uint32_t> chain;
  std::vector<bool> seen(table.size(), false);
  std::uint32_t sector = start;
  while (chain.size() < limit && sector != kEndOfChain) {
    // The table is filled in whole sectors and may have entries past the end of the data, so its
    // size and rangeEnd are checked separately.
    if (sector > kMaxRegSect || sector >= table.size() || sector >= rangeEnd)
      throw ECompoundFile("The compound file is damaged: the %s has a sector out of range.",
                          {what});
    if (seen[sector])
      throw ECompoundFile("The compound file is damaged: the chain of the %s loops.", {what});
    seen[sector] = true;
    chain.push_back(sector);
    sector = table[sector];
  }
  return chain;
}

// Every entry is kept, even unused ones, because Left, Right, Child and the root's place at 0 are
// positions in FDir.
void TCompoundFile::ReadDirectory() {
  const std::vector<std::uint32_t> sectors =
      Chain(FFat, FFirstDirSector, FSectorCount, FSectorCount, "directory");
  if (sectors.empty()) Damaged("there is no directory");
  const std::uint32_t perSector = FSectorSize / kDirEntrySize;
  FDir.reserve(sectors.size() * perSector);
  for (std::uint32_t sector : sectors) {
    const std::uint8_t* p = Sector(sector);
    for (std::uint32_t i = 0; i < perSector; ++i, p += kDirEntrySize) {
      TDirEntry e;
      const std::uint16_t nameBytes = U16(p + 64);
      // The length is in bytes and the name field holds at most 32 characters. A length of 10
      // gives up to 5 characters, and a zero among them ends the name earlier.
      const std::size_t chars = std::min<std::size_t>(nameBytes / 2, 32);
      for (std::size_t c = 0; c < chars && U16(p + 2 * c) != 0; ++c)
        e.Name.push_back(U16(p + 2 * c));
      e.Type = p[66];
      e.Left = U32(p + 68);
      e.Right = U32(p + 72);
      e.Child = U32(p + 76);
      e.Start = U32(p + 116);
      // Version 3 writers may leave garbage in the size's high half.
      e.Size = FMajorVersion == 3 ? U32(p + 120) : U64(p + 120);
      FDir.push_back(std::move(e));
    }
  }
  const TDirEntry& root = FDir[0];
  if (root.Type != kRoot) Damaged("the first directory entry is not the root");
  const std::uint64_t imageSize = FImage->size();
  // Checked before the rounding below, so that a huge 64-bit size cannot overflow the sum.
  if (root.Size > imageSize) Damaged("the mini stream is longer than the file");
  FMiniStreamSize = root.Size;
  // The root entry's start and size describe the mini stream, the container that holds the data of
  // all small streams.
  const std::uint64_t need = (root.Size + FSectorSize - 1) / FSectorSize;
  if (need > 0) {
    FMiniStream = Chain(FFat, root.Start, need, FSectorCount, "mini stream");
    if (FMiniStream.size() < need) Damaged("the mini stream is longer than its chain");
  }
  if (FMiniFatSectors > 0) {
    const std::vector<std::uint32_t> miniFat =
        Chain(FFat, FFirstMiniFat, FMiniFatSectors, FSectorCount, "mini allocation table");
    FMiniFat.reserve(miniFat.size() * (FSectorSize / 4));
    for (std::uint32_t sector : miniFat) {
      const std::uint8_t* p = Sector(sector);
      for (std::uint32_t j = 0; j < FSectorSize / 4; ++j) FMiniFat.push_back(U32(p + 4 * j));
    }
  }
}

// Walks the tree with its own stack instead of recursion, so a long run of siblings cannot exhaust
// the call stack. Right is pushed before left, giving the order entry, left subtree, right
// subtree. Entries of other types are left out, but their links are still followed.
std::vector<std::uint32_t> TCompoundFile::Children(std::uint32_t storage) const {
  // A storage's children form a tree through their left and right siblings.
  std::vector<std::uint32_t> children;
  std::vector<std::uint32_t> pending{FDir[storage].Child};
  std::vector<bool> seen(FDir.size(), false);
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    // Has to precede the range check, which would report this marker as damage.
    if (index == kNoStream) continue;
    if (index >= FDir.size()) Damaged("a directory entry points outside the directory");
    if (seen[index]) Damaged("the directory tree loops");
    seen[index] = true;
    const TDirEntry& e = FDir[index];
    if (e.Type == kStream || e.Type == kStorage) children.push_back(index);
    pending.push_back(e.Right);
    pending.push_back(e.Left);
  }
  return children;
}

void TCompoundFile::ListRoot() {
  FRootChildren = Children(0);
  for (std::uint32_t index : FRootChildren) {
    const TDirEntry& e = FDir[index];
    FEntries.push_back({e.Name, e.Type == kStream, e.Type == kStream ? e.Size : 0});
  }
}

const TCompoundFile::TDirEntry* TCompoundFile::FindEntry(WideStringView path) const {
  return FindIn(FRootChildren, path, 0);
}

// Resolves one path part per call: for "A/B" it finds the storage A, then looks for the stream B
// among its children. An exact match wins over one that ignores case, whatever their order. The
// type must match as well, so the last part never finds a storage.
const TCompoundFile::TDirEntry* TCompoundFile::FindIn(const std::vector<std::uint32_t>& children,
                                                      WideStringView path, int depth) const {
  const std::size_t slash = path.find(u'/');
  const WideStringView name = path.substr(0, slash);
  const std::uint8_t type = slash == WideStringView::npos ? kStream : kStorage;
  const TDirEntry* found = nullptr;
  for (std::uint32_t index : children)
    if (FDir[index].Type == type && FDir[index].Name == name) {
      found = &FDir[index];
      break;
    }
  if (!found)
    for (std::uint32_t index : children)
      if (FDir[index].Type == type && SameIgnoringCase(FDir[index].Name, name)) {
        found = &FDir[index];
        break;
      }
  if (!found || type == kStream) return found;
  // Storages nest only as deep as a path names them; a loop cannot lead on.
  if (depth > 32) Damaged("the storages nest too deep");
  // The entry's distance from the start of FDir is its directory index, which Children needs.
  return FindIn(Children(static_cast<std::uint32_t>(found - FDir.data())), path.substr(slash + 1),
                depth + 1);
}

bool TCompoundFile::HasStream(WideStringView name) const { return FindEntry(name) != nullptr; }

// Returns null if there is no such stream and throws if its chain is damaged. The stream shares
// ownership of the image, so it can outlive the TCompoundFile.
std::unique_ptr<TCompoundStream> TCompoundFile::OpenStream(WideStringView name) const {
  const TDirEntry* e = FindEntry(name);
  if (!e) return nullptr;
  auto stream = std::unique_ptr<TCompoundStream>(new TCompoundStream);
  stream->FImage = FImage;
  stream->FSize = e->Size;
  if (e->Size > FImage->size()) Damaged("a stream is longer than the file");
  if (e->Size < FMiniCutoff) {
    // Mini sectors live in the root's mini stream.
    stream->FUnitSize = kMiniSectorSize;
    // Rounds up to whole mini sectors: 100 bytes need 2, and an empty stream needs none.
    const std::uint64_t need = (e->Size + kMiniSectorSize - 1) / kMiniSectorSize;
    const std::vector<std::uint32_t> chain =
        Chain(FMiniFat, e->Start, need, FMiniStreamSize / kMiniSectorSize, "mini stream chain");
    if (chain.size() < need) Damaged("a stream is longer than its sector chain");
    stream->FUnits.reserve(chain.size());
    for (std::uint32_t mini : chain) {
      const std::uint64_t at = std::uint64_t{mini} * kMiniSectorSize;
      // Maps a mini sector through the mini stream's own sectors. With 512-byte sectors, mini
      // sector 10 is at byte 640, so 128 bytes into the second sector of FMiniStream. Sector sizes
      // are multiples of 64, so a mini sector never crosses a sector boundary and one offset is
      // enough.
      stream->FUnits.push_back(SectorOffset(FMiniStream[at / FSectorSize]) + at % FSectorSize);
    }
  } else {
    stream->FUnitSize = FSectorSize;
    const std::uint64_t need = (e->Size + FSectorSize - 1) / FSectorSize;
    const std::vector<std::uint32_t> chain = Chain(FFat, e->Start, need, FSectorCount, "stream");
    if (chain.size() < need) Damaged("a stream is longer than its sector chain");
    stream->FUnits.reserve(chain.size());
    for (std::uint32_t sector : chain) stream->FUnits.push_back(SectorOffset(sector));
  }
  return stream;
}

}  // namespace scandroft
