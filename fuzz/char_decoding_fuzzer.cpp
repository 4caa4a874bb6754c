// Random bytes decoded in every data format, forward and backward, in memory
// and through the stream window. The first input byte picks the format (and
// whether a byte order mark is looked for); the rest is the data.
//
// Checked: no read outside the data (AddressSanitizer on the big buffer's
// array, a trap on the direct decoder), every step moves and stays inside
// 0 .. Size, alignment lands on a reachable position, and the stream window
// gives exactly what the big buffer gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/stream_reader_data.h"
#include "foundations/foundations.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "fuzz/fuzz_support.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

using fuzz::Check;

std::vector<TVXDataFormat> Formats() {
  std::vector<TVXDataFormat> r = fuzz::DefinedFormats();
  // An undefined value must not crash the decoder either.
  r.push_back(static_cast<TVXDataFormat>(54));
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<TVXDataFormat> kFormats = Formats();
  if (size == 0) return 0;
  const TVXDataFormat format = kFormats[data[0] % kFormats.size()];
  const bool detectBom = data[0] >= 128;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  const std::int64_t n = static_cast<std::int64_t>(bytes.size());

  // The decoder itself, with a fetch that traps outside the data.
  const TVXCharDecoder dec = CharDecoderFor(format);
  auto at = [&](std::int64_t p) {
    Check(p >= 0 && p < n);
    return bytes[static_cast<std::size_t>(p)];
  };
  std::vector<std::int64_t> stops;
  for (std::int64_t p = 0; p < n;) {
    const std::int64_t before = p;
    dec.Next(at, p, n);
    Check(p > before && p <= n);
    stops.push_back(p);
  }
  for (std::int64_t p = n; p > 0;) {
    const std::int64_t before = p;
    dec.Previous(at, p, n);
    Check(p < before && p >= 0);
  }
  for (std::int64_t p = -1; p <= n + 1; ++p) {
    for (bool forward : {true, false}) {
      const std::int64_t a = dec.Align(at, p, n, forward);
      Check(a >= 0 && a <= n);
      if (p >= 0 && p <= n) Check(forward ? a >= p : a <= p);
    }
  }

  // The two read-only variants over the same bytes must agree.
  TCustomMemoryStream stream(bytes.data(), bytes.size());
  auto memory = TVXEditorDataBigBuffer::CreateFromStream(stream, n, format, detectBom);
  TVXEditorDataStreamReader window(stream, 0, n, format, detectBom);
  Check(memory->Size == window.Size && memory->Format == window.Format);
  const std::int64_t s = memory->Size;
  TVXDataCursor a(0), b(0);
  while (a.Position < s) {
    Check(memory->ReadNext(a) == window.ReadNext(b));
    Check(a.Position == b.Position && a.Position <= s);
  }
  a.Position = b.Position = s;
  while (a.Position > 0) {
    Check(memory->ReadPrevious(a) == window.ReadPrevious(b));
    Check(a.Position == b.Position && a.Position >= 0);
  }
  for (std::int64_t p = 0; p <= s; p += 1 + p / 7) {
    for (bool forward : {true, false}) {
      a.Position = b.Position = p;
      memory->AlignPosition(a, forward);
      window.AlignPosition(b, forward);
      Check(a.Position == b.Position);
    }
    a.Position = b.Position = p;
    memory->Advance(a, 3);
    window.Advance(b, 3);
    Check(a.Position == b.Position && a.Position <= s);
    memory->Retreat(a, 5);
    window.Retreat(b, 5);
    Check(a.Position == b.Position && a.Position >= 0);
  }
  return 0;
}
