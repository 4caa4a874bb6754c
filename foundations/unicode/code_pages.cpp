#include "foundations/unicode/code_pages.h"

#include <array>
#include <stdexcept>
#include <vector>

#include "foundations/unicode/code_page_tables.h"
#include "foundations/unicode/conversion_flag.h"

namespace scandroft {

namespace {

using detail::kCodePageSourceCount;
using detail::kCodePageSources;
using detail::TCodePageSource;

constexpr std::uint16_t kNoByte = 0xFFFF;

// Code unit to byte as 256 pages of 256 entries; the pages a code page never
// reaches share page 0, which holds only kNoByte.
struct TReverseTable {
  std::uint8_t PageIndex[256] = {};
  std::vector<std::array<std::uint16_t, 256>> Pages;

  void Clear() {
    Pages.assign(1, {});
    Pages[0].fill(kNoByte);
    for (auto& p : PageIndex) p = 0;
  }
  std::uint16_t Get(WideChar c) const { return Pages[PageIndex[c >> 8]][c & 0xFF]; }
  void AddIfAbsent(WideChar c, std::uint8_t b) {
    std::uint8_t& page = PageIndex[c >> 8];
    if (page == 0) {
      page = static_cast<std::uint8_t>(Pages.size());
      Pages.push_back(Pages[0]);
    }
    std::uint16_t& entry = Pages[page][c & 0xFF];
    if (entry == kNoByte) entry = b;
  }
};

TReverseTable gReverse[kCodePageSourceCount];

// Index into kCodePageSources: the generator writes the formats in value
// order, 8 to 17, 19 to 53 and 55.
constexpr int SlotOf(int format) {
  if (!IsCodePageFormat(format)) return -1;
  if (format < dfISO8859_1) return format - dfWin1250;
  if (format < 54) return format - dfWin1250 - 1;
  return format - dfWin1250 - 2;
}
static_assert(SlotOf(dfEBCDIC1026) == kCodePageSourceCount - 1);

int Slot(TVXDataFormat format) { return SlotOf(format); }

std::uint8_t Encode(int slot, WideChar c) {
  std::uint16_t b = gReverse[slot].Get(c);
  if (b != kNoByte) return static_cast<std::uint8_t>(b);
  // Read first: threads that keep meeting such characters do not keep
  // writing the shared flag.
  if (!ConversionLostCharacters.load(std::memory_order_relaxed))
    ConversionLostCharacters.store(true, std::memory_order_relaxed);
  return 0x3F;
}

}  // namespace

void BuildCodePageEncoders() {
  for (int slot = 0; slot < kCodePageSourceCount; ++slot) {
    const TCodePageSource& source = kCodePageSources[slot];
    if (SlotOf(source.Format) != slot) throw std::logic_error("code page tables out of order");
    TReverseTable& reverse = gReverse[slot];
    reverse.Clear();
    // The first byte wins: EBCDIC 875 has seven bytes for U+001A and
    // encodes it to the lowest, 0x3F.
    for (int b = 0; b < 256; ++b) {
      if (source.Encodable[b / 32] & (1u << (b % 32)))
        reverse.AddIfAbsent(source.Decode[b], static_cast<std::uint8_t>(b));
    }
    // DOS 864 puts the Arabic percent sign on 0x25; "%" still stays "%".
    if (source.Format <= dfKOI8U) {
      for (int c = 0; c < 0x80; ++c)
        reverse.AddIfAbsent(static_cast<WideChar>(c), static_cast<std::uint8_t>(c));
    }
  }
}

const WideChar* CodePageToUnicode(TVXDataFormat format) {
  int slot = Slot(format);
  return slot < 0 ? nullptr : kCodePageSources[slot].Decode;
}

bool TryEncodeCodePage(TVXDataFormat format, WideChar c, std::uint8_t& byte) {
  int slot = Slot(format);
  if (slot < 0) return false;
  std::uint16_t b = gReverse[slot].Get(c);
  if (b == kNoByte) return false;
  byte = static_cast<std::uint8_t>(b);
  return true;
}

// Every format with an encoder, for the definitions and the lookup below.
#define SCANDROFT_CODE_PAGES(X) \
  X(Win1250) \
  X(Win1251) \
  X(Win1252) \
  X(Win1253) \
  X(Win1254) \
  X(Win1255) \
  X(Win1256) \
  X(Win1257) \
  X(Win1258) \
  X(Win874) \
  X(ISO8859_2) \
  X(ISO8859_3) \
  X(ISO8859_4) \
  X(ISO8859_5) \
  X(ISO8859_6) \
  X(ISO8859_7) \
  X(ISO8859_8) \
  X(ISO8859_9) \
  X(ISO8859_10) \
  X(ISO8859_11) \
  X(ISO8859_13) \
  X(ISO8859_14) \
  X(ISO8859_15) \
  X(ISO8859_16) \
  X(DOS437) \
  X(DOS737) \
  X(DOS775) \
  X(DOS850) \
  X(DOS852) \
  X(DOS855) \
  X(DOS857) \
  X(DOS860) \
  X(DOS861) \
  X(DOS862) \
  X(DOS863) \
  X(DOS864) \
  X(DOS865) \
  X(DOS866) \
  X(DOS869) \
  X(KOI8R) \
  X(KOI8U) \
  X(EBCDIC037) \
  X(EBCDIC424) \
  X(EBCDIC500) \
  X(EBCDIC875) \
  X(EBCDIC1026)

#define SCANDROFT_ENCODER(Name) \
  std::uint8_t Encode##Name(WideChar c) { return Encode(SlotOf(df##Name), c); }
SCANDROFT_CODE_PAGES(SCANDROFT_ENCODER)
#undef SCANDROFT_ENCODER

TCodePageEncoder CodePageEncoder(TVXDataFormat format) {
  switch (format) {
#define SCANDROFT_ENCODER_CASE(Name) \
  case df##Name:                     \
    return Encode##Name;
    SCANDROFT_CODE_PAGES(SCANDROFT_ENCODER_CASE)
#undef SCANDROFT_ENCODER_CASE
    default:
      return nullptr;
  }
}

WideChar Default8BitToWideChar(std::uint8_t b) {
  TVXDataFormat format = Default8BitDataFormat;
  if (format == dfISO8859_1) return b;
  const WideChar* table = CodePageToUnicode(format);
  if (table == nullptr) table = CodePageToUnicode(dfWin1252);
  return table[b];
}

}  // namespace scandroft
