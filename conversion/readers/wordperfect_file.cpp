#include "conversion/readers/wordperfect_file.h"

#include <algorithm>

#include "conversion/convert_errors.h"
#include "foundations/unicode/code_pages.h"

namespace scandroft {

namespace {

constexpr std::size_t kPrefixSize = 24;

// Characters 1 to 31 (19 and 23 are both ñ), as Windows-1252 bytes.
constexpr std::uint8_t kLowCharacters[32] = {
    0,    0xC5, 0xE6, 0xC6, 0xE4, 0xC4, 0xE0, 0xC0, 0xE2, 0xE3, 0xC3, 0xE7, 0xC7, 0xEB, 0xE8, 0xC8,
    0xE9, 0xEA, 0xEC, 0xF1, 0xD1, 0xF8, 0xD8, 0xF1, 0xD5, 0xF6, 0xD6, 0xFC, 0xDC, 0xFA, 0xF9, 0xDF};

std::uint32_t U32(std::string_view s, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(s[at + i]);
  return value;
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

// The text of a 0xD0 group (line, paragraph and page ends) by subcode.
const char16_t* EndOfLineText(std::uint8_t subcode) {
  switch (subcode) {
    case 1:
    case 2:
    case 3:
    case 20:
    case 21:
    case 22:
    case 4:
    case 5:
    case 6:
    case 23:
    case 24:
    case 25:
    case 9:
    case 28: return u"\r\n";
    case 7: return u" ";
    default: return u"";
  }
}

// The few extended characters the plain text keeps.
char16_t ExtendedCharacter(std::uint8_t set, std::uint8_t number) {
  if (set == 4 && number == 28) return u'\'';
  if (set == 4 && (number == 31 || number == 32)) return u'"';
  if (set == 1 && number == 52) return u'\u00CF';
  if (set == 1 && number == 53) return u'\u00EF';
  return 0;
}

}  // namespace

bool TWordPerfectFile::HasSignature(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(0, 4) == std::string_view("\xFFWPC", 4);
}

void TWordPerfectFile::Clear() {
  TMSWBaseDocument::Clear();
  FEncryptionKey = 0;
}

void TWordPerfectFile::LoadFromBuffer(std::string bytes) {
  Clear();
  if (!HasSignature(bytes) || bytes.size() < kPrefixSize)
    throw EConvertDocument("The file is not a WordPerfect document.");
  const std::string_view doc(bytes);
  const std::uint8_t major = At(doc, 10);
  if (major != kMajorVersion)
    throw EConvertDocument(
        "WordPerfect documents of major version %d cannot be read; only those of WordPerfect 6 "
        "and later can.",
        {static_cast<int>(major)});
  FEncryptionKey = static_cast<std::uint16_t>(At(doc, 12) | At(doc, 13) << 8);
  if (FEncryptionKey != 0) return;
  // A size claimed beyond the real end: the text ends at the real one.
  const std::size_t end = std::min<std::size_t>(U32(doc, 20), doc.size());
  const WideChar* win1252 = CodePageToUnicode(dfWin1252);

  WideString out;
  bool skipping = false;  // inside undone text
  std::size_t pos = U32(doc, 4);
  while (pos < end) {
    const std::uint8_t b = At(doc, pos);
    if (!skipping && b >= 33 && b <= 126) {
      out += static_cast<char16_t>(b);
      ++pos;
      continue;
    }
    if (!skipping && b >= 1 && b <= 31) {
      out += win1252[kLowCharacters[b]];
      ++pos;
      continue;
    }
    if (b >= 0xD0 && b <= 0xEF) {
      // A group: code, subcode, 16-bit length of the whole group, data.
      const std::uint8_t subcode = At(doc, pos + 1);
      const std::size_t length = At(doc, pos + 2) | At(doc, pos + 3) << 8;
      if (length < 4)
        throw EConvertDocument(
            "The WordPerfect document is damaged: a function group of length %d.",
            {static_cast<int>(length)});
      switch (b) {
        case 0xD0:
          if (!skipping) out += EndOfLineText(subcode);
          break;
        case 0xD3:
        case 0xDB:
        case 0xDC: out += u"\r\n"; break;
        case 0xDF:
          if (At(doc, pos + 5) == 0) throw EConvertDocument("Incorrect value for numPIDs");
          break;
        case 0xE0:
          if (!skipping && TabSubcode(subcode)) out += u'\t';
          break;
        default: break;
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
        if (At(doc, pos + 3) != 0xF0)
          throw EConvertDocument("Incorrect character instead WP_TOP_EXTENDED_CHARACTER");
        if (char16_t c = ExtendedCharacter(At(doc, pos + 2), At(doc, pos + 1)); c && !skipping)
          out += c;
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
        pos += 3;
        break;
      case 0x87:
      case 0xCC:  // hard return
        out += u"\r\n";
        ++pos;
        break;
      default:
        if (!skipping) {
          if (b == 0x80)
            out += u' ';
          else if (b == 0x84)
            out += u'-';
          else if (b == 0xCF)
            out += u"\r\n";
          else if (b != 0x88)
            out += win1252[b];
        }
        ++pos;
    }
  }
  FLines.Add(std::move(out));
}

}  // namespace scandroft
