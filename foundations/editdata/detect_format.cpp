// Detection of binary data, UTF-8 and UTF-16 in the first 64 KB, and the
// byte order marks.
#include <algorithm>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/editdata/binary_data.h"
#include "foundations/editdata/eight_bit_text.h"
#include "foundations/editdata/write_bom.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "platform/streams.h"

namespace scandroft {

void WriteBOM(TStream& stream, TVXDataFormat format) {
  const std::string_view mark = BOMBytes(format);
  if (!mark.empty()) stream.WriteBuffer(mark.data(), mark.size());
}

namespace {

// What the detection counts over the bytes: NULs and their places, and
// whether the bytes read as UTF-8.
struct TByteCensus {
  std::int64_t Zeros = 0;
  bool ZeroAtEven = false, ZeroAtOdd = false, HighBit = false;
  int Pending = 0;  // continuation bytes still expected; -1 once invalid

  // False once NULs stand at both even and odd places: binary, whatever
  // else follows.
  bool Step(std::uint8_t b, std::size_t i) {
    if (b == 0) {
      ++Zeros;
      (i % 2 == 0 ? ZeroAtEven : ZeroAtOdd) = true;
      if (ZeroAtEven && ZeroAtOdd) return false;
    }
    if (Pending > 0) {
      Pending = (b & 0xC0) == 0x80 ? Pending - 1 : -1;
    } else if (Pending == 0 && (b & 0x80)) {
      HighBit = true;
      if ((b & 0xE0) == 0xC0) {
        Pending = 1;
      } else if ((b & 0xF0) == 0xE0) {
        Pending = 2;
      } else if ((b & 0xF8) == 0xF0) {
        Pending = 3;
      } else {
        Pending = -1;
      }
    }
    return true;
  }

  // A block without NULs or high bits changes nothing (it only ends a
  // sequence left open): blocks of 64 bytes are passed over that way, and
  // of the others each 16 that are plain too. Once the bytes are not UTF-8
  // only the NULs count. What remains goes byte by byte.
  bool Count(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_setzero_si128();
    while (i + 16 <= bytes.size()) {
      if (i + 64 <= bytes.size()) {
        const auto* q = reinterpret_cast<const __m128i*>(bytes.data() + i);
        const __m128i a = _mm_loadu_si128(q), b = _mm_loadu_si128(q + 1);
        const __m128i c = _mm_loadu_si128(q + 2), d = _mm_loadu_si128(q + 3);
        const __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        const __m128i low = _mm_min_epu8(_mm_min_epu8(a, b), _mm_min_epu8(c, d));
        if (!_mm_movemask_epi8(_mm_or_si128(high, _mm_cmpeq_epi8(low, none)))) {
          if (Pending > 0) Pending = -1;
          i += 64;
          continue;
        }
      }
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, none)));
      const unsigned high = unsigned(_mm_movemask_epi8(x));
      if (!zeros && !high) {
        if (Pending > 0) Pending = -1;
      } else if (Pending < 0) {
        Zeros += __builtin_popcount(zeros);
        ZeroAtEven = ZeroAtEven || (zeros & 0x5555u);  // i is even: bit k is place i + k
        ZeroAtOdd = ZeroAtOdd || (zeros & 0xAAAAu);
        if (ZeroAtEven && ZeroAtOdd) return false;
      } else {
        for (std::size_t j = i; j < i + 16; ++j)
          if (!Step(bytes[j], j)) return false;
      }
      i += 16;
    }
#endif
    for (; i < bytes.size(); ++i)
      if (!Step(bytes[i], i)) return false;
    return true;
  }
};

}  // namespace

bool TVXEditorData::DetectDataFormat(bool reportBinary, bool detectUnicode) {
  auto* binary = dynamic_cast<TVXEditorDataBinary*>(this);
  // A format that came from a mark (or was chosen as Unicode) stays; the
  // set is 1..7, as the mark table gives it. Unmarked UTF-8 is plain 8-bit
  // text and is judged like it, under every locale: a stored default of
  // UTF-8 read under a legacy locale still finds unmarked UTF-16.
  if (!binary) return false;
  const bool plainText = Format == dfUTF8 && !binary->HasByteOrderMark;
  if (Format >= 1 && Format <= 7 && !plainText) return false;
  const TVXDataFormat saved = Format;
  binary->SetDataFormat(dfBytes);
  const std::int64_t n = std::min<std::int64_t>(Size, 65536);
  // Read in place where the data holds the bytes in one run, else copied.
  TBytes copy;
  const TVXByteSpan span = n > 0 ? GetByteSpan(0, n) : TVXByteSpan{};
  if (n > 0 && (!span.Data || span.Size < n)) GetRangeBytes(copy, 0, n);
  const std::span<const std::uint8_t> bytes =
      copy.empty() ? std::span<const std::uint8_t>(span.Data, std::size_t(n > 0 ? n : 0))
                   : std::span<const std::uint8_t>(copy);

  if (!detectUnicode) {
    if (!bytes.empty() && std::memchr(bytes.data(), 0, bytes.size())) return true;
    binary->SetDataFormat(saved);
    return false;
  }
  TByteCensus census;
  if (!census.Count(bytes)) {
    if (reportBinary) return true;
    binary->SetDataFormat(saved);
    return false;
  }
  // A sequence cut off at the end of the 64 KB still counts as valid.
  if (census.HighBit && census.Pending != -1) {
    binary->SetDataFormat(dfUTF8);
  } else if (census.Zeros <= static_cast<std::int64_t>(bytes.size()) / 4) {
    binary->SetDataFormat(saved);
  } else if (census.ZeroAtOdd && !census.ZeroAtEven) {
    binary->SetDataFormat(dfUTF16LE);
  } else if (census.ZeroAtEven && !census.ZeroAtOdd) {
    binary->SetDataFormat(dfUTF16BE);
  } else {
    binary->SetDataFormat(saved);
  }
  return false;
}

namespace {

// Whether a well-formed character of several bytes starts at P (high bit
// set there): its shortest form, whole before Size, and no lone encoded
// surrogate, by the reader's own rules.
template <class At>
bool Utf8CharacterAt(At&& at, std::int64_t p, std::int64_t size) {
  const std::uint8_t b = at(p);
  const int n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || p + n > size) return false;
  for (int k = 1; k < n; ++k)
    if (!IsContinuationByte(at(p + k))) return false;
  if (b == 0xF4 && at(p + 1) > 0x8F) return false;
  return !TVXCharDecoder::InvalidLeadAt(at, b, at(p + 1), p, size);
}

// Reads the bytes as UTF-8 a block at a time: true at the first character
// of several bytes; Invalid tells whether a byte that is no UTF-8 came
// before it.
bool FindUtf8Character(std::int64_t size, const TByteRangeReader& read, bool& invalid) {
  // Each block is read with a margin on either side: around an encoded
  // surrogate the reader's rules look a few bytes back and ahead.
  constexpr std::int64_t kBlock = 1 << 16, kMargin = 8;
  invalid = false;
  TBytes bytes;
  std::int64_t p = 0;
  while (p < size) {
    const std::int64_t end = std::min(size, p + kBlock);
    const std::int64_t from = std::max<std::int64_t>(0, p - kMargin);
    const std::int64_t to = std::min(size, end + kMargin);
    read(bytes, from, to);
    const auto at = [&](std::int64_t q) { return bytes[std::size_t(q - from)]; };
    for (; p < end; ++p) {
      if (at(p) < 0x80) continue;
      if (Utf8CharacterAt(at, p, to)) return true;
      invalid = true;
    }
  }
  return false;
}

}  // namespace

bool ReadsAsEightBitText(std::int64_t size, const TByteRangeReader& read) {
  bool invalid = false;
  return !FindUtf8Character(size, read, invalid) && invalid;
}

bool ReadsAsEightBitText(TVXEditorData& data) {
  return ReadsAsEightBitText(data.Size, [&data](TBytes& bytes, std::int64_t from, std::int64_t to) {
    data.GetRangeBytes(bytes, from, to);
  });
}

bool HoldsUtf8Characters(TVXEditorData& data) {
  bool invalid = false;
  return FindUtf8Character(data.Size, [&data](TBytes& bytes, std::int64_t from, std::int64_t to) {
    data.GetRangeBytes(bytes, from, to);
  }, invalid);
}

}  // namespace scandroft
