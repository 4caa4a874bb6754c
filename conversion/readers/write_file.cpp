#include "conversion/readers/write_file.h"

#include <algorithm>
#include <vector>

#include "conversion/convert_errors.h"
#include "foundations/unicode/code_pages.h"

namespace scandroft {

namespace {

constexpr std::size_t kTextStart = 128;
constexpr std::size_t kMaxRuns = (TWRIFile::kPageSize - 1 - 4) / 6;

std::uint16_t U16(std::string_view s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    static_cast<std::uint8_t>(s[at + 1]) << 8);
}
std::uint32_t U32(std::string_view s, std::size_t at) {
  return U16(s, at) | static_cast<std::uint32_t>(U16(s, at + 2)) << 16;
}

enum TParagraphKind { pkText, pkRunningHead, pkPicture };

// Byte 16 of a paragraph property says whether it is a running head or a
// picture; a property too short to hold it is ordinary text.
TParagraphKind KindOf(std::string_view page, std::uint16_t property) {
  if (property == 0xFFFF) return pkText;
  const std::size_t at = 4 + std::size_t{property};
  if (at >= page.size()) return pkText;
  const std::uint8_t length = static_cast<std::uint8_t>(page[at]);
  if (length < 17 || at + 17 >= page.size()) return pkText;
  const std::uint8_t flags = static_cast<std::uint8_t>(page[at + 17]);
  if (flags & 16) return pkPicture;
  if (flags & 6) return pkRunningHead;
  return pkText;
}

// The character property of a run: byte 1 bold, italic and the font's low
// bits, byte 2 the size, byte 3 underline, byte 4 the font's high bits,
// byte 5 the position (signed: above the line when positive).
TWriteCharFormat CharFormat(std::string_view page, std::uint16_t property) {
  TWriteCharFormat format;
  if (property == 0xFFFF) return format;
  const std::size_t at = 4 + std::size_t{property};
  if (at >= page.size()) return format;
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(page[at]), page.size() - at - 1);
  auto byte = [&](std::size_t i) -> int {
    return i < length ? static_cast<std::uint8_t>(page[at + 1 + i]) : -1;
  };
  if (byte(1) >= 0) {
    format.Bold = byte(1) & 1;
    format.Italic = byte(1) & 2;
    format.Font = static_cast<std::uint16_t>(byte(1) >> 2);
  }
  if (byte(2) > 0) format.HalfPoints = static_cast<std::uint16_t>(byte(2));
  if (byte(3) >= 0) format.Underline = byte(3) & 1;
  if (byte(4) >= 0) format.Font = static_cast<std::uint16_t>(format.Font + (byte(4) & 3) * 64);
  if (byte(5) > 0) format.Position = byte(5) < 128 ? 1 : 2;
  return format;
}

}  // namespace

void TWRIFile::Clear() {
  TMSWBaseDocument::Clear();
  FHeader.clear();
  FFonts.clear();
}

void TWRIFile::ReadFonts(std::string_view doc) {
  // The font table's page; none when it is the page count (nothing follows
  // the last table) or lies outside the file.
  const std::size_t page = U16(doc, 28), pages = U16(doc, 96);
  if (page >= pages || (page + 1) * kPageSize > doc.size() || page * kPageSize < U32(doc, 14))
    return;
  std::size_t pos = page * kPageSize;
  const std::size_t count = U16(doc, pos);
  pos += 2;
  while (FFonts.size() < count && pos + 2 <= doc.size()) {
    const std::size_t length = U16(doc, pos);
    if (length == 0) break;
    if (length == 0xFFFF) {  // the entries go on at the next page
      pos = (pos / kPageSize + 1) * kPageSize;
      continue;
    }
    if (pos + 2 + length > doc.size()) break;
    TWRIFont font;
    font.Family = static_cast<std::uint8_t>(doc[pos + 2]);
    font.Name = std::string(doc.substr(pos + 3, length - 1));
    font.Name.resize(std::min(font.Name.size(), font.Name.find('\0')));
    FFonts.push_back(std::move(font));
    pos += 2 + length;
  }
}

std::vector<TWriteRun> TWRIFile::ReadCharRuns(std::string_view doc) const {
  const std::size_t textEnd = U32(doc, 14), paragraphPage = U16(doc, 18);
  std::vector<TWriteRun> runs;
  std::size_t expected = kTextStart;
  for (std::size_t page = (textEnd + kPageSize - 1) / kPageSize;
       page < paragraphPage && (page + 1) * kPageSize <= doc.size() && expected < textEnd; ++page) {
    const std::string_view p = doc.substr(page * kPageSize, kPageSize);
    if (U32(p, 0) != expected) throw EConvertDocument("fcFirst wrong");
    const std::size_t count = std::min<std::size_t>(static_cast<std::uint8_t>(p[127]), kMaxRuns);
    for (std::size_t r = 0; r < count && expected < textEnd; ++r) {
      const std::size_t limit = std::max<std::size_t>(U32(p, 4 + 6 * r), expected);
      TWriteRun run;
      run.From = expected - kTextStart;
      run.To = std::min(limit, textEnd) - kTextStart;
      run.Format = CharFormat(p, U16(p, 8 + 6 * r));
      runs.push_back(run);
      expected = limit;
    }
  }
  return runs;
}

bool TWRIFile::HasHeader(std::string_view head, std::uint64_t fileSize) {
  if (head.size() < kTextStart || fileSize < kTextStart) return false;
  // Write 3 without and with OLE objects; the tool word of Write.
  const std::uint16_t ident = U16(head, 0);
  if ((ident != 0xBE31 && ident != 0xBE32) || U16(head, 2) != 0 || U16(head, 4) != 0xAB00)
    return false;
  const std::uint64_t textEnd = U32(head, 14);
  const std::uint64_t paragraphPage = U16(head, 18), pages = U16(head, 96);
  // The paragraph table follows the text and both lie inside the file.
  return textEnd >= kTextStart && textEnd <= fileSize &&
         paragraphPage * kPageSize >= textEnd && (paragraphPage + 1) * kPageSize <= fileSize &&
         pages > paragraphPage && (pages - 1) * kPageSize < fileSize;
}

void TWRIFile::LoadFromBuffer(std::string bytes) {
  Clear();
  const std::string_view doc(bytes);
  if (!HasHeader(doc, doc.size())) throw EConvertDocument("The file is not a Write document.");
  const std::size_t textEnd = U32(doc, 14);
  const std::size_t paragraphPage = U16(doc, 18);
  // Text past the end of the file is not there.
  const std::string_view text =
      textEnd > kTextStart ? doc.substr(kTextStart, std::min(textEnd, doc.size()) - kTextStart)
                           : std::string_view();

  // Walk the paragraph table: pictures are left out, and page breaks of
  // ordinary paragraphs become line feeds. The walk ends at the text's end
  // or where the pages run out.
  FHeader = std::string(doc.substr(0, 94));
  ReadFonts(doc);
  std::vector<TParagraphKind> kinds(text.size(), pkText);
  std::vector<bool> ordinary(text.size(), false);
  std::vector<TWriteRange> paragraphs;  // all but pictures
  std::size_t expected = kTextStart;
  bool done = textEnd <= kTextStart;
  for (std::size_t page = paragraphPage; !done && (page + 1) * kPageSize <= doc.size(); ++page) {
    const std::string_view p = doc.substr(page * kPageSize, kPageSize);
    if (U32(p, 0) != expected) throw EConvertDocument("fcFirst wrong");
    const std::size_t runs = std::min<std::size_t>(static_cast<std::uint8_t>(p[127]), kMaxRuns);
    for (std::size_t r = 0; r < runs && !done; ++r) {
      const std::size_t limit = U32(p, 4 + 6 * r);
      const TParagraphKind kind = KindOf(p, U16(p, 8 + 6 * r));
      const std::size_t from = std::max(expected, kTextStart) - kTextStart;
      const std::size_t to = std::min(std::max(limit, kTextStart) - kTextStart, text.size());
      for (std::size_t i = from; i < to; ++i) {
        kinds[i] = kind;
        // A paragraph's last character, its line end, stays as it is.
        ordinary[i] = kind != pkPicture && i + 1 < to;
      }
      if (kind != pkPicture && from < to) paragraphs.push_back({from, to});
      expected = limit;
      if (limit >= textEnd) done = true;
    }
  }

  if (TextFormating != tfText) {
    const TDocumentOutput kind(TextFormating);
    FLines.Add(kind.Header(TOutputProperties{}) +
               WriteFormattedText(TextFormating, text, paragraphs, ReadCharRuns(doc), FFonts) +
               kind.Footer());
    return;
  }
  const WideChar* win1252 = CodePageToUnicode(dfWin1252);
  WideString out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kinds[i] == pkPicture) continue;
    const std::uint8_t b = static_cast<std::uint8_t>(text[i]);
    out += b == 12 && kinds[i] == pkText && ordinary[i] ? u'\n' : win1252[b];
  }
  FLines.Add(std::move(out));
}

}  // namespace scandroft
