/*
 * Decodes the packed resources of the four double-byte code pages into tables for both directions.
 * The two accessors map a format to its static page object, whose tables are filled under a
 * once_flag at the first request and then handed out by reference. LoadDBCSTables does the parsing
 * and checks sizes as it goes, so a damaged resource leaves fewer characters mapped instead of
 * raising an error.
 */
#include "foundations/unicode/dbcs_tables.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

#include "foundations/unicode/resources.h"

namespace scandroft {

namespace {

// The once_flag can be neither copied nor moved, so the pages are static objects that are passed
// by reference.
struct TDBCSCodePage {
  const char* Resource;
  bool HasSingleByteTable;
  std::once_flag Loaded;
  TDBCSToUnicode ToUnicode;
  TUnicodeToDBCS ToDBCS;
};

// Loaded on first use: a program that meets no such text never touches the
// half megabyte each page takes.
TDBCSCodePage gWin932{"VXUnicodeWin932", true, {}, {}, {}};
TDBCSCodePage gWin936{"VXUnicodeWin936", false, {}, {}, {}};
TDBCSCodePage gWin949{"VXUnicodeWin949", false, {}, {}, {}};
TDBCSCodePage gWin950{"VXUnicodeWin950", false, {}, {}, {}};

// Threads arriving during the load wait for it. If the load throws, the flag stays unset and the
// next call tries again.
TDBCSCodePage& LoadedCodePage(TDBCSCodePage& page) {
  std::call_once(page.Loaded, [&page] {
    std::span<const std::uint8_t> blob = FindUnicodeResource(page.Resource);
    if (blob.empty()) throw std::logic_error(std::string("missing resource ") + page.Resource);
    LoadDBCSTables(blob, page.HasSingleByteTable, page.ToUnicode, page.ToDBCS);
  });
  return page;
}

TDBCSCodePage& CodePage(TVXDataFormat format) {
  switch (format) {
    case dfWin932: return LoadedCodePage(gWin932);
    case dfWin936: return LoadedCodePage(gWin936);
    case dfWin949: return LoadedCodePage(gWin949);
    case dfWin950: return LoadedCodePage(gWin950);
    default:
      throw std::invalid_argument("not a double-byte data format: " +
                                  std::to_string(static_cast<int>(format)));
  }
}

}  // namespace

const TDBCSToUnicode& DBCSToUnicode(TVXDataFormat format) { return CodePage(format).ToUnicode; }
const TUnicodeToDBCS& UnicodeToDBCS(TVXDataFormat format) { return CodePage(format).ToDBCS; }

// The blob holds an optional table of 256 words, 256 row numbers by lead byte, then for each lead
// byte its first and last trail byte and the words between them. Words are little endian and 0
// means no character.
void LoadDBCSTables(std::span<const std::uint8_t> blob, bool hasSingleByteTable,
                    TDBCSToUnicode& toUnicode, TUnicodeToDBCS& toDBCS) {
  std::size_t pos = 0;
  // pos never passes the end, so the subtraction cannot wrap. byte and word do not check, so has
  // must be asked first.
  auto has = [&](std::size_t n) { return blob.size() - pos >= n; };
  auto byte = [&] { return blob[pos++]; };
  auto word = [&] {
    auto w = static_cast<WideChar>(blob[pos] | (blob[pos + 1] << 8));
    pos += 2;
    return w;
  };

  std::fill(std::begin(toDBCS), std::end(toDBCS), kNoDBCSCode);
  for (int b = 0; b < 256; ++b) toUnicode.SingleByteTable[b] = static_cast<WideChar>(b);
  std::fill(std::begin(toUnicode.LeadTable), std::end(toUnicode.LeadTable), kNotALeadByte);
  toUnicode.RowCount = 0;

  if (hasSingleByteTable) {
    if (!has(512)) pos = blob.size();  // damaged: nothing more to read
    for (int b = 0; b < 256 && pos < blob.size(); ++b) {
      WideChar c = word();
      // Only real characters are registered: a byte without one decodes to
      // itself, but encoding its value must not give a lead byte.
      if (c == 0) continue;
      toUnicode.SingleByteTable[b] = c;
      if (toDBCS[c] == kNoDBCSCode) toDBCS[c] = static_cast<std::uint16_t>(b);
    }
    // The loop skips zero entries, so U+0000 has to be registered here.
    toDBCS[0x0000] = 0;
  } else {
    for (int c = 0; c < 0x80; ++c) toDBCS[c] = static_cast<std::uint16_t>(c);
  }
  // Set before the rows are read, so a double-byte code for the euro sign still decodes but does
  // not replace 0x80 for encoding.
  toDBCS[0x20AC] = 0x80;

  if (!has(256)) return;
  std::uint8_t leads[256];
  for (int b = 0; b < 256; ++b) leads[b] = byte();
  // Rows are numbered in increasing byte order; anything else is damage.
  int rows = 0;
  for (int lead = 0; lead < 256; ++lead) {
    if (leads[lead] == kNotALeadByte) continue;
    // Also keeps the row number within Rows. The whole list is checked before any row is written.
    if (leads[lead] != rows || rows == kMaxDBCSRows) return;
    ++rows;
  }

  for (int lead = 0; lead < 256; ++lead) {
    if (leads[lead] == kNotALeadByte) continue;
    if (!has(2)) return;
    int first = byte();
    int last = byte();
    // Trail bytes start at 0x40 because a row's slot is t - 0x40. A range of 0x40 to 0xFC needs
    // 189 words, or 378 bytes.
    if (first < 0x40 || last < first || !has(2 * static_cast<std::size_t>(last - first + 1))) return;
    WideChar* row = toUnicode.Rows[leads[lead]];
    for (int t = 0x40; t <= 0xFF; ++t) row[t - 0x40] = static_cast<WideChar>(t);
    for (int t = first; t <= last; ++t) {
      WideChar c = word();
      if (c == 0) continue;
      row[t - 0x40] = c;
      // Lead 0x82 with trail 0xA0 gives 0x82A0. For a duplicate character a single byte wins, then
      // the lowest code.
      if (toDBCS[c] == kNoDBCSCode) toDBCS[c] = static_cast<std::uint16_t>(lead * 256 + t);
    }
    // The row is usable only once it is complete.
    toUnicode.LeadTable[lead] = leads[lead];
    toUnicode.RowCount = leads[lead] + 1;
  }
}

}  // namespace scandroft
