// One record of a spreadsheet file (type, length, data), with reads of its
// fields that check them against the record's length.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "conversion/convert_errors.h"

namespace scandroft {

// A record too short for the fields its type promises. A reader may pass
// over such a record (one cell lost) rather than lose the whole file.
class ESheetRecordShort : public EConvertDocument {
 public:
  ESheetRecordShort(std::uint16_t type, std::size_t offset)
      : EConvertDocument(Describe(type, offset)), Type(type), Offset(offset) {}
  std::uint16_t Type;
  std::size_t Offset;

 private:
  static std::string Describe(std::uint16_t type, std::size_t offset) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "The spreadsheet is damaged: a record (type 0x%04X at offset %zu) is too short "
                  "for its fields.",
                  static_cast<unsigned>(type), offset);
    return text;
  }
};

struct TSheetRecord {
  std::uint16_t Type = 0;
  std::size_t Offset = 0;  // of its header in the stream
  std::string_view Data;

  // Raises ESheetRecordShort when the record ends before end.
  void Need(std::size_t end) const {
    if (end > Data.size()) throw ESheetRecordShort(Type, Offset);
  }
  std::uint8_t U8(std::size_t at) const {
    Need(at + 1);
    return static_cast<std::uint8_t>(Data[at]);
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at + 2);
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(Data[at]) |
                                      static_cast<std::uint8_t>(Data[at + 1]) << 8);
  }
  std::uint32_t U32(std::size_t at) const { return U16(at) | std::uint32_t{U16(at + 2)} << 16; }
  double F64(std::size_t at) const {
    Need(at + 8);
    double value;
    std::memcpy(&value, Data.data() + at, 8);
    return value;
  }
  // Bytes from at to the record's end less drop bytes (none when shorter).
  std::string_view Tail(std::size_t at, std::size_t drop) const {
    return at + drop <= Data.size() ? Data.substr(at, Data.size() - at - drop) : std::string_view();
  }
};

// A stream that cannot be read to its end: a record whose length runs
// past the end of the stream (its own length, or one before it, is wrong),
// or a header cut short. Names the record and how many cells were read
// before it; the workbook keeps those cells.
class ESheetStreamCut : public EConvertDocument {
 public:
  ESheetStreamCut(std::uint16_t type, std::size_t offset, std::size_t length, std::int64_t cells)
      : EConvertDocument(Describe(type, offset, length, cells)), Type(type), Offset(offset) {}
  std::uint16_t Type;
  std::size_t Offset;

 private:
  static std::string Describe(std::uint16_t type, std::size_t offset, std::size_t length,
                              std::int64_t cells) {
    char text[240];
    std::snprintf(text, sizeof text,
                  "The spreadsheet is damaged: a record (type 0x%04X at offset %zu, %zu bytes long) "
                  "runs past the end of its stream, so the rest cannot be read. %lld %s read "
                  "before it.",
                  static_cast<unsigned>(type), offset, length, static_cast<long long>(cells),
                  cells == 1 ? "cell was" : "cells were");
    return text;
  }
};

// Whether the bytes from at on are padding (zeros) rather than a record.
inline bool IsPadding(std::string_view stream, std::size_t at) {
  for (std::size_t i = at; i < stream.size(); ++i)
    if (stream[i] != '\0') return false;
  return true;
}

// Reads the record whose header is at pos (type, 16-bit length, data).
// False at the stream's end or where only padding is left; a record cut
// short by the end raises ESheetStreamCut, naming cellsRead.
inline bool ReadSheetRecord(std::string_view stream, std::size_t pos, TSheetRecord& record,
                            std::int64_t cellsRead) {
  if (pos >= stream.size()) return false;
  if (stream.size() - pos < 4) {
    if (IsPadding(stream, pos)) return false;
    throw ESheetStreamCut(static_cast<std::uint8_t>(stream[pos]), pos, 0, cellsRead);
  }
  record.Type = static_cast<std::uint16_t>(static_cast<std::uint8_t>(stream[pos]) |
                                           static_cast<std::uint8_t>(stream[pos + 1]) << 8);
  const std::size_t length = static_cast<std::uint8_t>(stream[pos + 2]) |
                             static_cast<std::uint8_t>(stream[pos + 3]) << 8;
  if (length > stream.size() - pos - 4) throw ESheetStreamCut(record.Type, pos, length, cellsRead);
  record.Offset = pos;
  record.Data = stream.substr(pos + 4, length);
  return true;
}

// Walks the records of a stream to its end; cells() tells how many cells
// were read when a record is cut short.
template <typename TCells, typename TVisit>
void ForEachSheetRecord(std::string_view stream, TCells&& cells, TVisit&& visit) {
  TSheetRecord record;
  for (std::size_t pos = 0; ReadSheetRecord(stream, pos, record, cells());
       pos += 4 + record.Data.size())
    visit(record);
}

}  // namespace scandroft
