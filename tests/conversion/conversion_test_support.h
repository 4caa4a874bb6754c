// What the conversion tests share: the committed fixtures and a look into
// the converter's temporary folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace scandroft {
class TVXEditorData;
class TMSWBaseDocument;
class TWideStrings;
}

namespace scandroft::test {

// The text of two_pages.pdf (and compressed.pdf): two pages in reading
// order (each block ends in an empty line), one form feed.
inline const std::string kTwoPagesText =
    "Gr\u00fc\u00dfe aus K\u00f6ln\nZweite Zeile: na\u00efve fa\u00e7ade\n\n\f"
    "Caf\u00e9 cr\u00e8me \u20ac5\n\u4e2d\u6587\U0001d11e\n\n";

// The path of a committed fixture.
std::string Fixture(const std::string& name);
// The names of the converter's temporary files ("mxr…") in a folder.
std::vector<std::string> MxrFiles(const std::string& folder);
// The message of the conversion error (EConvertDocument) action raises;
// "(no error)" when it raises none.
std::string ConversionError(const std::function<void()>& action);
// The whole text of data, as UTF-8.
std::string Utf8Text(TVXEditorData& data);
// A reader's lines joined as they stand (as the converter writes Word
// lines), as UTF-8.
std::string LinesText(const TMSWBaseDocument& document);
// Each line of a list, as UTF-8.
std::vector<std::string> Utf8Lines(const TWideStrings& lines);

}  // namespace scandroft::test
