// Detection of binary data, UTF-8 and UTF-16 in the first 64 KB, and the
// byte order marks.
#include <algorithm>
#include <cstring>
#include <span>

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
    if (std::find(bytes.begin(), bytes.end(), 0) != bytes.end()) return true;
    binary->SetDataFormat(saved);
    return false;
  }
  if (PlainAscii(bytes.data(), bytes.size())) {
    binary->SetDataFormat(saved);
    return false;
  }

  std::int64_t zeros = 0;
  bool zeroAtEven = false, zeroAtOdd = false, highBit = false;
  int pending = 0;  // continuation bytes still expected; -1 once invalid
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b == 0) {
      ++zeros;
      (i % 2 == 0 ? zeroAtEven : zeroAtOdd) = true;
      if (zeroAtEven && zeroAtOdd) {
        if (reportBinary) return true;
        binary->SetDataFormat(saved);
        return false;
      }
    }
    if (pending > 0) {
      pending = (b & 0xC0) == 0x80 ? pending - 1 : -1;
    } else if (pending == 0 && (b & 0x80)) {
      highBit = true;
      if ((b & 0xE0) == 0xC0) {
        pending = 1;
      } else if ((b & 0xF0) == 0xE0) {
        pending = 2;
      } else if ((b & 0xF8) == 0xF0) {
        pending = 3;
      } else {
        pending = -1;
      }
    }
  }
  // A sequence cut off at the end of the 64 KB still counts as valid.
  if (highBit && pending != -1) {
    binary->SetDataFormat(dfUTF8);
  } else if (zeros <= static_cast<std::int64_t>(bytes.size()) / 4) {
    binary->SetDataFormat(saved);
  } else if (zeroAtOdd && !zeroAtEven) {
    binary->SetDataFormat(dfUTF16LE);
  } else if (zeroAtEven && !zeroAtOdd) {
    binary->SetDataFormat(dfUTF16BE);
  } else {
    binary->SetDataFormat(saved);
  }
  return false;
}

}  // namespace scandroft
