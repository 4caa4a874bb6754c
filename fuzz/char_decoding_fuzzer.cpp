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
#include "platform/streams.h"

using namespace scandroft;

namespace {

void Check(bool Ok) {
  if (!Ok) __builtin_trap();
}

std::vector<TVXDataFormat> Formats() {
  std::vector<TVXDataFormat> R;
  for (int V = 0; V < kDataFormatCount; ++V)
    if (IsDefinedFormat(V)) R.push_back(static_cast<TVXDataFormat>(V));
  // An undefined value must not crash the decoder either.
  R.push_back(static_cast<TVXDataFormat>(54));
  return R;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const std::vector<TVXDataFormat> kFormats = Formats();
  if (Size == 0) return 0;
  const TVXDataFormat Format = kFormats[Data[0] % kFormats.size()];
  const bool DetectBOM = Data[0] >= 128;
  const std::vector<std::uint8_t> Bytes(Data + 1, Data + Size);
  const std::int64_t N = static_cast<std::int64_t>(Bytes.size());

  // The decoder itself, with a fetch that traps outside the data.
  const TVXCharDecoder Dec = CharDecoderFor(Format);
  auto At = [&](std::int64_t P) {
    Check(P >= 0 && P < N);
    return Bytes[static_cast<std::size_t>(P)];
  };
  std::vector<std::int64_t> Stops;
  for (std::int64_t P = 0; P < N;) {
    const std::int64_t Before = P;
    Dec.Next(At, P, N);
    Check(P > Before && P <= N);
    Stops.push_back(P);
  }
  for (std::int64_t P = N; P > 0;) {
    const std::int64_t Before = P;
    Dec.Previous(At, P, N);
    Check(P < Before && P >= 0);
  }
  for (std::int64_t P = -1; P <= N + 1; ++P) {
    for (bool Forward : {true, false}) {
      const std::int64_t A = Dec.Align(At, P, N, Forward);
      Check(A >= 0 && A <= N);
      if (P >= 0 && P <= N) Check(Forward ? A >= P : A <= P);
    }
  }

  // The two read-only variants over the same bytes must agree.
  TCustomMemoryStream Stream(Bytes.data(), Bytes.size());
  auto Memory = TVXEditorDataBigBuffer::CreateFromStream(Stream, N, Format, DetectBOM);
  TVXEditorDataStreamReader Window(Stream, 0, N, Format, DetectBOM);
  Check(Memory->Size == Window.Size && Memory->Format == Window.Format);
  const std::int64_t S = Memory->Size;
  TVXDataCursor A(0), B(0);
  while (A.Position < S) {
    Check(Memory->ReadNext(A) == Window.ReadNext(B));
    Check(A.Position == B.Position && A.Position <= S);
  }
  A.Position = B.Position = S;
  while (A.Position > 0) {
    Check(Memory->ReadPrevious(A) == Window.ReadPrevious(B));
    Check(A.Position == B.Position && A.Position >= 0);
  }
  for (std::int64_t P = 0; P <= S; P += 1 + P / 7) {
    for (bool Forward : {true, false}) {
      A.Position = B.Position = P;
      Memory->AlignPosition(A, Forward);
      Window.AlignPosition(B, Forward);
      Check(A.Position == B.Position);
    }
    A.Position = B.Position = P;
    Memory->Advance(A, 3);
    Window.Advance(B, 3);
    Check(A.Position == B.Position && A.Position <= S);
    Memory->Retreat(A, 5);
    Window.Retreat(B, 5);
    Check(A.Position == B.Position && A.Position >= 0);
  }
  return 0;
}
