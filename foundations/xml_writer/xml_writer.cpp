#include "foundations/xml_writer/xml_writer.h"

#include <cstdio>
#include <cstring>

#include "foundations/xml_writer/xml_dates.h"
#include "platform/streams.h"

namespace scandroft {

TVXXMLWriter::TVXXMLWriter(TStream& Stream, bool Indent) : Stream(Stream), Indent(Indent) {}

void TVXXMLWriter::Flush() {
  if (Count > 0) {
    Stream.WriteBuffer(Buffer, static_cast<std::size_t>(Count));
    Count = 0;
  }
}

void TVXXMLWriter::Append(std::string_view Piece) {
  if (Piece.size() > static_cast<std::size_t>(kBufferSize)) {
    // Longer than the buffer: straight through, after what is waiting.
    Flush();
    WriteThrough(Piece.data(), Piece.size());
    return;
  }
  Reserve(static_cast<int>(Piece.size()));
  std::memcpy(Buffer + Count, Piece.data(), Piece.size());
  Count += static_cast<int>(Piece.size());
}

void TVXXMLWriter::CloseStartTag() {
  if (StartTagOpen) {
    Append(">");
    StartTagOpen = false;
  }
}

void TVXXMLWriter::WriteTabs() {
  for (int i = 0; i < Depth; ++i) Append("\t");
}

void TVXXMLWriter::WriteLineFeed() { Append("\n"); }

void TVXXMLWriter::WriteHeader(bool AsciiForm) {
  Ascii = AsciiForm;
  Append(Ascii ? "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>"
               : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  if (Indent) WriteLineFeed();
  Depth = 0;
  StartTagOpen = false;
  Leaf = false;
}

void TVXXMLWriter::OpenElement(AnsiStringView Name) {
  if (Indent) {
    if (StartTagOpen) {
      Append(">");
      WriteLineFeed();
      ++Depth;
    }
    WriteTabs();
  } else if (StartTagOpen) {
    Append(">");
  }
  Append("<");
  Append(Name);
  StartTagOpen = true;
  Leaf = true;
}

void TVXXMLWriter::CloseElement(AnsiStringView Name) {
  if (StartTagOpen) {
    CloseEmptyElement();
    return;
  }
  if (Leaf) {
    Leaf = false;
  } else if (Indent) {
    --Depth;
    WriteTabs();
  }
  Append("</");
  Append(Name);
  Append(">");
  if (Indent) WriteLineFeed();
}

void TVXXMLWriter::CloseEmptyElement() {
  Append("/>");
  if (Indent) WriteLineFeed();
  StartTagOpen = false;
  Leaf = false;
}

void TVXXMLWriter::BeginAttribute(AnsiStringView Name) {
  Append(" ");
  Append(Name);
  Append("=\"");
}

void TVXXMLWriter::WriteAttribute(AnsiStringView Name, WideStringView Value) {
  BeginAttribute(Name);
  AppendEscaped(Value);
  EndAttribute();
}

void TVXXMLWriter::WriteBoolAttribute(AnsiStringView Name, bool Value) {
  WriteRawAttribute(Name, Value ? "1" : "0");
}

void TVXXMLWriter::WriteDateAttribute(AnsiStringView Name, TDateTime Date) {
  xmldates::DateTimeParts p = xmldates::DecodeDateTime(Date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.Year, p.Month, p.Day);
  WriteRawAttribute(Name, text);
}

void TVXXMLWriter::WriteDateTimeAttribute(AnsiStringView Name, TDateTime DateTime) {
  xmldates::DateTimeParts p = xmldates::DecodeDateTime(DateTime);
  int offset = xmldates::LocalOffsetAtLocal(p);
  int magnitude = offset < 0 ? -offset : offset;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", p.Year, p.Month,
                p.Day, p.Hour, p.Minute, p.Second, offset < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  WriteRawAttribute(Name, text);
}

void TVXXMLWriter::WriteRawAttribute(AnsiStringView Name, AnsiStringView Value) {
  BeginAttribute(Name);
  Append(Value);
  EndAttribute();
}

void TVXXMLWriter::WriteText(WideStringView Text) {
  CloseStartTag();
  AppendEscaped(Text);
}

void TVXXMLWriter::WriteHexText(std::string_view Bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  CloseStartTag();
  for (unsigned char b : Bytes) {
    Reserve(2);
    Buffer[Count++] = static_cast<std::uint8_t>(kDigits[b >> 4]);
    Buffer[Count++] = static_cast<std::uint8_t>(kDigits[b & 15]);
  }
}

void TVXXMLWriter::WriteRaw(const void* Bytes, std::size_t Size) {
  CloseStartTag();
  Flush();
  WriteThrough(Bytes, Size);
}

void TVXXMLWriter::WriteThrough(const void* Bytes, std::size_t Count_) {
  if (Count_ > 0) Stream.WriteBuffer(Bytes, Count_);
}

void TVXXMLWriter::WriteElement(AnsiStringView Name, WideStringView Text) {
  OpenElement(Name);
  if (Text.empty()) {
    CloseEmptyElement();
  } else {
    WriteText(Text);
    CloseElement(Name);
  }
}

void TVXXMLWriter::WriteHexElement(AnsiStringView Name, std::string_view Bytes) {
  OpenElement(Name);
  if (Bytes.empty()) {
    CloseEmptyElement();
  } else {
    WriteHexText(Bytes);
    CloseElement(Name);
  }
}

void TVXXMLWriter::AppendEscaped(WideStringView Value) {
  const std::size_t n = Value.size();
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = Value[i];
    Reserve(10);  // the longest piece: "&#65535;" or four UTF-8 bytes
    std::uint8_t* out = Buffer + Count;
    if (c < 0x80) {
      switch (c) {
        case u'"': std::memcpy(out, "&quot;", 6); Count += 6; continue;
        case u'\n': std::memcpy(out, "&#10;", 5); Count += 5; continue;
        case u'\r': std::memcpy(out, "&#13;", 5); Count += 5; continue;
        case u'&': std::memcpy(out, "&amp;", 5); Count += 5; continue;
        case u'<': std::memcpy(out, "&lt;", 4); Count += 4; continue;
        case u'>':
          // Only where it would end "]]>", which XML forbids in content.
          if (i >= 2 && Value[i - 1] == u']' && Value[i - 2] == u']') {
            std::memcpy(out, "&gt;", 4);
            Count += 4;
            continue;
          }
          break;
        default: break;
      }
      *out = static_cast<std::uint8_t>(c);
      Count += 1;
    } else if (Ascii) {
      Count += std::snprintf(reinterpret_cast<char*>(out), 10, "&#%u;", static_cast<unsigned>(c));
    } else if (c < 0x800) {
      out[0] = static_cast<std::uint8_t>(0xC0 | (c >> 6));
      out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      Count += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && Value[i + 1] >= 0xDC00 &&
               Value[i + 1] <= 0xDFFF) {
      // A surrogate pair: one four-byte sequence.
      char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (Value[i + 1] - 0xDC00);
      out[0] = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
      out[1] = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
      out[2] = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
      out[3] = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
      Count += 4;
      ++i;
    } else {
      // Lone surrogates keep the three-byte form, which the reader accepts.
      out[0] = static_cast<std::uint8_t>(0xE0 | (c >> 12));
      out[1] = static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F));
      out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
      Count += 3;
    }
  }
}

}  // namespace scandroft
