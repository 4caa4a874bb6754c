/*
 * Writes an XML document forward only, through a fixed buffer that is passed to the stream when
 * the next piece would not fit. A start tag stays open after OpenElement so that attributes can
 * follow; the first content or child supplies its closing bracket, and closing the element before
 * that makes an empty-element tag. FStartTagOpen, FLeaf and FDepth carry this state between calls
 * and decide line breaks and tabs. Attribute values and text share AppendEscaped, while names and
 * raw values are copied unescaped. The last bytes reach the stream only with a final Flush.
 */
#include "foundations/xml_writer/xml_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/xml_writer/xml_dates.h"
#include "foundations/xml_writer/xml_stand_ins.h"
#include "platform/streams.h"

namespace scandroft {

TVXXMLWriter::TVXXMLWriter(TStream& stream, bool indent) : FStream(stream), FIndent(indent) {}

void TVXXMLWriter::Flush() {
  if (FCount > 0) {
    FStream.WriteBuffer(FBuffer, static_cast<std::size_t>(FCount));
    // Cleared only once WriteBuffer has returned, so a write that throws leaves the bytes and
    // their count in place.
    FCount = 0;
  }
}

void TVXXMLWriter::Append(std::string_view piece) {
  if (piece.size() > static_cast<std::size_t>(kBufferSize)) {
    // Longer than the buffer: straight through, after what is waiting.
    Flush();
    WriteThrough(piece.data(), piece.size());
    return;
  }
  Reserve(static_cast<int>(piece.size()));
  std::memcpy(FBuffer + FCount, piece.data(), piece.size());
  FCount += static_cast<int>(piece.size());
}

void TVXXMLWriter::CloseStartTag() {
  if (FStartTagOpen) {
    Append(">");
    FStartTagOpen = false;
  }
}

void TVXXMLWriter::WriteTabs() {
  for (int i = 0; i < FDepth; ++i) Append("\t");
}

void TVXXMLWriter::WriteLineFeed() { Append("\n"); }

void TVXXMLWriter::WriteHeader(bool asciiForm) {
  // Holds until the next header; AppendEscaped and AppendCodePoint choose between references and
  // UTF-8 by it.
  FAscii = asciiForm;
  Append(FAscii ? "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>"
               : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  if (FIndent) WriteLineFeed();
  FDepth = 0;
  FStartTagOpen = false;
  FLeaf = false;
}

void TVXXMLWriter::OpenElement(AnsiStringView name) {
  if (FIndent) {
    // The parent's start tag is still open, so this is its first child and the depth goes up once;
    // later siblings find the tag closed and take the same tabs.
    if (FStartTagOpen) {
      Append(">");
      WriteLineFeed();
      ++FDepth;
    }
    WriteTabs();
  } else if (FStartTagOpen) {
    Append(">");
  }
  Append("<");
  Append(name);
  FStartTagOpen = true;
  FLeaf = true;
}

void TVXXMLWriter::CloseElement(AnsiStringView name) {
  if (FStartTagOpen) {
    CloseEmptyElement();
    return;
  }
  // A leaf has its text on the start tag's line and never raised the depth. An element with
  // children did, so it steps back before its end tag. Clearing FLeaf tells the parent that it has
  // a child.
  if (FLeaf) {
    FLeaf = false;
  } else if (FIndent) {
    --FDepth;
    WriteTabs();
  }
  Append("</");
  Append(name);
  Append(">");
  if (FIndent) WriteLineFeed();
}

void TVXXMLWriter::CloseEmptyElement() {
  Append("/>");
  if (FIndent) WriteLineFeed();
  FStartTagOpen = false;
  FLeaf = false;
}

void TVXXMLWriter::BeginAttribute(AnsiStringView name) {
  Append(" ");
  Append(name);
  Append("=\"");
}

void TVXXMLWriter::WriteAttribute(AnsiStringView name, WideStringView value) {
  BeginAttribute(name);
  AppendEscaped(value);
  EndAttribute();
}

void TVXXMLWriter::WriteBoolAttribute(AnsiStringView name, bool value) {
  WriteRawAttribute(name, value ? "1" : "0");
}

void TVXXMLWriter::WriteDateAttribute(AnsiStringView name, TDateTime date) {
  xmldates::DateTimeParts p = xmldates::DecodeDateTime(date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
  WriteRawAttribute(name, text);
}

void TVXXMLWriter::WriteDateTimeAttribute(AnsiStringView name, TDateTime dateTime) {
  xmldates::DateTimeParts p = xmldates::DecodeDateTime(dateTime);
  int offset = xmldates::LocalOffsetAtLocal(p);
  // The sign is printed on its own, since -210 / 60 and -210 % 60 are both negative; from 210 the
  // text is -03:30.
  int magnitude = offset < 0 ? -offset : offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", p.Year, p.Month,
                p.Day, p.Hour, p.Minute, p.Second, offset < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  WriteRawAttribute(name, text);
}

void TVXXMLWriter::WriteExactDateTimeAttribute(AnsiStringView name, TDateTime dateTime) {
  if (!(dateTime >= 0) || dateTime > 3.0e6) {
    WriteDateTimeAttribute(name, dateTime);
    return;
  }
  const double day = std::floor(dateTime);
  // Microseconds of the day, to the finest step the double still carries:
  // the value read back from this text must write the same text again.
  const double spacing = (std::nextafter(day + 1, 4.0e6) - (day + 1)) * 86400e6;
  // The spacing is taken at day + 1 because the time may round up to midnight. Near day 45000
  // doubles lie about 0.63 microseconds apart and step stays 1; near day 70000 it is about 1.26,
  // and 1.26 * 1.5 exceeds 1, so step becomes 10.
  std::int64_t step = 1;
  while (spacing * 1.5 > static_cast<double>(step)) step *= 10;
  const std::int64_t micro = std::llround((dateTime - day) * 86400e6 / static_cast<double>(step)) * step;
  const std::int64_t fraction = micro % 1000000;
  // Only whole seconds go to DecodeDateTime: it rounds to milliseconds, so 12:00:00.9996 would
  // come out as 12:00:01 and no longer fit the fraction printed after it.
  const double whole = day + static_cast<double>(micro - fraction) / 86400e6;
  if (fraction == 0) {
    WriteDateTimeAttribute(name, whole);
    return;
  }
  xmldates::DateTimeParts p = xmldates::DecodeDateTime(whole);
  int offset = xmldates::LocalOffsetAtLocal(p);
  int magnitude = offset < 0 ? -offset : offset;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%06d", static_cast<int>(fraction));
  // Leading zeros carry the place value: 50000 microseconds give 050000, shown as .05. The
  // fraction is not zero here, so trimming stops at a digit.
  std::string shown = digits;
  while (shown.back() == '0') shown.pop_back();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%s%c%02d:%02d", p.Year, p.Month, p.Day,
                p.Hour, p.Minute, p.Second, shown.c_str(), offset < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  WriteRawAttribute(name, text);
}

void TVXXMLWriter::WriteRawAttribute(AnsiStringView name, AnsiStringView value) {
  BeginAttribute(name);
  Append(value);
  EndAttribute();
}

void TVXXMLWriter::WriteText(WideStringView text) {
  CloseStartTag();
  AppendEscaped(text);
}

void TVXXMLWriter::WriteHexText(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  CloseStartTag();
  // As unsigned char, a byte above 0x7F still gives table indexes from 0 to 15.
  for (unsigned char b : bytes) {
    Reserve(2);
    FBuffer[FCount++] = static_cast<std::uint8_t>(kDigits[b >> 4]);
    FBuffer[FCount++] = static_cast<std::uint8_t>(kDigits[b & 15]);
  }
}

void TVXXMLWriter::WriteRaw(const void* bytes, std::size_t size) {
  // The closing bracket must be in the buffer before the flush, or it would land after the raw
  // bytes.
  CloseStartTag();
  Flush();
  WriteThrough(bytes, size);
}

void TVXXMLWriter::WriteThrough(const void* bytes, std::size_t count) {
  if (count > 0) FStream.WriteBuffer(bytes, count);
}

void TVXXMLWriter::WriteElement(AnsiStringView name, WideStringView text) {
  OpenElement(name);
  // WriteText closes the start tag even for empty text, which would leave a separate end tag.
  if (text.empty()) {
    CloseEmptyElement();
  } else {
    WriteText(text);
    CloseElement(name);
  }
}

void TVXXMLWriter::WriteHexElement(AnsiStringView name, std::string_view bytes) {
  OpenElement(name);
  if (bytes.empty()) {
    CloseEmptyElement();
  } else {
    WriteHexText(bytes);
    CloseElement(name);
  }
}

void TVXXMLWriter::AppendEscaped(WideStringView value) {
  const std::size_t n = value.size();
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = value[i];
    Reserve(10);  // the longest piece here: "&#65535;" or three UTF-8 bytes
    // Taken after Reserve, which may flush and set FCount back to 0.
    std::uint8_t* out = FBuffer + FCount;
    if ((c >= 0xD800 && c <= 0xDFFF) || IsNonXmlCodeUnit(c)) {
      // Pairs, and lone surrogates and controls as stand-ins, so the
      // document stays well-formed and reads back the same.
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < n && value[i + 1] >= 0xDC00 &&
                        value[i + 1] <= 0xDFFF;
      for (char32_t cp : StandInCodePoints(value.substr(i, pair ? 2 : 1))) AppendCodePoint(cp);
      if (pair) ++i;
      continue;
    }
    if (c < 0x80) {
      switch (c) {
        case u'"': std::memcpy(out, "&quot;", 6); FCount += 6; continue;
        // A parser turns a literal line feed in an attribute value into a space and a literal
        // carriage return in text into a line feed; references survive both.
        case u'\n': std::memcpy(out, "&#10;", 5); FCount += 5; continue;
        case u'\r': std::memcpy(out, "&#13;", 5); FCount += 5; continue;
        case u'&': std::memcpy(out, "&amp;", 5); FCount += 5; continue;
        case u'<': std::memcpy(out, "&lt;", 4); FCount += 4; continue;
        case u'>':
          // Only where it would end "]]>", which XML forbids in content.
          if (i >= 2 && value[i - 1] == u']' && value[i - 2] == u']') {
            std::memcpy(out, "&gt;", 4);
            FCount += 4;
            continue;
          }
          break;
        default: break;
      }
      *out = static_cast<std::uint8_t>(c);
      FCount += 1;
    } else if (FAscii) {
      // The limit of 10 covers at most 8 characters and the terminating zero, which is not counted
      // in FCount.
      FCount += std::snprintf(reinterpret_cast<char*>(out), 10, "&#%u;", static_cast<unsigned>(c));
    } else if (c < 0x800) {
      out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
      out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      FCount += 2;
    } else {
      out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
      out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      FCount += 3;
    }
  }
}

// A character beyond the first plane (as stand-ins and the escape are):
// four UTF-8 bytes, or in an ASCII document its two surrogates as
// references.
void TVXXMLWriter::AppendCodePoint(char32_t cp) {
  Reserve(24);
  std::uint8_t* out = FBuffer + FCount;
  if (FAscii) {
    // U+1F600 leaves 0xF600, giving 55357 and 56832, the decimal values of U+D83D and U+DE00.
    const char32_t v = cp - 0x10000;
    FCount += std::snprintf(reinterpret_cast<char*>(out), 24, "&#%u;&#%u;", static_cast<unsigned>(0xD800 + (v >> 10)),
                            static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    return;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
  FCount += 4;
}

}  // namespace scandroft
