// Detection of binary data, UTF-8 and UTF-16 in the first 64 KB, and the
// byte order marks.
#include <algorithm>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundations/editdata/binary_data.h"
#include "foundations/editdata/write_bom.h"
#include "platform/streams.h"

namespace scandroft {

void WriteBOM(TStream& stream, TVXDataFormat format) {
  const std::string_view mark = BOMBytes(format);
  if (!mark.empty()) stream.WriteBuffer(mark.data(), mark.size());
}

namespace {

// No byte is 0 and none has its high bit set: text that every 8-bit
// format and UTF-8 read alike. Eight bytes at a time.
bool PlainAscii(const std::uint8_t* p, std::size_t n) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL, kOnes = 0x0101010101010101ULL;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    if ((w & kHigh) || ((w - kOnes) & ~w & kHigh)) return false;
  }
  for (; i < n; ++i)
    if (p[i] == 0 || (p[i] & 0x80)) return false;
  return true;
}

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

  // Sixteen bytes at a time: a block without NULs or high bits changes
  // nothing (it only ends a sequence left open), and once the bytes are not
  // UTF-8 only the NULs count. Other blocks go byte by byte.
  bool Count(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes.size(); i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
      const unsigned zeros = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
      const unsigned high = unsigned(_mm_movemask_epi8(x));
      if (!(zeros | high)) {
        if (Pending > 0) Pending = -1;
        continue;
      }
      if (Pending < 0) {
        Zeros += __builtin_popcount(zeros);
        ZeroAtEven = ZeroAtEven || (zeros & 0x5555u);  // i is even: bit k is place i + k
        ZeroAtOdd = ZeroAtOdd || (zeros & 0xAAAAu);
        if (ZeroAtEven && ZeroAtOdd) return false;
        continue;
      }
      for (std::size_t j = i; j < i + 16; ++j)
        if (!Step(bytes[j], j)) return false;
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
  // set is 1..7, as the mark table gives it.
  if (!binary || (Format >= 1 && Format <= 7)) return false;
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
  if (PlainAscii(bytes.data(), bytes.size())) {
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

}  // namespace scandroft
