#include "conversion/readers/wordperfect_file.h"

#include <algorithm>

#include "conversion/convert_errors.h"
#include "conversion/readers/wordperfect_charsets.h"
#include "conversion/readers/wordperfect_output.h"
#include "foundations/unicode/code_pages.h"

namespace scandroft {

namespace {

constexpr std::size_t kPrefixSize = 24, kPrefixSize5 = 16;
constexpr std::size_t kIndexEntrySize = 14;
constexpr char16_t kReplacement[] = u"\uFFFD";

// Characters 1 to 31 of WordPerfect 6 (19 and 23 are both ñ).
constexpr char16_t kLowCharacters[32] = {
    0,      u'Å', u'æ', u'Æ', u'ä', u'Ä', u'à', u'À', u'â', u'ã', u'Ã', u'ç', u'Ç', u'ë', u'è', u'È',
    u'é',   u'ê', u'ì', u'ñ', u'Ñ', u'ø', u'Ø', u'ñ', u'Õ', u'ö', u'Ö', u'ü', u'Ü', u'ú', u'ù', u'ß'};

std::uint16_t U16(std::string_view s, std::size_t at) {
  return at + 1 < s.size() ? static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                                        static_cast<std::uint8_t>(s[at + 1]) << 8)
                           : 0;
}

std::uint32_t U32(std::string_view s, std::size_t at) {
  return U16(s, at) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

// A byte past the end reads as 0, as a stream that yields nothing more.
std::uint8_t At(std::string_view s, std::size_t at) {
  return at < s.size() ? static_cast<std::uint8_t>(s[at]) : 0;
}

bool TabSubcode(std::uint8_t subcode) {
  switch (subcode >> 3) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 16:
    case 18:
    case 26: return true;
    default: return false;
  }
}

// An extended character: its set's character, U+FFFD where it has none.
WideStringView ExtendedCharacter(std::uint8_t set, std::uint8_t number) {
  static const char16_t kAscii[128] = {
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
      u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
      u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
      u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
      u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
      u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', 0};
  if (set == 0) {
    if (number < 128 && kAscii[number]) return WideStringView(&kAscii[number], 1);
  } else if (const char16_t* text = WordPerfectCharacter(set, number)) {
    return text;
  }
  return kReplacement;
}

[[noreturn]] void BadExtendedCharacter(std::size_t at) {
  throw EConvertDocument(
      "The WordPerfect document is damaged: the extended character at offset %d does not end "
      "with its closing code.",
      {static_cast<long long>(at)});
}

// Where the data of a WordPerfect 6 group begins: after its flags byte and
// the list of packet ids that the flags announce.
std::size_t GroupData(std::string_view doc, std::size_t pos) {
  std::size_t data = pos + 5;
  if (At(doc, pos + 4) & 0x80) data += 1 + 2 * std::size_t{At(doc, data)};
  return data;
}

// WordPerfect units (1,200 an inch) as twips (1,440 an inch), for a
// margin of at most 22 inches; -1 for anything else.
int Twips(std::uint32_t units) { return units <= 22 * 1200 ? static_cast<int>(units * 6 / 5) : -1; }

TWPAlignment Alignment(std::uint8_t mode) {
  switch (mode) {
    case 1:
    case 4: return waFull;
    case 2: return waCenter;
    case 3: return waRight;
    default: return waLeft;
  }
}

// The layout a WordPerfect 6 group sets for RTF and HTML: margins (column
// group, subcodes 0 and 1), justification (paragraph group, subcode 5) and
// font size (character group, subcode 0x1B, in WordPerfect units).
void GroupLayout6(std::string_view doc, std::size_t pos, std::size_t length,
                  TWordPerfectOutput& out) {
  const std::uint8_t code = At(doc, pos), subcode = At(doc, pos + 1);
  const std::size_t data = GroupData(doc, pos);
  if (data + 1 > pos + length) return;
  const std::uint16_t value = data + 2 <= pos + length ? U16(doc, data) : 0;
  if (code == 0xD2 && subcode <= 1 && value > 0) {
    const int twips = Twips(value);
    if (twips >= 0) out.Margins(subcode == 0 ? twips : -1, subcode == 1 ? twips : -1);
  } else if (code == 0xD3 && subcode == 5) {
    out.Align(Alignment(At(doc, data)));
  } else if (code == 0xD4 && subcode == 0x1B && value > 0 && value <= 200 * 1200 / 72) {
    out.FontSize(value * 144 / 1200);
  }
}

}  // namespace

bool TWordPerfectFile::HasSignature(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("\xFFWPC", 4);
}

void TWordPerfectFile::Clear() {
  TMSWBaseDocument::Clear();
  FMajorVersion = 0;
  FEncryptionKey = 0;
  FHeaderPackets.clear();
  FFontDescriptors.clear();
}

void TWordPerfectFile::LoadFromBuffer(std::string bytes) {
  Clear();
  const std::string_view doc(bytes);
  if (!HasSignature(doc) || doc.size() < kPrefixSize5)
    throw EConvertDocument("The file is not a WordPerfect document.");
  FMajorVersion = At(doc, 10);
  if (FMajorVersion != kMajorVersion && FMajorVersion != kMajorVersion5)
    throw EConvertDocument(
        "WordPerfect documents of major version %d cannot be read; only those of WordPerfect 5 "
        "and later can.",
        {static_cast<int>(FMajorVersion)});
  const bool six = FMajorVersion == kMajorVersion;
  if (six && doc.size() < kPrefixSize) throw EConvertDocument("The file is not a WordPerfect document.");
  FEncryptionKey = U16(doc, 12);
  if (FEncryptionKey != 0) return;
  if (six && U16(doc, 14) != 0) ReadIndex(doc, U16(doc, 14));

  TWordPerfectOutput out(TextFormating);
  const TDocumentOutput kind(TextFormating);
  WideString text = kind.Header(TOutputProperties{});
  const std::size_t start = U32(doc, 4);
  if (six) {
    // A size claimed beyond the real end: the text ends at the real one.
    ReadText6(doc, start, std::min<std::size_t>(U32(doc, 20), doc.size()), out);
  } else {
    ReadText5(doc, start, doc.size(), out);
  }
  text += out.Finish();
  text += kind.Footer();
  FLines.Add(std::move(text));
}

void TWordPerfectFile::ReadIndex(std::string_view doc, std::size_t at) {
  const std::size_t count = U16(doc, at + 2);
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t entry = at + kIndexEntrySize * i;
    if (entry + kIndexEntrySize > doc.size()) break;  // a cut-off index lists what it holds
    TWPDHeaderPacket packet;
    packet.Index = static_cast<std::uint16_t>(i);
    packet.Type = At(doc, entry + 1);
    packet.DataOffset = U32(doc, entry + 10);
    packet.Flag = At(doc, entry) & 1;
    FHeaderPackets.push_back(packet);
    if (packet.Type != 0x20 && packet.Type != 0x55) continue;
    std::size_t pos = packet.DataOffset;
    if (pos + 24 > doc.size()) continue;
    TWPDFontDescriptor font;
    font.PacketIndex = packet.Index;
    for (std::uint16_t& value : font.Values) {
      value = U16(doc, pos);
      pos += 2;
    }
    for (std::uint8_t& byte : font.Bytes) byte = At(doc, pos++);
    const std::size_t nameLength = U16(doc, pos);
    pos += 2;
    font.Name = std::string(doc.substr(std::min(pos, doc.size()), nameLength));
    FFontDescriptors.push_back(std::move(font));
  }
}

void TWordPerfectFile::ReadText6(std::string_view doc, std::size_t pos, std::size_t end,
                                 TWordPerfectOutput& out) {
  const bool layout = TextFormating != tfText;
  bool skipping = false;  // inside undone text
  while (pos < end) {
    const std::uint8_t b = At(doc, pos);
    if (!skipping && b >= 33 && b <= 126) {
      const char16_t c = b;
      out.Put(WideStringView(&c, 1));
      ++pos;
      continue;
    }
    if (!skipping && b >= 1 && b <= 31) {
      out.Put(WideStringView(&kLowCharacters[b], 1));
      ++pos;
      continue;
    }
    if (b >= 0xD0 && b <= 0xEF) {
      // A group: code, subcode, 16-bit length of the whole group, data.
      const std::uint8_t subcode = At(doc, pos + 1);
      const std::size_t length = U16(doc, pos + 2);
      if (length < 4)
        throw EConvertDocument(
            "The WordPerfect document is damaged: a function group of length %d.",
            {static_cast<int>(length)});
      switch (b) {
        case 0xD0:
          if (skipping) break;
          if (subcode == 7) {
            out.Put(u" ");
          } else if ((subcode >= 1 && subcode <= 3) || (subcode >= 20 && subcode <= 22)) {
            out.LineBreak();
          } else if ((subcode >= 4 && subcode <= 6) || (subcode >= 23 && subcode <= 25)) {
            out.HardReturn();
          } else if (subcode == 9 || subcode == 28) {
            out.PageBreak();
          }
          break;
        case 0xD3:
          if (layout && !skipping) GroupLayout6(doc, pos, length, out);
          out.HardReturn();
          break;
        case 0xDB:
        case 0xDC: out.HardReturn(); break;
        case 0xDF:
          if (At(doc, pos + 5) == 0) throw EConvertDocument("Incorrect value for numPIDs");
          break;
        case 0xE0:
          if (!skipping && TabSubcode(subcode)) out.Tab();
          break;
        default:
          if (layout && !skipping) GroupLayout6(doc, pos, length, out);
          break;
      }
      pos += length;
      continue;
    }
    switch (b) {
      case 0xF0: {  // extended character: number, set, closing code
        if (pos + 3 >= end) {
          pos = end;
          break;
        }
        if (At(doc, pos + 3) != 0xF0) BadExtendedCharacter(pos);
        if (!skipping) out.Put(ExtendedCharacter(At(doc, pos + 2), At(doc, pos + 1)));
        pos += 4;
        break;
      }
      case 0xF1:  // undo: subcode 0 starts undone text, 1 ends it
        if (At(doc, pos + 1) == 0) skipping = true;
        if (At(doc, pos + 1) == 1) skipping = false;
        pos += 5;
        break;
      case 0xF2:
      case 0xF3:  // attribute on and off
        if (!skipping) out.Attribute(At(doc, pos + 1), b == 0xF2);
        pos += 3;
        break;
      case 0x87:
      case 0xCC:  // hard return
        out.HardReturn();
        ++pos;
        break;
      default:
        if (!skipping) {
          if (b == 0x80) {
            out.Put(u" ");
          } else if (b == 0x81) {
            out.Put(u"\u00A0");  // hard space
          } else if (b == 0x84) {
            out.Put(u"-");
          } else if (b == 0xCF) {
            out.SoftReturn();
          } else if (b != 0x88) {
            // The byte itself, as Windows-1252 reads it (0x00, 0x20 and
            // the single-byte codes the reader does not interpret).
            const char16_t c = CodePageToUnicode(dfWin1252)[b];
            out.Put(WideStringView(&c, 1));
          }
        }
        ++pos;
    }
  }
}

void TWordPerfectFile::ReadText5(std::string_view doc, std::size_t pos, std::size_t end,
                                 TWordPerfectOutput& out) {
  // The lengths of the fixed-length codes 0xC0 to 0xCF.
  static constexpr std::uint8_t kFixed[16] = {4, 9, 11, 3, 3, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11};
  const bool layout = TextFormating != tfText;
  while (pos < end) {
    const std::uint8_t b = At(doc, pos);
    if (b >= 0x20 && b <= 0x7E) {
      const char16_t c = b;
      out.Put(WideStringView(&c, 1));
      ++pos;
      continue;
    }
    if (b >= 0xD0 && b <= 0xFE) {
      // A group: code, subcode, 16-bit length of what follows the length
      // word, data, then the length, subcode and code again.
      const std::size_t length = U16(doc, pos + 2);
      if (layout && b == 0xD0 && At(doc, pos + 1) == 1 && length >= 8) {
        // Left and right margin set: old left, old right, new left, new right.
        out.Margins(Twips(U16(doc, pos + 8)), Twips(U16(doc, pos + 10)));
      } else if (layout && b == 0xD0 && At(doc, pos + 1) == 6 && length >= 2) {
        out.Align(Alignment(At(doc, pos + 5)));  // old and new justification
      }
      pos += 4 + length;
      continue;
    }
    if (b >= 0xC0 && b <= 0xCF) {
      if (pos + kFixed[b - 0xC0] > end) break;  // cut off by the end
      if (b == 0xC0) {  // extended character: number, set, closing code
        if (At(doc, pos + 3) != 0xC0) BadExtendedCharacter(pos);
        out.Put(ExtendedCharacter(At(doc, pos + 2), At(doc, pos + 1)));
      } else if (b == 0xC1 || b == 0xC2) {  // tab, centre, flush right; indent
        out.Tab();
      } else if (b == 0xC3 || b == 0xC4) {
        out.Attribute(At(doc, pos + 1), b == 0xC3);
      }
      pos += kFixed[b - 0xC0];
      continue;
    }
    switch (b) {
      case 0x09: out.Tab(); break;
      case 0x0A:  // hard return
      case 0x8C:  // hard return at a soft page break
        out.HardReturn();
        break;
      case 0x0B:  // soft return at a soft page break
      case 0x0D: out.SoftReturn(); break;
      case 0x0C: out.PageBreak(); break;
      case 0xA0: out.Put(u"\u00A0"); break;  // hard space
      case 0xA9:
      case 0xAA:
      case 0xAB: out.Put(u"-"); break;  // hard hyphens
      default: break;  // soft hyphens and the codes of the layout
    }
    ++pos;
  }
}

}  // namespace scandroft
