/*
 * Serves characters from a stream through a sliding window of its bytes. The constructor looks for
 * a byte order mark, then SetFormat chooses the decoder and the usable size; it can run again once
 * a declaration names another encoding. Reading moves only FPos, and Load brings the window after
 * it when ReadNext needs bytes outside. TakeAsciiRun and TakeNameRun copy straight from the window
 * and never load, so after a result of 0 the caller has to go on with ReadNext.
 */
#include "foundations/xml_reader/xml_source.h"

#include <algorithm>
#include <cstring>

#include "platform/streams.h"

namespace scandroft::xmlsource {

int MinBytesPerChar(TVXDataFormat format) {
  switch (format) {
    case dfUTF16LE:
    case dfUTF16BE: return 2;
    case dfUTF32LE:
    case dfUTF32BE: return 4;
    default: return 1;
  }
}

XmlSource::XmlSource(TStream& stream) : FStream(stream) {
  FStreamStart = stream.Position();
  FStreamSize = std::max<std::int64_t>(0, stream.Size() - FStreamStart);
  std::uint8_t head[4] = {0, 0, 0, 0};
  std::int64_t n = std::min<std::int64_t>(4, FStreamSize);
  stream.ReadBuffer(head, static_cast<std::size_t>(n));
  TVXByteOrderMark mark = RecogniseByteOrderMark(head, FStreamSize);
  FBomLength = mark.Length;
  FStreamStart += FBomLength;
  FStreamSize -= FBomLength;
  // What was read beyond the mark starts the window: after a three-byte mark, one of the four
  // bytes is left.
  FWindow.assign(head + FBomLength, head + n);
  SetFormat(FBomLength > 0 ? mark.Format : dfUTF8);
}

void XmlSource::SetFormat(TVXDataFormat format) {
  FFormat = format;
  FMinBytes = MinBytesPerChar(format);
  FDecoder = CharDecoderFor(format);
  int width = FDecoder.FixedWidth();
  // Counted from FStreamSize, which stays whole, so the format can change again: 11 bytes give 10
  // at width 2 and 11 once more in UTF-8.
  FSize = width > 1 ? FStreamSize - FStreamSize % width : FStreamSize;
}

// The window may now start after the cursor; the next ReadNext notices and loads.
void XmlSource::Rewind() { FPos = 0; }

void XmlSource::Load() {
  // Keep a few characters behind the cursor for Restore and for the
  // decoder's look back into a surrogate pair.
  std::int64_t start = std::max<std::int64_t>(0, FPos - 64);
  if (start < FWindowStart || start > WindowEnd()) {
    FStream.SetPosition(FStreamStart + start);
    FWindow.clear();
    FWindowStart = start;
  } else {
    FWindow.erase(FWindow.begin(), FWindow.begin() + static_cast<std::ptrdiff_t>(start - FWindowStart));
    FWindowStart = start;
    FStream.SetPosition(FStreamStart + WindowEnd());
  }
  std::size_t old = FWindow.size();
  // With a full first window the cursor triggers this at 262,141: start is 262,077, 67 bytes are
  // kept and up to 262,077 new ones follow them.
  std::size_t want = static_cast<std::size_t>(
      std::min<std::int64_t>(kWindow - static_cast<std::int64_t>(old), FStreamSize - WindowEnd()));
  FWindow.resize(old + want);
  FStream.ReadBuffer(FWindow.data() + old, want);
}

std::size_t XmlSource::TakeAsciiRun(char stop1, char stop2, std::u16string& into,
                                    std::size_t max) {
  if (FDecoder.Kind != TVXDecodeKind::UTF8 || FPos < FWindowStart) return 0;
  std::int64_t end = std::min(WindowEnd(), FSize);
  if (max < static_cast<std::size_t>(end - FPos)) end = FPos + static_cast<std::int64_t>(max);
  const std::int64_t from = FPos;
  std::int64_t p = FPos;
  while (p < end) {
    const std::uint8_t b = FWindow[static_cast<std::size_t>(p - FWindowStart)];
    if (b >= 0x80 || b == static_cast<std::uint8_t>(stop1) || b == static_cast<std::uint8_t>(stop2)) break;
    ++p;
  }
  if (p == from) return 0;
  const std::uint8_t* run = FWindow.data() + (from - FWindowStart);
  into.append(run, run + (p - from));
  FPos = p;
  return static_cast<std::size_t>(p - from);
}

std::size_t XmlSource::TakeNameRun(std::string& into) {
  if (FDecoder.Kind != TVXDecodeKind::UTF8 || FPos < FWindowStart) return 0;
  const std::int64_t end = std::min(WindowEnd(), FSize);
  const std::int64_t from = FPos;
  std::int64_t p = FPos;
  while (p < end) {
    const std::uint8_t b = FWindow[static_cast<std::size_t>(p - FWindowStart)];
    // Setting bit 0x20 folds capitals onto small letters. A colon ends the run, which leaves a
    // prefix apart from its local name.
    const bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
    if (!letter && !(b >= '0' && b <= '9') && b != '_' && b != '-' && b != '.') break;
    ++p;
  }
  const char* run = reinterpret_cast<const char*>(FWindow.data()) + (from - FWindowStart);
  into.append(run, static_cast<std::size_t>(p - from));
  FPos = p;
  return static_cast<std::size_t>(p - from);
}

bool XmlSource::SkipPast(const char* terminator, std::u16string* collect, std::size_t limit) {
  const std::size_t len = std::strlen(terminator);
  char16_t last[3] = {0, 0, 0};
  std::size_t seen = 0;
  while (!AtEnd()) {
    char16_t c = ReadNext();
    if (collect) {
      // The terminator's own characters are collected before they are recognised, so len of them
      // are left out of the comparison.
      if (collect->size() > len && collect->size() - len > limit) return false;
      collect->push_back(c);
    }
    last[0] = last[1];
    last[1] = last[2];
    last[2] = c;
    // Counting from this call's first character keeps the zeros in last, and anything read
    // earlier, from completing a terminator.
    if (++seen < len) continue;
    bool match = true;
    for (std::size_t i = 0; i < len; ++i)
      if (last[3 - len + i] != static_cast<char16_t>(terminator[i])) match = false;
    if (match) {
      if (collect) collect->resize(collect->size() - len);
      return true;
    }
  }
  return false;
}

}  // namespace scandroft::xmlsource
