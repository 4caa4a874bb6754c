/*
 * Maps encoding names to data formats and runs the template ReadDeclarationOn on two kinds of
 * source, the reader's XmlSource and editor data. The template lower-cases the encoding value and
 * passes it to FormatOfEncodingName, whose false answer it turns into an exception.
 * EditorDataSource gives editor data the methods the template calls, so both go through the same
 * recognition. On the editor path the caller's cursor moves, and the data's format may change even
 * when the answer is false.
 */
#include "foundations/xml_reader/xml_declaration.h"

#include "foundations/editdata/binary_data.h"

#include <cstring>
#include <string>

#include "foundations/unicode/unicode_tables.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_reader/xml_source.h"
#include "foundations/xml_reader/xml_text.h"

namespace scandroft::xmlsource {

namespace {

struct NamedFormat {
  const char* Name;
  TVXDataFormat Format;
};

// Names are compared exactly with lower-cased input, so an entry with a capital letter would never
// match. Latin numbers part from the ISO part numbers after 4: l5 is part 9, l6 is part 10 and l10
// is part 16.
const NamedFormat kNames[] = {
    {"windows-1250", dfWin1250}, {"windows-1251", dfWin1251}, {"windows-1252", dfWin1252},
    {"windows-1253", dfWin1253}, {"windows-1254", dfWin1254}, {"windows-1255", dfWin1255},
    {"windows-1256", dfWin1256}, {"windows-1257", dfWin1257}, {"windows-1258", dfWin1258},
    {"windows-874", dfWin874},   {"tis-620", dfWin874},       {"windows-932", dfWin932},
    {"ms_kanji", dfWin932},      {"csshiftjis", dfWin932},    {"windows-936", dfWin936},
    {"gbk", dfWin936},           {"cp936", dfWin936},         {"ms936", dfWin936},
    {"windows-949", dfWin949},   {"windows-950", dfWin950},   {"big5", dfWin950},
    {"csbig5", dfWin950},
    {"csisolatin1", dfISO8859_1}, {"l1", dfISO8859_1}, {"cp819", dfISO8859_1}, {"ibm819", dfISO8859_1},
    {"csisolatin2", dfISO8859_2}, {"l2", dfISO8859_2},
    {"csisolatin3", dfISO8859_3}, {"l3", dfISO8859_3},
    {"csisolatin4", dfISO8859_4}, {"l4", dfISO8859_4},
    {"csisolatin5", dfISO8859_9}, {"l5", dfISO8859_9},
    {"csisolatin6", dfISO8859_10}, {"l6", dfISO8859_10},
    {"csisolatin7", dfISO8859_13}, {"l7", dfISO8859_13},
    {"csisolatin8", dfISO8859_14}, {"l8", dfISO8859_14},
    {"csisolatin9", dfISO8859_15}, {"l9", dfISO8859_15},
    {"csisolatin10", dfISO8859_16}, {"l10", dfISO8859_16},
    {"koi8-r", dfKOI8R}, {"cskoi8r", dfKOI8R}, {"koi8-u", dfKOI8U}, {"cskoi8u", dfKOI8U},
};

// These names change nothing about the format: a document already being read as UTF-8 stays so
// even if it names utf-16.
const char* const kUnicodeNames[] = {
    "utf-8",    "csunicode", "unicode", "utf-16", "utf-16le",        "utf-16be",
    "iso-10646-ucs-2", "ucs-2", "ucs2", "csucs2", "utf-32", "utf-32le", "utf-32be",
    "iso-10646-ucs-4", "ucs-4", "ucs4", "csucs4",
};

struct IsoPart {
  int Number;
  TVXDataFormat Format;
};
// There is no part 12, so iso-8859-12 counts as unsupported.
const IsoPart kIso[] = {
    {1, dfISO8859_1},   {2, dfISO8859_2},   {3, dfISO8859_3},   {4, dfISO8859_4},
    {5, dfISO8859_5},   {6, dfISO8859_6},   {7, dfISO8859_7},   {8, dfISO8859_8},
    {9, dfISO8859_9},   {10, dfISO8859_10}, {11, dfISO8859_11}, {13, dfISO8859_13},
    {14, dfISO8859_14}, {15, dfISO8859_15}, {16, dfISO8859_16},
};

const IsoPart kDos[] = {
    {437, dfDOS437}, {737, dfDOS737}, {775, dfDOS775}, {850, dfDOS850}, {852, dfDOS852},
    {855, dfDOS855}, {857, dfDOS857}, {860, dfDOS860}, {861, dfDOS861}, {862, dfDOS862},
    {863, dfDOS863}, {864, dfDOS864}, {865, dfDOS865}, {866, dfDOS866}, {869, dfDOS869},
};

}  // namespace

// Format is written only when the result is true and keep is false. Callers must look at keep
// first, since the template passes a format it has not initialised.
bool FormatOfEncodingName(AnsiStringView name, TVXDataFormat& format, bool& keep) {
  keep = false;
  for (const char* n : kUnicodeNames)
    if (name == n) {
      keep = true;
      return true;
    }
  for (const NamedFormat& n : kNames)
    if (name == n.Name) {
      format = n.Format;
      return true;
    }
  if (name == "us-ascii" || name == "ascii") {
    format = Default8BitDataFormat;
    return true;
  }
  for (const IsoPart& p : kIso) {
    std::string n = std::to_string(p.Number);
    if (name == "iso_8859-" + n || name == "iso-8859-" + n) {
      format = p.Format;
      return true;
    }
  }
  for (const IsoPart& p : kDos) {
    std::string n = std::to_string(p.Number);
    // Code page 437 is found as 437, cp437, ibm437 or csibm437.
    if (name == n || name == "cp" + n || name == "ibm" + n || name == "csibm" + n) {
      format = p.Format;
      return true;
    }
  }
  return false;
}

bool ReadDeclaration(XmlSource& s, bool stopAtEncoding) {
  return ReadDeclarationOn(s, stopAtEncoding);
}

}  // namespace scandroft::xmlsource

namespace scandroft {

namespace {

// Editor data seen as a declaration source.
struct EditorDataSource {
  // Both members are references, so the adapter works directly on the caller's data and cursor and
  // must not outlive them.
  TVXEditorDataBinary& Data;
  TVXDataCursor& Cursor;
  bool AtEnd() const { return Cursor.Position >= Data.Size; }
  char16_t ReadNext() { return Data.ReadNext(Cursor); }
  // Counts from position 0 and not from the cursor; the template adds the current position itself
  // where it needs to.
  bool HasBytes(std::int64_t count) const { return count <= Data.Size; }
  int MinBytes() const { return Data.MinBytesPerChar; }
  TVXDataFormat Format() const { return Data.Format; }
  void SetFormat(TVXDataFormat f) { Data.SetDataFormat(f); }
  void Rewind() {
    Cursor.Position = 0;
    Data.LocateCursor(Cursor);
  }
  std::int64_t Save() const { return Cursor.Position; }
};

}  // namespace

bool ReadXMLDeclaration(TVXEditorDataBinary& data, TVXDataCursor& cursor, bool stopAtEncoding) {
  data.SetDataFormat(data.Format);  // the derived values, when not set up yet
  // Built only after the format is set, because the template begins by asking MinBytes to see
  // whether eight characters exist.
  EditorDataSource source{data, cursor};
  return xmlsource::ReadDeclarationOn(source, stopAtEncoding);
}

}  // namespace scandroft
