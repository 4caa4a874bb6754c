/*
 * Extracts the source text of a document's macros in two passes. The first decompresses the "dir"
 * stream and walks its records to collect each module's name, stream and offset; the second opens
 * those streams, decompresses them from the offset and decodes them with the project's code page.
 * A missing "dir" stream gives an empty list, but damage found on the way raises an exception, so
 * no partial list is returned.
 */
#include "conversion/readers/vba_project.h"

#include <memory>

#include "conversion/cfb/compound_file.h"
#include "conversion/convert_errors.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {

namespace {

constexpr std::size_t kChunkSize = 4096;
// Sources larger than this are not a macro module but a damaged stream.
constexpr std::size_t kMaxSource = std::size_t{64} << 20;

[[noreturn]] void Damaged(const char* why) {
  throw EConvertDocument("The macros of the document are damaged: %s.", {why});
}

// Reads little-endian and checks no bounds: the caller must already know that the bytes from at
// onwards exist. The same holds for U32.
std::uint16_t U16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    static_cast<std::uint8_t>(s[at + 1]) << 8);
}
std::uint32_t U32(std::string_view s, std::size_t at) {
  return U16(s, at) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

// Each flag byte governs up to eight items, lowest bit first: a clear bit means one literal byte,
// a set bit a two-byte copy token. Output is appended to out, and start marks where this chunk
// begins there, because offsets may not reach into earlier chunks.
void DecompressChunk(std::string_view chunk, std::string& out) {
  const std::size_t start = out.size();
  std::size_t pos = 0;
  while (pos < chunk.size()) {
    const auto flags = static_cast<std::uint8_t>(chunk[pos++]);
    for (int bit = 0; bit < 8 && pos < chunk.size(); ++bit) {
      if (!(flags & (1 << bit))) {
        out += chunk[pos++];
        continue;
      }
      if (chunk.size() - pos < 2) Damaged("a copy token is cut short");
      const std::uint16_t token = U16(chunk, pos);
      pos += 2;
      // The more of the chunk is done, the more bits the offset takes.
      const std::size_t done = out.size() - start;
      int bits = 4;
      while ((std::size_t{1} << bits) < done) ++bits;
      // With 20 bytes done, bits is 5 and the mask 0x07FF, so token 0x1802 means length 2 + 3 = 5
      // and offset 3 + 1 = 4.
      const std::uint16_t lengthMask = static_cast<std::uint16_t>(0xFFFF >> bits);
      const std::size_t length = (token & lengthMask) + 3u;
      const std::size_t offset = (static_cast<std::size_t>(token) >> (16 - bits)) + 1;
      if (offset > done) Damaged("a copy token reaches before its chunk");
      // Must go byte by byte, since the length may exceed the offset and the copy then reads what
      // it has just written: offset 1 and length 5 after "a" add "aaaaa".
      for (std::size_t i = 0; i < length; ++i) out += out[out.size() - offset];
      if (out.size() - start > kChunkSize) Damaged("a chunk grows past its size");
    }
  }
}

// The records of the "dir" stream: an id, a size and that many bytes.
struct TDirRecord {
  std::uint16_t Id = 0;
  std::string_view Data;
};

std::vector<TDirRecord> DirRecords(std::string_view dir) {
  std::vector<TDirRecord> records;
  std::size_t pos = 0;
  // Fewer than six bytes left cannot hold a record's id and size and are ignored. The size check
  // below keeps pos within dir, so the subtraction cannot wrap.
  while (dir.size() - pos >= 6) {
    const std::uint16_t id = U16(dir, pos);
    std::uint32_t size = U32(dir, pos + 2);
    // The project version says 4 but holds 6 bytes.
    if (id == 0x0009) size = 6;
    pos += 6;
    if (size > dir.size() - pos) Damaged("a record of its directory is cut short");
    records.push_back({id, dir.substr(pos, size)});
    pos += size;
  }
  return records;
}

// A missing stream gives the same empty string as an empty one. The size is tested before reading,
// so an oversized stream is never loaded.
std::string ReadStream(const TCompoundFile& file, const WideString& path) {
  std::unique_ptr<TCompoundStream> stream = file.OpenStream(path);
  if (!stream) return {};
  if (stream->Size() > kMaxSource) Damaged("a stream is too large");
  return stream->ReadAll();
}

}  // namespace

std::string DecompressVBA(std::string_view compressed) {
  if (compressed.empty() || compressed[0] != 1) Damaged("a stream lacks its signature");
  std::string out;
  std::size_t pos = 1;
  while (compressed.size() - pos >= 2) {
    const std::uint16_t header = U16(compressed, pos);
    // The low 12 bits hold the chunk's size less 3: header 0xB012 means 0x12 + 3 = 21 bytes, of
    // which 19 are data, and its top bit marks them as compressed.
    const std::size_t size = (header & 0x0FFF) + 3u;  // with the header
    if ((header & 0x7000) != 0x3000) Damaged("a chunk has a wrong signature");
    // A last chunk that is cut short is used as far as it goes. At least two bytes are available
    // here, so the subtraction below cannot wrap.
    const std::size_t available = std::min(size, compressed.size() - pos);
    const std::string_view data = compressed.substr(pos + 2, available - 2);
    if (header & 0x8000) {
      DecompressChunk(data, out);
    } else {
      out.append(data.substr(0, kChunkSize));
    }
    pos += available;
    // Tested after each chunk, so a small stream cannot expand without limit.
    if (out.size() > kMaxSource) Damaged("a stream is too large");
  }
  return out;
}

std::vector<TVBAModule> ReadVBAModules(const TCompoundFile& file, WideStringView storage) {
  const WideString vba = WideString(storage) + u"/VBA/";
  const std::string dir = ReadStream(file, vba + u"dir");
  if (dir.empty()) return {};
  // Holds until the code page record arrives. Names are decoded as they are met, so that record
  // takes effect only for the modules after it.
  TVXDataFormat format = dfWin1252;
  struct TModule {
    WideString Name, Stream;
    std::uint32_t Offset = 0;
  };
  std::vector<TModule> modules;
  TModule current;
  bool inModule = false;
  // The records point into the decompressed directory, which must outlive them.
  const std::string records = DecompressVBA(dir);
  for (const TDirRecord& record : DirRecords(records)) {
    const std::string_view data = record.Data;
    switch (record.Id) {
      case 0x0003:  // the project's code page
        if (data.size() >= 2) format = DataFormatFromCodePage(U16(data, 0));
        break;
      // Later records fill in current, and the UTF-16 forms replace the code page ones when they
      // follow them. Only the end record stores the module; one without it is left out.
      case 0x0019:  // a module begins with its name
        current = TModule{DecodeText(data, format), {}, 0};
        inModule = true;
        break;
      case 0x0047:  // its name in UTF-16
        if (inModule) current.Name = DecodeText(data, dfUTF16LE);
        break;
      case 0x001A:  // its stream's name
        if (inModule) current.Stream = DecodeText(data, format);
        break;
      case 0x0032:  // the same in UTF-16
        if (inModule) current.Stream = DecodeText(data, dfUTF16LE);
        break;
      case 0x0031:  // where its compressed source begins
        if (inModule && data.size() >= 4) current.Offset = U32(data, 0);
        break;
      case 0x002B:  // the module's end
        if (inModule) modules.push_back(std::move(current));
        inModule = false;
        break;
      default: break;  // references, descriptions, flags
    }
  }
  std::vector<TVBAModule> result;
  for (const TModule& module : modules) {
    const std::string stream = ReadStream(file, vba + module.Stream);
    // A missing stream has size 0 and so is skipped here at any offset, before DecompressVBA could
    // raise for empty data.
    if (module.Offset >= stream.size()) continue;  // no source
    WideString source = DecodeText(DecompressVBA(std::string_view(stream).substr(module.Offset)), format);
    if (!source.empty()) result.push_back({module.Name, std::move(source)});
  }
  return result;
}

}  // namespace scandroft
