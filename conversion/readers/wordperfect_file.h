// The text of WordPerfect documents: WordPerfect 6 and later (major version
// 2) and WordPerfect 5.0 and 5.1 (major version 0), as one line in the
// output kind asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/readers/document_base.h"

namespace scandroft {

class TWordPerfectOutput;

// An entry of a WordPerfect 6 document's index area.
struct TWPDHeaderPacket {
  std::uint16_t Index = 0;  // counted from 1 in index order
  std::uint8_t Type = 0;
  std::uint32_t DataOffset = 0;
  bool Flag = false;  // bit 0 of the entry's flags
};

// A font descriptor packet (types 0x20 and 0x55), its fields as stored.
struct TWPDFontDescriptor {
  std::uint16_t PacketIndex = 0;
  std::uint16_t Values[5] = {};
  std::uint8_t Bytes[12] = {};
  std::string Name;  // the name's bytes
};

using THeaderPacketList = std::vector<TWPDHeaderPacket>;
using TWPDFontDescriptorList = std::vector<TWPDFontDescriptor>;

class TWordPerfectFile : public TMSWBaseDocument {
 public:
  // The major versions of WordPerfect 6 and later, and of 5.x.
  static constexpr std::uint8_t kMajorVersion = 2, kMajorVersion5 = 0;

  void Clear() override;
  // Raises EConvertDocument for bytes without the "WPC" signature, another
  // major version, and damaged function codes.
  void LoadFromBuffer(std::string bytes) override;
  bool IsPasswordProtected() const override { return FEncryptionKey != 0; }

  // The signature at the start of a document's bytes.
  static bool HasSignature(std::string_view bytes);

  std::uint8_t MajorVersion() const { return FMajorVersion; }
  // What a WordPerfect 6 document's index area lists; no output uses them.
  // Empty for 5.x documents.
  const THeaderPacketList& HeaderPackets() const { return FHeaderPackets; }
  const TWPDFontDescriptorList& FontDescriptors() const { return FFontDescriptors; }

 private:
  void ReadIndex(std::string_view doc, std::size_t at);
  void ReadText6(std::string_view doc, std::size_t pos, std::size_t end, TWordPerfectOutput& out);
  void ReadText5(std::string_view doc, std::size_t pos, std::size_t end, TWordPerfectOutput& out);

  std::uint8_t FMajorVersion = 0;
  std::uint16_t FEncryptionKey = 0;
  THeaderPacketList FHeaderPackets;
  TWPDFontDescriptorList FFontDescriptors;
};

}  // namespace scandroft
