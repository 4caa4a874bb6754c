/*
 * Turns the property sets of a compound file into fields and printable text. ForEachProperty walks
 * the raw bytes of one set and hands decoded values to the lambdas in the ReadFrom methods, which
 * sort them into fields by id. An exception raised on damaged data ends in ReadFrom, which leaves
 * that set's fields at their defaults. Text then prints the fields that are not empty or zero.
 */
#include "conversion/cfb/summary_information.h"

#include <vector>

#include "conversion/cfb/compound_file.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {

namespace {

constexpr std::uint32_t kVtI2 = 2, kVtI4 = 3, kVtLpstr = 30, kVtLpwstr = 31, kVtFiletime = 64;
constexpr std::uint32_t kCodePageId = 1;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeToUnix = 11644473600;

std::uint32_t U32(std::string_view s, std::size_t at) {
  // Comparing at with the size first keeps the subtraction from wrapping. With 10 bytes, 6 passes,
  // while 7 leaves only 3 and raises.
  if (at > s.size() || s.size() - at < 4)
    throw ECompoundFile("A property set is damaged: an offset lies outside it.");
  std::uint32_t v = 0;
  // Starts from the highest byte: 01 02 00 00 gives 0x201, or 513. The cast keeps bytes from 0x80
  // up from being sign-extended.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

std::string_view Bytes(std::string_view s, std::size_t at, std::uint64_t count) {
  if (at > s.size() || s.size() - at < count)
    throw ECompoundFile("A property set is damaged: a value runs past its end.");
  return s.substr(at, static_cast<std::size_t>(count));
}

WideString TrimNuls(WideString text) {
  while (!text.empty() && text.back() == 0) text.pop_back();
  return text;
}

TDateTime FileTimeToLocal(std::uint64_t time) {
  if (time == 0) return 0;
  // The unit is 100 ns, so 116444736000000000 gives second 0 of Unix time; the remainder times 100
  // is in nanoseconds.
  const std::int64_t seconds = static_cast<std::int64_t>(time / 10000000) - kFileTimeToUnix;
  return UnixToDateTime(seconds, static_cast<long>(time % 10000000) * 100);
}

std::int32_t Minutes(std::uint64_t span) {
  // 600000000 units of 100 ns make a minute: a span of 18000000000 gives 30. Results too large for
  // the field are capped.
  const std::uint64_t minutes = span / 600000000;
  return minutes > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(minutes);
}

// A set's stream; empty when the file has none.
std::string ReadSet(const TCompoundFile& file, const char16_t* name) {
  std::unique_ptr<TCompoundStream> stream = file.OpenStream(name);
  return stream ? stream->ReadAll() : std::string();
}

void AddLine(WideString& out, const char* name, const WideString& value) {
  if (value.empty()) return;
  out += Utf8ToWide(name) + u": " + value + u"\n";
}

void AddLine(WideString& out, const char* name, std::int32_t value) {
  if (value != 0) AddLine(out, name, Utf8ToWide(std::to_string(value)));
}

void AddTime(WideString& out, const char* name, TDateTime value) {
  if (value != 0) AddLine(out, name, Utf8ToWide(FormatDateTime("yyyy-mm-dd hh:nn:ss", value)));
}

}  // namespace

void ForEachProperty(std::string_view stream,
                     const std::function<void(std::uint32_t, const TPropertyValue&)>& visit) {
  if (stream.empty()) return;
  const std::uint32_t sectionAt = U32(stream, 44);
  // Runs from the section's start to the stream's end. For an offset past the end, min makes the
  // count 0 instead of letting it wrap, and Bytes raises.
  const std::string_view section = Bytes(stream, sectionAt, stream.size() - std::min<std::size_t>(sectionAt, stream.size()));
  const std::uint32_t count = U32(section, 4);
  if (count > section.size() / 8) throw ECompoundFile("A property set is damaged: too many properties.");
  struct TRaw {
    std::uint32_t Id, Type;
    std::size_t At;
  };
  // Two passes: the code page may be listed after texts that need it, so no value is decoded until
  // the whole list has been read.
  std::vector<TRaw> raws;
  TVXDataFormat format = dfWin1252;
  int codePage = 1252;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t id = U32(section, 8 + 8 * std::size_t{i});
    // Offsets count from the section's start, not the stream's. For i = 2 the id is at 24 and the
    // offset at 28.
    const std::size_t at = U32(section, 12 + 8 * std::size_t{i});
    const std::uint32_t type = U32(section, at) & 0xFFFF;
    if (id == kCodePageId && type == kVtI2) {
      // Taken as unsigned: 65001 would be -535 in a signed 16-bit value and miss the UTF-8 test
      // below.
      codePage = static_cast<std::uint16_t>(U32(section, at + 4) & 0xFFFF);
      format = codePage == 65001 ? dfUTF8 : DataFormatFromCodePage(codePage);
    }
    raws.push_back({id, type, at + 4});
  }
  for (const TRaw& raw : raws) {
    TPropertyValue value;
    switch (raw.Type) {
      case kVtI4:
        value.Integer = static_cast<std::int32_t>(U32(section, raw.At));
        break;
      case kVtLpstr: {
        const std::uint32_t length = U32(section, raw.At);
        const std::string_view bytes = Bytes(section, raw.At + 4, length);
        value.Kind = TPropertyValue::pvText;
        // Code page 1200 keeps even these texts in UTF-16.
        value.Text = codePage == 1200 ? DecodeText(bytes, dfUTF16LE) : DecodeText(bytes, format);
        value.Text = TrimNuls(std::move(value.Text));
        break;
      }
      case kVtLpwstr: {
        const std::uint32_t length = U32(section, raw.At);
        value.Kind = TPropertyValue::pvText;
        // The length counts 16-bit units, not bytes. Doubling it in 64 bits keeps 0x80000000 from
        // wrapping to 0 and passing the check in Bytes.
        value.Text = TrimNuls(DecodeText(Bytes(section, raw.At + 4, std::uint64_t{length} * 2), dfUTF16LE));
        break;
      }
      case kVtFiletime:
        value.Kind = TPropertyValue::pvTime;
        value.Time = U32(section, raw.At) | std::uint64_t{U32(section, raw.At + 4)} << 32;
        break;
      // Continues the for loop, so visit is not called for other types, kVtI2 among them.
      default: continue;
    }
    visit(raw.Id, value);
  }
}

void TSummaryProperties::ReadFrom(const TCompoundFile& file) {
  TSummaryProperties read;
  try {
    ForEachProperty(ReadSet(file, u"\x05SummaryInformation"),
                    [&read](std::uint32_t id, const TPropertyValue& v) {
      // The kind is not checked: a value of another kind has the member read here at its default,
      // so a text under id 14 gives a page count of 0.
      switch (id) {
        case 2: read.Title = v.Text; break;
        case 3: read.Subject = v.Text; break;
        case 4: read.Author = v.Text; break;
        case 5: read.Keywords = v.Text; break;
        case 6: read.Comments = v.Text; break;
        case 7: read.Template = v.Text; break;
        case 8: read.LastAuthor = v.Text; break;
        case 9: read.RevNumber = v.Text; break;
        case 10: read.EditTime = Minutes(v.Time); break;
        case 11: read.LastPrinted = FileTimeToLocal(v.Time); break;
        case 12: read.Created = FileTimeToLocal(v.Time); break;
        case 13: read.LastSaved = FileTimeToLocal(v.Time); break;
        case 14: read.PageCount = v.Integer; break;
        case 15: read.WordCount = v.Integer; break;
        case 16: read.CharCount = v.Integer; break;
        case 18: read.AppName = v.Text; break;
        default: break;
      }
    });
  } catch (const Exception&) {
    // A damaged set costs its properties, never the document's text.
    read = TSummaryProperties();
  }
  // Replaces only the base part; a derived object's own fields stay as they are.
  TSummaryProperties::operator=(read);
}

WideString TSummaryProperties::Text() const {
  WideString out;
  AddLine(out, "Title", Title);
  AddLine(out, "Subject", Subject);
  AddLine(out, "Author", Author);
  AddLine(out, "Keywords", Keywords);
  AddLine(out, "Comments", Comments);
  AddLine(out, "Template", Template);
  AddLine(out, "LastAuthor", LastAuthor);
  AddLine(out, "RevNumber", RevNumber);
  AddLine(out, "AppName", AppName);
  AddLine(out, "EditTime", EditTime);
  AddTime(out, "Created", Created);
  AddTime(out, "LastSaved", LastSaved);
  AddTime(out, "LastPrinted", LastPrinted);
  AddLine(out, "PageCount", PageCount);
  AddLine(out, "WordCount", WordCount);
  AddLine(out, "CharCount", CharCount);
  return out;
}

void TQDISummaryInformation::ReadFrom(const TCompoundFile& file) {
  // Has to come first, since Clear also resets the base fields that the next call fills.
  Clear();
  TSummaryProperties::ReadFrom(file);
  TQDISummaryInformation read;
  try {
    // The literal is split because D is a hex digit: joined, the escape would be read as \x05D, a
    // single character 0x5D, and the stream would not be found.
    ForEachProperty(ReadSet(file, u"\x05" u"DocumentSummaryInformation"),
                    [&read](std::uint32_t id, const TPropertyValue& v) {
      switch (id) {
        case 2: read.Category = v.Text; break;
        case 3: read.PresentationTarget = v.Text; break;
        case 4: read.ByteCount = v.Integer; break;
        case 5: read.LineCount = v.Integer; break;
        case 6: read.ParagraphCount = v.Integer; break;
        case 7: read.SlideCount = v.Integer; break;
        case 8: read.NoteCount = v.Integer; break;
        case 9: read.HiddenSlideCount = v.Integer; break;
        case 10: read.MMClipCount = v.Integer; break;
        case 14: read.Manager = v.Text; break;
        case 15: read.Company = v.Text; break;
        case 17: read.CharCount2 = v.Integer; break;
        default: break;
      }
    });
  } catch (const Exception&) {
    // The fields below keep their cleared values, while those of the first set, already read, are
    // kept.
    return;
  }
  // Copied one by one: assigning read as a whole would overwrite the base fields with its empty
  // ones.
  Category = read.Category;
  PresentationTarget = read.PresentationTarget;
  Manager = read.Manager;
  Company = read.Company;
  ByteCount = read.ByteCount;
  LineCount = read.LineCount;
  ParagraphCount = read.ParagraphCount;
  SlideCount = read.SlideCount;
  NoteCount = read.NoteCount;
  HiddenSlideCount = read.HiddenSlideCount;
  MMClipCount = read.MMClipCount;
  CharCount2 = read.CharCount2;
}

WideString TQDISummaryInformation::Text() const {
  WideString out = TSummaryProperties::Text();
  AddLine(out, "Category", Category);
  AddLine(out, "PresentationTarget", PresentationTarget);
  AddLine(out, "Manager", Manager);
  AddLine(out, "Company", Company);
  AddLine(out, "ByteCount", ByteCount);
  AddLine(out, "LineCount", LineCount);
  AddLine(out, "ParagraphCount", ParagraphCount);
  AddLine(out, "SlideCount", SlideCount);
  AddLine(out, "NoteCount", NoteCount);
  AddLine(out, "HiddenSlideCount", HiddenSlideCount);
  AddLine(out, "MMClipCount", MMClipCount);
  AddLine(out, "CharCount2", CharCount2);
  return out;
}

}  // namespace scandroft
