/*
 * Builds test documents in memory as byte strings, working out the offsets between their parts on
 * the way. The two Word builders form a header, text and piece table and pass them through
 * BuildCompoundFile, which plans all sectors before it writes any. BuildBiffWorkbook and
 * BuildVBAProject yield only streams, which the caller wraps in a compound file, while WordPerfect
 * and Write documents are complete as returned. The Put functions append and the Set functions
 * overwrite, so a buffer must have its size before a Set call reaches into it.
 */
#include "tests/conversion/document_builders.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "foundations/unicode/encoding.h"

namespace scandroft::test {

namespace {

// Marks that stand where a sector or entry number would. kNoStream has the same value as kFreeSect
// but is used in directory entries, not in the allocation table.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE, kFreeSect = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD,
                        kDifSect = 0xFFFFFFFC, kNoStream = 0xFFFFFFFF;

// Division rounded up: 65 bytes in units of 64 give 2, and 0 bytes give 0, so an empty part takes
// no sectors. The 64-bit parameters keep the sum from wrapping at 32 bits.
std::uint32_t Ceil(std::uint64_t a, std::uint64_t b) {
  return static_cast<std::uint32_t>((a + b - 1) / b);
}

std::string Utf16Bytes(WideStringView text) {
  std::string out;
  for (char16_t c : text) PutU16(out, c);
  return out;
}

// A run of sectors from first, chained in order.
void ChainRun(std::vector<std::uint32_t>& fat, std::uint32_t first, std::uint32_t count) {
  // With first 5 and count 3 the table reads 5 to 6, 6 to 7, 7 to the end mark. A count of 0
  // writes nothing; the table must already reach past the run.
  for (std::uint32_t i = 0; i < count; ++i)
    fat[first + i] = i + 1 < count ? first + i + 1 : kEndOfChain;
}

std::string DirEntry(WideStringView name, std::uint8_t type, std::uint32_t right,
                     std::uint32_t child, std::uint32_t start, std::uint64_t size) {
  // The name field is 64 bytes with its terminating zero, so a name may have at most 31 UTF-16
  // units.
  std::string e = Utf16Bytes(name);
  e.resize(64, '\0');
  // The length is in bytes and counts the terminator: "Root Entry" has 10 characters and gives 22.
  PutU16(e, static_cast<std::uint32_t>((name.size() + 1) * 2));
  e += static_cast<char>(type);
  e += '\x01';  // black
  // The left sibling stays empty in every entry; siblings are linked through the right one alone.
  PutU32(e, kNoStream);
  PutU32(e, right);
  PutU32(e, child);
  // Class id, state bits and times stay zero, which puts the start sector at byte 116 and makes
  // the entry 128 bytes long.
  e.resize(116, '\0');
  PutU32(e, start);
  PutU32(e, static_cast<std::uint32_t>(size));
  PutU32(e, static_cast<std::uint32_t>(size >> 32));
  return e;
}

}  // namespace

// The literal is split after \x07 and \x0C because a hex escape takes in every hex digit that
// follows: the "b" of "b1" would otherwise become part of the character.
const WideString kSampleWordBody =
    u"First paragraph\rName:\tvalue\r"
    u"a1\x07"
    u"b1\x07\x07"
    u"a2\x07"
    u"b2\x07\x07"
    u"before\x0C"
    u"after\r"
    u"See \x13 HYPERLINK \"https://example.org/\" \x14our site\x15 now.\r";
// Cell ends read as tabs, row ends and the page break as line ends, and of the field only the
// result between \x14 and \x15 remains.
const char* const kSampleWordText =
    "First paragraph\r\nName:\tvalue\r\na1\tb1\r\na2\tb2\r\nbefore\r\nafter\r\nSee our site now.\r\n";

// Higher bits are dropped without a check: 0x12345 is stored as 45 23.
void PutU16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

std::string U16s(std::initializer_list<std::uint32_t> values) {
  std::string s;
  for (std::uint32_t v : values) PutU16(s, v);
  return s;
}

// Copies the double as the machine holds it, so unlike the integer helpers the byte order follows
// the host.
std::string DoubleBytes(double value) {
  std::string s(8, '\0');
  std::memcpy(s.data(), &value, 8);
  return s;
}

// Writes at and at + 1, which must both lie inside the string; nothing is grown or checked.
void SetU16(std::string& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void SetU32(std::string& out, std::size_t at, std::uint32_t value) {
  SetU16(out, at, value & 0xFFFF);
  SetU16(out, at + 2, value >> 16);
}

// The header fills the place of one whole sector, hence the 1: with 512-byte sectors, sector 0
// starts at 512 and sector 3 at 2048.
std::size_t TBuiltCompound::SectorOffset(std::uint32_t sector) const {
  return (std::size_t{sector} + 1) * SectorSize;
}

// Relies on the table's sectors lying side by side from FirstFatSector. With 128 entries per
// sector, sector 130 has its entry in the second table sector, at byte 8.
std::size_t TBuiltCompound::FatEntryOffset(std::uint32_t sector) const {
  const std::uint32_t perSector = SectorSize / 4;
  return SectorOffset(FirstFatSector + sector / perSector) + 4 * (sector % perSector);
}

// First gives every part its sectors, then writes the image in one go, since the header and tables
// need the final numbers. Paths should be unique: for a repeated one Start keeps only the last
// stream.
TBuiltCompound BuildCompoundFile(const std::vector<std::pair<WideString, std::string>>& streams,
                                 int majorVersion) {
  TBuiltCompound out;
  const std::uint32_t ss = majorVersion == 4 ? 4096 : 512;
  out.SectorSize = ss;
  // Directory entries after the root: the storages a path names ("A/B/s"),
  // each before what it holds, and the streams.
  struct TEntry {
    WideString Name;
    std::uint32_t Parent = 0;  // entry index; 0 is the root
    int Stream = -1;           // index into streams; -1 for a storage
  };
  std::vector<TEntry> entries;
  std::map<WideString, std::uint32_t> storages;  // path → entry index
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const WideString& path = streams[i].first;
    std::uint32_t parent = 0;
    std::size_t from = 0;
    // "Macros/VBA/dir" in an empty file makes "Macros" entry 1, "VBA" entry 2 under it, and then
    // the stream entry 3 under 2. A later path with the same prefix finds the storages in the map
    // and adds none.
    for (std::size_t slash = path.find(u'/'); slash != WideString::npos;
         from = slash + 1, slash = path.find(u'/', from)) {
      const WideString prefix = path.substr(0, slash);
      // The index is one more than the position in entries, because 0 stands for the root.
      auto [it, added] = storages.try_emplace(prefix, static_cast<std::uint32_t>(entries.size() + 1));
      if (added) entries.push_back({path.substr(from, slash - from), parent, -1});
      parent = it->second;
    }
    entries.push_back({path.substr(from), parent, static_cast<int>(i)});
  }
  // The mini stream first: small streams in 64-byte mini sectors.
  std::string mini;
  std::vector<std::uint32_t> miniFat;
  // Empty streams are skipped by both placing loops and so keep the end mark as their start.
  std::vector<std::uint32_t> starts(streams.size(), kEndOfChain);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string& data = streams[i].second;
    // The limit of 4096 must agree with the cutoff written into the header at 56, by which a
    // reader decides where a stream lies.
    if (data.size() >= 4096 || data.empty()) continue;
    const std::uint32_t first = static_cast<std::uint32_t>(miniFat.size());
    const std::uint32_t count = Ceil(data.size(), 64);
    for (std::uint32_t k = 0; k < count; ++k)
      miniFat.push_back(k + 1 < count ? first + k + 1 : kEndOfChain);
    starts[i] = first;
    mini += data;
    // Pads to a whole mini sector, so the next stream starts where its number says: 100 bytes take
    // two mini sectors and fill 128 bytes.
    mini.resize(std::size_t{count + first} * 64, '\0');
  }
  // Sectors: big streams, the mini stream, the mini table, the directory,
  // then the allocation table and its extension.
  std::uint32_t next = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // first, count
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (streams[i].second.size() < 4096) continue;
    starts[i] = next;
    runs.push_back({next, Ceil(streams[i].second.size(), ss)});
    next += runs.back().second;
  }
  const std::uint32_t miniStart = mini.empty() ? kEndOfChain : next;
  const std::uint32_t miniSectors = Ceil(mini.size(), ss);
  if (miniSectors) runs.push_back({next, miniSectors});
  next += miniSectors;
  const std::uint32_t miniFatStart = miniFat.empty() ? kEndOfChain : next;
  const std::uint32_t miniFatSectors = Ceil(miniFat.size() * 4, ss);
  if (miniFatSectors) runs.push_back({next, miniFatSectors});
  next += miniFatSectors;
  out.DirSector = next;
  // One entry more than the list, for the root. Four streams make 5 * 128 = 640 bytes, thus two
  // sectors of 512.
  const std::uint32_t dirSectors = Ceil((entries.size() + 1) * 128, ss);
  runs.push_back({next, dirSectors});
  next += dirSectors;
  std::uint32_t fatSectors = 1, difatSectors = 0;
  // The allocation table has entries for its own sectors too, so its size is repeated until it
  // settles. With 512-byte sectors and next at 128, one table sector makes 129 sectors in all,
  // which need two; the second round has 130, still two, and stops.
  for (;;) {
    const std::uint32_t total = next + fatSectors + difatSectors;
    const std::uint32_t needFat = Ceil(total, ss / 4);
    // The header has room for 109 table sector numbers. Beyond that each extension sector holds
    // 127 more, or 1023 in version 4, and keeps its last slot for the link to the next one.
    const std::uint32_t needDifat = needFat > 109 ? Ceil(needFat - 109, ss / 4 - 1) : 0;
    if (needFat == fatSectors && needDifat == difatSectors) break;
    fatSectors = needFat;
    difatSectors = needDifat;
  }
  out.FirstFatSector = next;
  out.FatSectors = fatSectors;
  out.DifatSectors = difatSectors;
  const std::uint32_t total = next + fatSectors + difatSectors;
  // Everything starts as free, so the entries past the last used sector need no further care.
  std::vector<std::uint32_t> fat(std::size_t{fatSectors} * (ss / 4), kFreeSect);
  for (const auto& [first, count] : runs) ChainRun(fat, first, count);
  for (std::uint32_t i = 0; i < fatSectors; ++i) fat[next + i] = kFatSect;
  for (std::uint32_t i = 0; i < difatSectors; ++i) fat[next + fatSectors + i] = kDifSect;

  std::string& image = out.Image;
  // One sector more than counted, for the header.
  image.assign(std::size_t{total + 1} * ss, '\0');
  const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  image.replace(0, 8, signature, 8);
  SetU16(image, 24, 0x3E);
  SetU16(image, 26, majorVersion);
  SetU16(image, 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 12 for 4096, 9 for 512, and below it 6 for the
  // 64-byte mini sectors.
  SetU16(image, 30, majorVersion == 4 ? 12 : 9);
  SetU16(image, 32, 6);
  // Version 3 leaves the count of directory sectors at zero.
  SetU32(image, 40, majorVersion == 4 ? dirSectors : 0);
  SetU32(image, 44, fatSectors);
  SetU32(image, 48, out.DirSector);
  SetU32(image, 56, 4096);
  SetU32(image, 60, miniFatStart);
  SetU32(image, 64, miniFatSectors);
  SetU32(image, 68, difatSectors ? next + fatSectors : kEndOfChain);
  SetU32(image, 72, difatSectors);
  for (std::uint32_t i = 0; i < 109; ++i)
    SetU32(image, 76 + 4 * i, i < fatSectors ? next + i : kFreeSect);
  const std::uint32_t perDifat = ss / 4 - 1;
  for (std::uint32_t d = 0; d < difatSectors; ++d) {
    const std::size_t at = out.SectorOffset(next + fatSectors + d);
    for (std::uint32_t k = 0; k < perDifat; ++k) {
      // Numbering goes on where the header's 109 slots end: with 127 per sector, the second
      // extension sector starts at table sector 236.
      const std::uint32_t index = 109 + d * perDifat + k;
      SetU32(image, at + 4 * k, index < fatSectors ? next + index : kFreeSect);
    }
    SetU32(image, at + 4 * perDifat,
           d + 1 < difatSectors ? next + fatSectors + d + 1 : kEndOfChain);
  }
  for (std::size_t i = 0; i < fat.size(); ++i)
    SetU32(image, out.SectorOffset(next) + 4 * i, fat[i]);

  for (std::size_t i = 0; i < streams.size(); ++i) {
    // Small streams are already in the mini stream, and their start is a mini sector number that
    // must not be used as an image position.
    if (streams[i].second.size() >= 4096)
      image.replace(out.SectorOffset(starts[i]), streams[i].second.size(), streams[i].second);
    out.Start[streams[i].first] = starts[i];
  }
  if (!mini.empty()) image.replace(out.SectorOffset(miniStart), mini.size(), mini);
  for (std::size_t i = 0; i < miniFat.size(); ++i)
    SetU32(image, out.SectorOffset(miniFatStart) + 4 * i, miniFat[i]);
  // Each storage's children: the first is its child, the rest a chain of
  // right siblings.
  std::vector<std::uint32_t> firstChild(entries.size() + 1, kNoStream);
  std::vector<std::uint32_t> right(entries.size() + 1, kNoStream);
  // Goes backwards because each entry is put in front of its parent's chain, which leaves the
  // chain in list order. For entries 1 and 2 in the root, 2 becomes the child first, then 1 takes
  // its place with 2 as right sibling.
  for (std::size_t e = entries.size(); e-- > 0;) {
    const std::uint32_t index = static_cast<std::uint32_t>(e + 1);
    right[index] = firstChild[entries[e].Parent];
    firstChild[entries[e].Parent] = index;
  }
  // The root entry's start and size are those of the mini stream, which is how a reader finds it.
  std::string dir = DirEntry(u"Root Entry", 5, kNoStream, firstChild[0], miniStart, mini.size());
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const TEntry& entry = entries[e];
    const std::uint32_t index = static_cast<std::uint32_t>(e + 1);
    if (entry.Stream < 0) {
      dir += DirEntry(entry.Name, 1, right[index], firstChild[index], 0, 0);
    } else {
      const auto i = static_cast<std::size_t>(entry.Stream);
      dir += DirEntry(entry.Name, 2, right[index], kNoStream, starts[i], streams[i].second.size());
    }
  }
  while (dir.size() % ss) dir += DirEntry(u"", 0, kNoStream, kNoStream, 0, 0);
  image.replace(out.SectorOffset(out.DirSector), dir.size(), dir);
  return out;
}

namespace {

// The text follows the header directly, so each file position of text in the Word builders starts
// from this size.
constexpr std::size_t kFibSize = 1024;

// The header common to every version: identifier, version, language,
// flags and the text range.
std::string Fib(std::uint16_t identifier, std::uint16_t version, std::uint16_t language,
                std::uint8_t flags, std::uint8_t flags2, std::uint32_t textStart,
                std::uint32_t textEnd) {
  std::string fib(kFibSize, '\0');
  SetU16(fib, 0, identifier);
  SetU16(fib, 2, version);
  SetU16(fib, 6, language);
  fib[10] = static_cast<char>(flags);
  fib[11] = static_cast<char>(flags2);
  SetU32(fib, 24, textStart);
  SetU32(fib, 28, textEnd);
  return fib;
}

// A piece table: one property modifier, then the pieces.
std::string Clx(const std::vector<std::uint32_t>& cps, const std::vector<std::uint32_t>& fcs) {
  // The explicit length is needed because the literal contains a zero byte. The modifier's own
  // length field says 2, for the two bytes after it, so a reader can step over it to the table.
  std::string clx("\x01\x02\x00\xAB\xCD", 5);
  clx += '\x02';
  // There is one position more than there are pieces: two pieces give 3 * 4 + 2 * 8 = 28 bytes.
  PutU32(clx, static_cast<std::uint32_t>(4 * cps.size() + 8 * fcs.size()));
  for (std::uint32_t cp : cps) PutU32(clx, cp);
  for (std::uint32_t fc : fcs) {
    PutU16(clx, 0);
    PutU32(clx, fc);
    PutU16(clx, 0);
  }
  return clx;
}

}  // namespace

std::string BuildWord97(const std::vector<TWordPiece>& pieces, const TWordOptions& options) {
  std::string text;
  std::vector<std::uint32_t> cps{0}, fcs;
  for (const TWordPiece& piece : pieces) {
    const std::uint32_t at = static_cast<std::uint32_t>(kFibSize + text.size());
    if (piece.Compressed) {
      text += EncodeText(piece.Text, dfWin1252);
      // Bit 30 marks 8-bit text, and the position is stored doubled: text at 1024 becomes
      // 0x40000800.
      fcs.push_back(at * 2 | 0x40000000);
    } else {
      text += Utf16Bytes(piece.Text);
      fcs.push_back(at);
    }
    // Positions count characters and not bytes, whichever way the piece is stored; a compressed
    // piece must therefore encode to one byte per character.
    cps.push_back(cps.back() + static_cast<std::uint32_t>(piece.Text.size()));
  }
  const std::uint32_t textEnd = static_cast<std::uint32_t>(kFibSize + text.size());
  // Lies after the text range. The other table stream of StaleOther points its 16 characters here,
  // so a reader that picks the wrong table returns this text.
  const std::string stale = Utf16Bytes(u"stale table text");
  // Encrypted only sets the flag bit; the text itself remains plain.
  std::string main =
      Fib(0xA5EC, options.Version, options.Language, 0x04,
          (options.Encrypted ? 0x01 : 0) | (options.TableOne ? 0x02 : 0), kFibSize, textEnd) +
      text + stale;
  const std::string clx = Clx(cps, fcs);
  // The piece table starts at offset 0 of the table stream, and its length follows at 422.
  SetU32(main, 418, 0);
  SetU32(main, 422, static_cast<std::uint32_t>(clx.size()));
  for (std::size_t i = 0; i < options.StoryLengths.size() && i < 8; ++i)
    SetU32(main, 0x4C + 4 * i, options.StoryLengths[i]);
  std::vector<std::pair<WideString, std::string>> streams{{u"WordDocument", main}};
  // The stream name depends on the same option as the flag bit in the header, so the two agree.
  streams.push_back({options.TableOne ? u"1Table" : u"0Table", clx});
  if (options.StaleOther) {
    streams.push_back({options.TableOne ? u"0Table" : u"1Table", Clx({0, 16}, {textEnd})});
  }
  streams.insert(streams.end(), options.ExtraStreams.begin(), options.ExtraStreams.end());
  return BuildCompoundFile(streams, options.MajorVersion).Image;
}

std::string BuildWord6(const std::vector<WideString>& pieces, TVXDataFormat format,
                       std::uint16_t language, bool complex, std::uint16_t version) {
  std::string text;
  std::vector<std::uint32_t> cps{0}, fcs;
  for (const WideString& piece : pieces) {
    fcs.push_back(static_cast<std::uint32_t>(kFibSize + text.size()));
    // Here the positions advance by encoded bytes, unlike in BuildWord97.
    const std::string bytes = EncodeText(piece, format);
    text += bytes;
    // Stored apart: a gap between pieces that must not be read.
    text += "GAP";
    cps.push_back(cps.back() + static_cast<std::uint32_t>(bytes.size()));
  }
  // Takes off the last "GAP", which would otherwise fall inside the text range of a document
  // without a piece table. A complex one may keep it, since its pieces do not cover it.
  if (!complex && !text.empty()) text.resize(text.size() - 3);
  const std::uint32_t textEnd = static_cast<std::uint32_t>(kFibSize + text.size());
  std::string main =
      Fib(0xA5DC, version, language, complex ? 0x04 : 0, 0, kFibSize, textEnd) + text;
  if (complex) {
    const std::string clx = Clx(cps, fcs);
    // The offset is taken before the table is appended, while the stream's size is still the place
    // where it will start.
    SetU32(main, 0x160, static_cast<std::uint32_t>(main.size()));
    SetU32(main, 0x164, static_cast<std::uint32_t>(clx.size()));
    main += clx;
  } else if (pieces.size() > 1) {
    // Without a piece table nothing could tell a reader to pass over the gaps between several
    // pieces.
    throw std::logic_error("a Word 6 document that is not complex has one run of text");
  }
  return BuildCompoundFile({{u"WordDocument", main}}).Image;
}

std::string BuildWordPerfect(const std::string& body, const TWordPerfectOptions& options) {
  // WordPerfect 5 has a 16-byte prefix, 6 and later 24 bytes (with the
  // file size) and room up to the text.
  const bool five = options.MajorVersion == 0;
  const std::uint32_t start = five ? 16 : 32;
  std::string doc("\xFFWPC", 4);
  PutU32(doc, start);  // document area
  doc += '\x01';       // WordPerfect
  doc += '\x0A';       // a document
  doc += static_cast<char>(options.MajorVersion);
  doc += '\x01';
  // The key is only stored; the body is not enciphered with it.
  PutU16(doc, options.EncryptionKey);
  PutU16(doc, 0);  // no index area
  if (!five) {
    PutU32(doc, 0);
    // By default the size covers prefix and body, 32 + 7 = 39 for "Perfect". A test can claim
    // another size without changing the body.
    PutU32(doc, options.ClaimedSize >= 0 ? static_cast<std::uint32_t>(options.ClaimedSize)
                                         : static_cast<std::uint32_t>(start + body.size()));
  }
  // Fills up to the document area named in the prefix, from 24 to 32 bytes; the WordPerfect 5
  // prefix already has its 16.
  doc.resize(start, '\0');
  return doc + body;
}

std::string BuildWrite(const std::vector<TWriteParagraph>& paragraphs,
                       const std::vector<TWriteCharRun>& runs, const std::vector<TWriteFont>& fonts) {
  // The file is a series of 128-byte pages: header, text, character runs, paragraph runs, then
  // fonts. Seven bytes of text end at 135, which puts the character page at 2, the paragraph page
  // at 3 and the end, without fonts, at page 4.
  constexpr std::size_t kPage = 128, kRunsPerPage = 5;
  std::string text;
  for (const TWriteParagraph& p : paragraphs) text += p.Text;
  const std::uint32_t textEnd = static_cast<std::uint32_t>(kPage + text.size());
  const std::uint32_t charPage = Ceil(textEnd, kPage);
  const std::uint32_t paraPage = charPage + 1;
  const std::uint32_t paraPages = std::max<std::uint32_t>(1, Ceil(paragraphs.size(), kRunsPerPage));
  const std::uint32_t fontPage = paraPage + paraPages;
  const std::uint32_t pages = fontPage + (fonts.empty() ? 0 : 1);
  std::string doc(kPage, '\0');
  SetU16(doc, 0, 0xBE31);
  SetU16(doc, 4, 0xAB00);
  SetU32(doc, 14, textEnd);
  SetU16(doc, 18, paraPage);
  // Tables that start on the same page as the one after them are empty.
  for (std::size_t at = 20; at <= 26; at += 2) SetU16(doc, at, fontPage);  // no such tables
  SetU16(doc, 28, fontPage);  // the font table, or the page count when none
  SetU16(doc, 96, pages);
  doc += text;
  doc.resize(std::size_t{charPage} * kPage, '\0');
  // The character runs, their properties from the page's end down.
  std::string chars(kPage, '\0');
  SetU32(chars, 0, kPage);
  std::uint32_t limit = kPage;
  std::size_t propertyAt = 123;
  const std::vector<TWriteCharRun> all =
      runs.empty() ? std::vector<TWriteCharRun>{{text.size(), ""}} : runs;
  for (std::size_t r = 0; r < all.size(); ++r) {
    // A run is stored by the file position where it ends, counted from 128: a first run of 3
    // characters gives 131.
    limit += static_cast<std::uint32_t>(all[r].Length);
    SetU32(chars, 4 + 6 * r, limit);
    std::uint16_t property = 0xFFFF;
    if (!all[r].Property.empty()) {
      // Properties grow down from byte 123 while the run entries grow up from byte 4. A property
      // of 3 bytes lands at 120 and is recorded as 116, since offsets count from byte 4; 0xFFFF
      // means there is none.
      propertyAt -= all[r].Property.size();
      chars.replace(propertyAt, all[r].Property.size(), all[r].Property);
      property = static_cast<std::uint16_t>(propertyAt - 4);
    }
    SetU16(chars, 8 + 6 * r, property);
  }
  chars[127] = static_cast<char>(all.size());
  doc += chars;
  // Carried across the pages, so each one starts at the position where the one before it ended.
  std::uint32_t position = kPage;
  for (std::uint32_t page = 0; page < paraPages; ++page) {
    std::string p(kPage, '\0');
    SetU32(p, 0, position);
    // Made anew for each page because the offsets hold only within it. Paragraphs with equal flags
    // share one property.
    std::map<std::uint8_t, std::uint16_t> slots;  // flags to property offset
    std::size_t count = 0;
    for (std::size_t i = page * kRunsPerPage; i < paragraphs.size() && count < kRunsPerPage; ++i) {
      position += static_cast<std::uint32_t>(paragraphs[i].Text.size());
      SetU32(p, 4 + 6 * count, position);
      std::uint16_t property = 0xFFFF;
      if (const std::uint8_t flags = paragraphs[i].Flags) {
        if (!slots.count(flags)) {
          const std::uint16_t slot = static_cast<std::uint16_t>(36 + 20 * slots.size());
          // The length byte counts 17 bytes and the flags are the last of them: the first property
          // has its length at byte 40 and its flags at 57.
          p[4 + slot] = 17;
          p[4 + slot + 17] = static_cast<char>(flags);
          slots[flags] = slot;
        }
        property = slots[flags];
      }
      SetU16(p, 8 + 6 * count, property);
      ++count;
    }
    p[127] = static_cast<char>(count);
    doc += p;
  }
  if (!fonts.empty()) {
    std::string table;
    PutU16(table, static_cast<std::uint32_t>(fonts.size()));
    for (const TWriteFont& font : fonts) {
      // The length covers the family byte, the name and its zero: "Arial" gives 7.
      PutU16(table, static_cast<std::uint32_t>(font.Name.size() + 2));
      table += static_cast<char>(font.Family);
      table += font.Name;
      table += '\0';
    }
    // The font table has a single page, so the fonts given must fit into 128 bytes.
    table.resize(kPage, '\0');
    doc += table;
  }
  return doc;
}

std::string BiffRecord(std::uint16_t type, const std::string& data) {
  std::string record;
  PutU16(record, type);
  // The length has 16 bits and longer data is not split into further records, so the caller must
  // keep it below 64 KB.
  PutU16(record, static_cast<std::uint32_t>(data.size()));
  return record + data;
}

std::string BuildBiffWorkbook(const std::string& globals, const std::vector<TBiffSheet>& sheets,
                              std::uint16_t version) {
  auto bof = [version](std::uint16_t kind) {
    std::string data;
    PutU16(data, version);
    PutU16(data, kind);
    data.resize(version >= 0x0600 ? 16 : 8, '\0');
    return BiffRecord(0x0809, data);
  };
  const std::string eof = BiffRecord(0x000A, "");
  std::string stream = bof(0x0005) + globals;
  std::vector<std::size_t> offsetAt;
  for (const TBiffSheet& sheet : sheets) {
    // Four bytes held free for the sheet's position, which is known only once all the globals are
    // written.
    std::string data(4, '\0');
    data += '\0';
    data += static_cast<char>(sheet.Kind == 0x0020 ? 2 : 0);
    data += static_cast<char>(sheet.Name.size());
    if (version >= 0x0600) data += '\0';  // 8-bit name
    data += sheet.Name;
    // Skips the record's type and length, 4 bytes, to reach the free position field.
    offsetAt.push_back(stream.size() + 4);
    stream += BiffRecord(0x0085, data);
  }
  stream += eof;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Must come before the sheet is appended: the stream's size is then exactly the position of
    // the sheet's BOF.
    SetU32(stream, offsetAt[i], static_cast<std::uint32_t>(stream.size()));
    stream += bof(sheets[i].Kind) + sheets[i].Records + eof;
  }
  return stream;
}

std::string StoredVBA(const std::string& data) {
  std::string out("\x01", 1);
  // Empty data gives no chunk, only the signature byte.
  for (std::size_t at = 0; at < data.size(); at += 4096) {
    const std::string chunk = data.substr(at, 4096);
    // The low 12 bits hold the chunk's size, header included, less 3; the clear top bit says the
    // bytes are stored as they are. 100 bytes give 0x3063, a full chunk of 4096 gives 0x3FFF.
    PutU16(out, 0x3000 | static_cast<std::uint32_t>(chunk.size() + 2 - 3));
    out += chunk;
  }
  return out;
}

namespace {

std::string DirRecord(std::uint16_t id, const std::string& data) {
  std::string out;
  PutU16(out, id);
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  return out + data;
}

}  // namespace

std::vector<std::pair<WideString, std::string>> BuildVBAProject(const std::vector<TVBATestModule>& modules,
                                                                const WideString& storage) {
  std::string version;
  // This record has 6 bytes after its size field although it claims 4, which is why it is put
  // together by hand and not with DirRecord.
  PutU32(version, 4);  // the size the record claims
  PutU32(version, 0x5F);
  PutU16(version, 0x10);
  std::string dir = DirRecord(0x0001, U16s({1, 0})) + DirRecord(0x0003, U16s({1252}));
  dir += std::string("\x09\x00", 2) + version;
  dir += DirRecord(0x0016, "stdole") + DirRecord(0x003E, Utf16Bytes(u"stdole"));
  dir += DirRecord(0x000D, std::string("\x00\x00\x00\x00", 4) +
                               "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE") +
         std::string(6, '\0');
  dir += DirRecord(0x000F, U16s({static_cast<std::uint32_t>(modules.size())}));
  std::vector<std::pair<WideString, std::string>> streams;
  for (const TVBATestModule& module : modules) {
    const std::string cache(37, 'c');
    // The stream name differs from the module name, "SModule1" for "Module1", so a reader must
    // take it from the directory's stream name record.
    const WideString streamName = u"S" + Utf8ToWide(module.Name);
    dir += DirRecord(0x0019, module.Name) + DirRecord(0x0047, Utf16Bytes(Utf8ToWide(module.Name)));
    dir += DirRecord(0x001A, WideToUtf8(streamName)) + DirRecord(0x0032, Utf16Bytes(streamName));
    std::string offset;
    // Tells where the source starts in the module's stream: after the 37 filler bytes, which are
    // not part of the compressed container.
    PutU32(offset, static_cast<std::uint32_t>(cache.size()));
    dir += DirRecord(0x0031, offset) + DirRecord(0x0021, "") + DirRecord(0x002B, "");
    streams.push_back({storage + u"/VBA/" + streamName, cache + StoredVBA(module.Source)});
  }
  dir += DirRecord(0x0010, "");
  // Stored after the loop, when the records of all modules are in; the directory is itself a
  // compressed container.
  streams.push_back({storage + u"/VBA/dir", StoredVBA(dir)});
  streams.push_back({storage + u"/PROJECT", "ID=\"{1}\"\r\n"});
  return streams;
}

}  // namespace scandroft::test
