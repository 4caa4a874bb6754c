/*
 * Holds three tables with one entry per UTF-16 code unit and answers category and case questions
 * by indexing them. LoadUnicodeTables finds each blob by name and hands it to a loader that
 * expands signed run lengths into the table. The public names are const references to the private
 * arrays, so other code sees the loaded data but cannot write it. Until loading has run the arrays
 * hold zeros, so each unit reads as ucLu and maps to U+0000.
 */
#include "foundations/unicode/unicode_tables.h"

#include <algorithm>
#include <stdexcept>

#include "foundations/unicode/resources.h"

namespace scandroft {

namespace {

std::uint8_t gCategories[kUnicodeTableSize];
WideChar gUpper[kUnicodeTableSize];
WideChar gLower[kUnicodeTableSize];

// Little-endian reads from a blob, never past its end.
class BlobReader {
 public:
  explicit BlobReader(std::span<const std::uint8_t> blob) : FBlob(blob) {}
  std::size_t Remaining() const { return FBlob.size() - FPos; }
  // Neither read tests the bounds itself; the loaders ask Remaining() before each one.
  std::uint8_t Byte() { return FBlob[FPos++]; }
  std::uint16_t Word() {
    std::uint16_t w = static_cast<std::uint16_t>(FBlob[FPos] | (FBlob[FPos + 1] << 8));
    FPos += 2;
    return w;
  }

 private:
  std::span<const std::uint8_t> FBlob;
  std::size_t FPos = 0;
};

std::span<const std::uint8_t> Resource(const char* name) {
  std::span<const std::uint8_t> blob = FindUnicodeResource(name);
  if (blob.empty()) throw std::logic_error(std::string("missing resource ") + name);
  return blob;
}

}  // namespace

const std::uint8_t (&UnicodeCategories)[kUnicodeTableSize] = gCategories;
const WideChar (&UnicodeUpperTable)[kUnicodeTableSize] = gUpper;
const WideChar (&UnicodeLowerTable)[kUnicodeTableSize] = gLower;

bool IsBreakableSpace(WideChar c) {
  // These four would pass the category test below, U+2011 as Pd and the spaces as Zs, so they are
  // ruled out first.
  switch (c) {
    case 0x00A0:
    case 0x2007:
    case 0x2011:
    case 0x202F:
      return false;
    default:
      break;
  }
  switch (UnicodeCategories[c]) {
    case ucPd:
    case ucZs:
    case ucZl:
    case ucZp:
    case ucCc:
      return true;
    default:
      return false;
  }
}

WideString WideUpperCase(WideStringView s) {
  WideString result(s.size(), u'\0');
  for (std::size_t i = 0; i < s.size(); ++i) result[i] = UnicodeUpperTable[s[i]];
  return result;
}

WideString WideLowerCase(WideStringView s) {
  WideString result(s.size(), u'\0');
  for (std::size_t i = 0; i < s.size(); ++i) result[i] = UnicodeLowerTable[s[i]];
  return result;
}

void LoadUnicodeCategories(std::span<const std::uint8_t> blob,
                           std::span<std::uint8_t, kUnicodeTableSize> table) {
  std::fill(table.begin(), table.end(), ucCn);
  BlobReader in(blob);
  std::size_t cp = 0;
  while (in.Remaining() >= 2) {
    // The sign picks the kind of run: bytes 03 00 16 set three entries to 0x16 (ucZs), while FE FF
    // 09 08 is -2 and stores 9 and 8 one by one.
    auto count = static_cast<std::int16_t>(in.Word());
    if (count > 0) {
      if (in.Remaining() < 1) break;
      std::uint8_t category = in.Byte();
      std::size_t n = std::min<std::size_t>(count, kUnicodeTableSize - cp);
      std::fill_n(table.begin() + cp, n, category);
      cp += n;
    } else if (count < 0) {
      for (int i = 0; i < -count && in.Remaining() >= 1; ++i) {
        std::uint8_t category = in.Byte();
        if (cp < kUnicodeTableSize) table[cp++] = category;
      }
    }
  }
}

void LoadUnicodeCaseTable(std::span<const std::uint8_t> blob,
                          std::span<WideChar, kUnicodeTableSize> table) {
  for (std::size_t c = 0; c < kUnicodeTableSize; ++c) table[c] = static_cast<WideChar>(c);
  BlobReader in(blob);
  std::size_t cp = 0;
  while (in.Remaining() >= 2) {
    auto count = static_cast<std::int16_t>(in.Word());
    if (count > 0) {
      for (int i = 0; i < count && in.Remaining() >= 2; ++i) {
        WideChar mapped = in.Word();
        if (cp < kUnicodeTableSize) table[cp++] = mapped;
      }
    } else if (count < 0) {
      // A negative count skips entries and leaves the identity mapping written above. With 9F FF
      // (-97) and then 01 00 41 00, entry 97 is set, so 'a' maps to 'A'.
      cp = std::min<std::size_t>(cp + static_cast<std::size_t>(-count), kUnicodeTableSize);
    }
  }
}

void LoadUnicodeTables() {
  LoadUnicodeCategories(Resource("VXUnicodeProps"), gCategories);
  LoadUnicodeCaseTable(Resource("VXUnicodeUpper"), gUpper);
  LoadUnicodeCaseTable(Resource("VXUnicodeLower"), gLower);
}

}  // namespace scandroft
