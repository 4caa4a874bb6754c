#include "foundations/xml_reader/xml_source.h"

#include <algorithm>
#include <cstring>

#include "platform/streams.h"

namespace scandroft::xmlsource {

int MinBytesPerChar(TVXDataFormat Format) {
  switch (Format) {
    case dfUTF16LE:
    case dfUTF16BE: return 2;
    case dfUTF32LE:
    case dfUTF32BE: return 4;
    default: return 1;
  }
}

XmlSource::XmlSource(TStream& Stream) : Stream(Stream) {
  StreamStart = Stream.Position();
  StreamSize = std::max<std::int64_t>(0, Stream.Size() - StreamStart);
  std::uint8_t head[4] = {0, 0, 0, 0};
  std::int64_t n = std::min<std::int64_t>(4, StreamSize);
  Stream.ReadBuffer(head, static_cast<std::size_t>(n));
  TVXByteOrderMark mark = RecogniseByteOrderMark(head, StreamSize);
  BomLength_ = mark.Length;
  StreamStart += BomLength_;
  StreamSize -= BomLength_;
  Window.assign(head + BomLength_, head + n);
  SetFormat(BomLength_ > 0 ? mark.Format : dfUTF8);
}

void XmlSource::SetFormat(TVXDataFormat Format) {
  Format_ = Format;
  MinBytes_ = MinBytesPerChar(Format);
  Decoder = CharDecoderFor(Format);
  int width = Decoder.FixedWidth();
  Size_ = width > 1 ? StreamSize - StreamSize % width : StreamSize;
}

void XmlSource::Rewind() { Pos = 0; }

void XmlSource::Load() {
  // Keep a few characters behind the cursor for Restore and for the
  // decoder's look back into a surrogate pair.
  std::int64_t start = std::max<std::int64_t>(0, Pos - 64);
  if (start < WindowStart || start > WindowEnd()) {
    Stream.SetPosition(StreamStart + start);
    Window.clear();
    WindowStart = start;
  } else {
    Window.erase(Window.begin(), Window.begin() + static_cast<std::ptrdiff_t>(start - WindowStart));
    WindowStart = start;
    Stream.SetPosition(StreamStart + WindowEnd());
  }
  std::size_t old = Window.size();
  std::size_t want = static_cast<std::size_t>(
      std::min<std::int64_t>(kWindow - static_cast<std::int64_t>(old), StreamSize - WindowEnd()));
  Window.resize(old + want);
  Stream.ReadBuffer(Window.data() + old, want);
}

bool XmlSource::SkipPast(const char* Terminator, std::u16string* Collect) {
  const std::size_t len = std::strlen(Terminator);
  char16_t last[3] = {0, 0, 0};
  std::size_t seen = 0;
  while (!AtEnd()) {
    char16_t c = ReadNext();
    if (Collect) Collect->push_back(c);
    last[0] = last[1];
    last[1] = last[2];
    last[2] = c;
    if (++seen < len) continue;
    bool match = true;
    for (std::size_t i = 0; i < len; ++i)
      if (last[3 - len + i] != static_cast<char16_t>(Terminator[i])) match = false;
    if (match) {
      if (Collect) Collect->resize(Collect->size() - len);
      return true;
    }
  }
  return false;
}

}  // namespace scandroft::xmlsource
