/*
 * Maps the program's clipboard formats to MIME types and turns what other programs offer back into
 * the program's bytes. MimeTypesOf names what a copy goes out as; ForeignRead first asks
 * ForeignHasFormat, and all three find a named format's type through TypeOfName, so reading and
 * writing agree. HTML takes its own path, where AddressOf and HtmlFormatBlock put a header before
 * the markup.
 */
#include "editor_controls/qt/mime_formats.h"

#include <cctype>
#include <cstdio>

#include <QMimeData>

namespace scandroft {

namespace {

struct TNamedType {
  const char* Name;
  const char* Mime;
};

constexpr TNamedType kNamedTypes[] = {
    {"Orvane Editor Data", "application/x-orvane-editor-data"},
    {"Plain Text Column Selection", "application/x-orvane-column-selection"},
    {"Clipboard Viewer Ignore", "application/x-clipboard-viewer-ignore"},
    {"Tessaly Clip", "application/x-tessaly-clip"},
    {"Tessaly Collection", "application/x-tessaly-collection"},
    {"HTML Format", "text/html"},
};

// A name of no table row: "application/x-" and its letters and digits in
// lower case, anything else as "-".
QString GeneratedType(AnsiStringView name) {
  QString type = "application/x-";
  for (char c : name) {
    // std::isalnum is undefined for negative values, hence the cast. Each byte from 128 up gives
    // its own dash, so a two-byte UTF-8 letter becomes "--".
    const unsigned char u = static_cast<unsigned char>(c);
    type += (u < 128 && std::isalnum(u)) ? QChar(std::tolower(u)) : QChar('-');
  }
  return type;
}

QString TypeOfName(AnsiStringView name) {
  for (const TNamedType& t : kNamedTypes)
    if (name == t.Name) return t.Mime;
  return GeneratedType(name);
}

}  // namespace

AnsiString AddressOf(const QByteArray& bytes) {
  QString text;
  // A zero second byte marks little-endian UTF-16 whose first character is below U+0100: 'h', 0,
  // 't', 0 is read as UTF-16, "http" as UTF-8.
  if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[1] == '\0') {
    text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
  } else {
    text = QString::fromUtf8(bytes);
  }
  return text.section('\n', 0, 0).trimmed().toStdString();
}

bool IsTextFormat(TClipFormat format) { return format == cfText || format == cfUnicodeText; }

bool IsHtmlFormatName(AnsiStringView name) { return name == "HTML Format"; }

QStringList MimeTypesOf(TClipFormat format, AnsiStringView name) {
  if (IsTextFormat(format)) return {kMimeUtf8Text, kMimePlainText};
  return {TypeOfName(name)};
}

bool ForeignHasFormat(const QMimeData& data, TClipFormat format, AnsiStringView name) {
  if (IsTextFormat(format)) return data.hasText();
  return data.hasFormat(TypeOfName(name));
}

std::optional<AnsiString> ForeignRead(const QMimeData& data, TClipFormat format,
                                      AnsiStringView name) {
  if (!ForeignHasFormat(data, format, name)) return std::nullopt;
  if (IsTextFormat(format)) return data.text().toUtf8().toStdString();
  if (IsHtmlFormatName(name)) {
    AnsiString url;
    // The first type that yields a non-empty address wins; with none, the header gets no SourceURL
    // line.
    for (const char* type : {"text/x-moz-url-priv", "chromium/x-source-url"})
      if (url.empty() && data.hasFormat(type)) url = AddressOf(data.data(type));
    return HtmlFormatBlock(url, data.html().toUtf8().toStdString());
  }
  return data.data(TypeOfName(name)).toStdString();
}

AnsiString HtmlFormatBlock(AnsiStringView sourceUrl, AnsiStringView html) {
  AnsiString header = "Version:0.9\r\nStartHTML:0000000000\r\n";
  if (!sourceUrl.empty()) header += "SourceURL:" + AnsiString(sourceUrl) + "\r\n";
  char digits[11];
  // Ten digits replace ten zeros, so the length measured here stays right: without an address, 13
  // + 22 bytes give 0000000035. StartHTML precedes the address, so find cannot hit zeros inside
  // it.
  std::snprintf(digits, sizeof digits, "%010zu", header.size());
  header.replace(header.find("0000000000"), 10, digits);
  return header + AnsiString(html);
}

}  // namespace scandroft
