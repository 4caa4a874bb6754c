// Plain ASCII texts searched as bytes without case, where the data's format
// also has characters outside ASCII whose lower case is a character of the
// texts: U+212A KELVIN SIGN folds to k and U+0130 to i, in UTF-8 as in the
// byte of a code page that holds them (0xDD of win1254). The byte search
// folds only a-z, so their stored forms are searched for with the texts'
// bytes, and the few places a match holding one can take are compared
// character by character, as the search of the decoded text compares them.
#include <algorithm>
#include <bitset>

#include "engine/matching/scandroft_matcher.h"
#include "foundations/editdata/binary_data.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace {

TBytes Utf8Of(std::uint32_t c) {
  if (c < 0x800) return {std::uint8_t(0xC0 | (c >> 6)), std::uint8_t(0x80 | (c & 0x3F))};
  return {std::uint8_t(0xE0 | (c >> 12)), std::uint8_t(0x80 | ((c >> 6) & 0x3F)), std::uint8_t(0x80 | (c & 0x3F))};
}

// The characters from U+0080 on whose lower case lies below it.
const std::vector<std::uint32_t>& FoldingIntoAscii() {
  static const std::vector<std::uint32_t> chars = [] {
    std::vector<std::uint32_t> v;
    for (std::uint32_t c = 0x80; c < 0x10000; ++c)
      if (UnicodeLowerTable[c] < 0x80) v.push_back(c);
    return v;
  }();
  return chars;
}

}  // namespace

const std::vector<TBytes>& TScandroftMatcher::OtherForms(const TVXEditorData& data) {
  if (!FOtherForms) FOtherForms = std::make_unique<TOtherForms>();
  TOtherForms& o = *FOtherForms;
  if (o.Known && o.Format == data.Format) return o.Forms;
  o = TOtherForms();
  o.Known = true;
  o.Format = data.Format;
  if (CaseSensitive) return o.Forms;
  std::bitset<128> chars;  // of the texts, in lower case
  for (const WideString& t : SearchTexts)
    for (WideChar c : t)
      if (c < 0x80) chars.set(c);
  auto wanted = [&](std::uint32_t c) {
    const WideChar lower = UnicodeLowerTable[c];
    return c >= 0x80 && lower < 0x80 && chars.test(lower);
  };
  const TVXCharDecoder& dec = CharDecoderOf(data.Format);
  if (dec.Kind == TVXDecodeKind::UTF8) {
    for (std::uint32_t c : FoldingIntoAscii())
      if (wanted(c)) o.Forms.push_back(Utf8Of(c));
  } else if (dec.Kind == TVXDecodeKind::Latin1 || dec.Kind == TVXDecodeKind::Table8) {
    for (std::uint32_t b = 0x80; b < 0x100; ++b)
      if (wanted(dec.Kind == TVXDecodeKind::Latin1 ? b : dec.Table[b])) o.Forms.push_back({std::uint8_t(b)});
  }
  return o.Forms;
}

std::int64_t TScandroftMatcher::FindBesideOtherForms(TVXEditorDataBinary& data, std::int32_t first, std::int32_t last,
                                                     std::int64_t end) {
  TOtherForms& o = *FOtherForms;
  // The items' bytes and the forms, searched for together: whichever ends
  // first. No form lies within a match of ASCII bytes, so one that ends
  // first is the match; a form that does is looked at closer.
  const std::size_t set = first == last ? std::size_t(first) : SearchTexts.size();
  if (o.Sets.size() <= set) o.Sets.resize(set + 1);
  std::vector<TBytes>& patterns = o.Sets[set];
  if (patterns.empty()) {
    patterns.assign(FSearchByteArrays.begin() + first, FSearchByteArrays.begin() + last + 1);
    patterns.insert(patterns.end(), o.Forms.begin(), o.Forms.end());
  }
  const std::int32_t items = last - first + 1;
  std::size_t longest = 1;
  for (std::int32_t i = first; i <= last; ++i) longest = std::max(longest, SearchTexts[std::size_t(i)].size());
  const std::int64_t start = MatchEnd.Position;
  std::int64_t from = start;
  for (;;) {
    TVXDataCursor found(from);
    data.LocateCursor(found);
    std::int64_t at = -1;
    const std::int32_t k = from < end ? data.FindAnyBytesIgnoreCase(patterns, found, end, at) : -1;
    if (k < 0 || Stopped()) return -1;
    if (k < items) {
      MatchEnd = found;
      MatchedItem = first + k;
      return at;
    }
    // Every match that holds the form, or ends before the next match could,
    // lies within the places a text reaches around it: there the characters
    // are compared, as the search of the decoded text compares them.
    TVXDataCursor windowStart(at), windowEnd = found;
    data.LocateCursor(windowStart);
    for (std::size_t n = 1; n < longest && windowStart.Position > start; ++n) data.ReadPrevious(windowStart);
    for (std::size_t n = 1; n < longest && windowEnd.Position < end; ++n) data.ReadNext(windowEnd);
    TVXDataCursor textEnd = windowStart;
    std::int32_t item = first;
    if (first == last) {
      at = data.FindTextIgnoreCase(SearchTexts[std::size_t(first)], textEnd, windowEnd.Position);
    } else {
      item = data.FindAnyTextIgnoreCase(SearchTexts, textEnd, windowEnd.Position, at);
      if (item < 0) at = -1;
    }
    if (Stopped()) return -1;
    if (at >= 0) {
      MatchEnd = textEnd;
      MatchedItem = item;
      return at;
    }
    from = found.Position;
  }
}

}  // namespace scandroft
