// Recognition of the XML declaration and its encoding on the reader's source.
#pragma once

#include "foundations/unicode/data_format.h"
#include "foundations/unicode/unicode_tables.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_reader/xml_text.h"
#include "platform/strings.h"

namespace scandroft::xmlsource {

class XmlSource;

// The format an encoding name (already lower-cased) selects; sets Keep for
// the Unicode names, which keep the format found from the bytes. False for a
// name that is not supported.
bool FormatOfEncodingName(AnsiStringView name, TVXDataFormat& format, bool& keep);

// Recognises the declaration at the start of Source, switching its format by
// the byte pattern (UTF-16/32 without a mark, EBCDIC 037) and the encoding
// named; leaves the cursor after the declaration, or after the encoding's
// value with StopAtEncoding. False when there is no declaration. Raises for
// an encoding that is not supported.
bool ReadDeclaration(XmlSource& source, bool stopAtEncoding);

// The recognition itself, on any source with AtEnd, ReadNext, HasBytes,
// MinBytes, Format, SetFormat, Rewind and Save (the reader's own source and
// editor data).
template <class Source>
bool ReadDeclarationOn(Source& s, bool stopAtEncoding) {
  auto isWhite = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  if (!s.HasBytes(8 * s.MinBytes())) return false;
  s.Rewind();
  // Reads one character, or 0xFFFF at the end (never a character the
  // declaration may hold).
  auto next = [&s]() -> char16_t { return s.AtEnd() ? char16_t(0xFFFF) : s.ReadNext(); };
  auto follows = [&](const char16_t* text) {
    for (; *text; ++text)
      if (next() != *text) return false;
    return true;
  };
  auto widened = [&](TVXDataFormat format) {
    s.SetFormat(format);
    return s.HasBytes(8 * s.MinBytes());
  };

  char16_t c = next();
  const bool utf8 = s.Format() == dfUTF8;
  if (utf8 && c == 0) {
    c = next();
    if (c == u'<') {  // 00 3C
      if (!widened(dfUTF16BE)) return false;
    } else if (c == 0 && next() == 0 && next() == u'<') {  // 00 00 00 3C
      if (!widened(dfUTF32BE)) return false;
    } else {
      return false;
    }
    if (!follows(u"?xml")) return false;
  } else if (c == u'<' && utf8) {
    c = next();
    if (c == 0) {
      c = next();
      if (c == u'?') {
        if (next() != 0) throw EVXXMLReader("<?xml header missing or invalid");
        if (!widened(dfUTF16LE) || !follows(u"xml")) return false;  // 3C 00 3F 00
      } else if (c == 0) {
        if (next() != 0 || next() != u'?' || next() != 0 || next() != 0 || next() != 0) return false;
        if (!widened(dfUTF32LE) || !follows(u"xml")) return false;  // 3C 00 00 00 3F 00 00 00
      } else {
        return false;
      }
    } else if (c != u'?' || !follows(u"xml")) {
      return false;
    }
  } else if (c == u'<') {
    if (!follows(u"?xml")) return false;
  } else if (utf8 && c == u'L' && next() == u'o') {  // "<?" in EBCDIC
    s.SetFormat(dfEBCDIC037);
    if (!follows(u"xml")) {
      s.SetFormat(dfUTF8);
      return false;
    }
  } else {
    return false;
  }

  // The pseudo-attributes.
  while (true) {
    do {
      c = next();
    } while (isWhite(c));
    if (c == u'?') return next() == u'>';
    if (c == u'e') {
      if (!s.HasBytes(s.Save() + 8 * s.MinBytes())) return false;
      if (!follows(u"ncoding=")) return false;
      char16_t quote = next();
      if (quote != u'"' && quote != u'\'') return false;
      AnsiString name;
      while ((c = next()) != quote) {
        if (c == 0xFFFF) return false;
        c = UnicodeLowerTable[c];
        if (c < 0x80) {
          name.push_back(static_cast<char>(c));
        } else {
          name += xmltext::CharToAnsi(c);
        }
      }
      TVXDataFormat format;
      bool keep;
      if (!FormatOfEncodingName(name, format, keep))
        throw EVXXMLReader("XML file using unsupported code page " + name);
      if (!keep) s.SetFormat(format);
      if (stopAtEncoding) return true;
      continue;
    }
    if (c < u'a' || c > u'z') return false;
    do {
      c = next();
    } while (c >= u'a' && c <= u'z');
    if (c != u'=') return false;
    char16_t quote = next();
    if (quote != u'"' && quote != u'\'') return false;
    do {
      c = next();
      if (c == 0xFFFF) return false;
    } while (c != quote);
  }
}


}  // namespace scandroft::xmlsource
