// The program's clipboard formats as MIME types, for the clipboard and for
// drag and drop, and what other programs offer read back into them.
#pragma once

#include <optional>

#include <QStringList>

#include "editor_model/clipboard/clipboard_backend.h"

class QByteArray;
class QMimeData;

namespace scandroft {

inline constexpr char kMimeUtf8Text[] = "text/plain;charset=utf-8";
inline constexpr char kMimePlainText[] = "text/plain";
inline constexpr char kMimeUriList[] = "text/uri-list";
inline constexpr char kMimeMozUrl[] = "text/x-moz-url";
// Set with the viewer-ignore marker, so password managers' rules apply.
inline constexpr char kMimeKdePasswordHint[] = "x-kde-passwordManagerHint";

// The types a format goes out as: both text types for either text format,
// application/x-... for a named one. name: what the format was registered
// with (empty for the text formats).
QStringList MimeTypesOf(TClipFormat format, AnsiStringView name);
bool IsTextFormat(TClipFormat format);
bool IsHtmlFormatName(AnsiStringView name);

// A format as another program's data holds it: text as UTF-8, "HTML Format"
// as a header with the page's address (from text/x-moz-url-priv or
// chromium/x-source-url) before the HTML; nullopt when it is not there.
bool ForeignHasFormat(const QMimeData& data, TClipFormat format, AnsiStringView name);
std::optional<AnsiString> ForeignRead(const QMimeData& data, TClipFormat format,
                                      AnsiStringView name);

// The address on the first line of text/x-moz-url or
// text/x-moz-url-priv (UTF-16 from Firefox, else UTF-8).
AnsiString AddressOf(const QByteArray& bytes);

// "Version:0.9", "StartHTML:" (the header's length), "SourceURL:", then html.
AnsiString HtmlFormatBlock(AnsiStringView sourceUrl, AnsiStringView html);

}  // namespace scandroft
