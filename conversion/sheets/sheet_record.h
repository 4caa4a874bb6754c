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

// Walks the records of a stream: type, 16-bit length, data. Stops at a
// record cut short by the end of the stream.
template <typename TVisit>
void ForEachSheetRecord(std::string_view stream, TVisit&& visit) {
  std::size_t pos = 0;
  while (stream.size() - pos >= 4) {
    TSheetRecord record;
    record.Type = static_cast<std::uint16_t>(static_cast<std::uint8_t>(stream[pos]) |
                                             static_cast<std::uint8_t>(stream[pos + 1]) << 8);
    const std::size_t length = static_cast<std::uint8_t>(stream[pos + 2]) |
                               static_cast<std::uint8_t>(stream[pos + 3]) << 8;
    if (length > stream.size() - pos - 4) break;
    record.Offset = pos;
    record.Data = stream.substr(pos + 4, length);
    pos += 4 + length;
    visit(record);
  }
}

}  // namespace scandroft
