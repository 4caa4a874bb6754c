// Typed attribute values and the structure messages of EVXXMLReader.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_reader/xml_text.h"
#include "foundations/xml_writer/xml_dates.h"

namespace scandroft {

namespace {

// Zero and negative minutes are real offsets, so "no override" needs a number far outside their
// range.
constexpr int kNoOverride = 1 << 30;
std::atomic<int> LocalOffsetOverride{kNoOverride};

AnsiString Quoted(AnsiStringView s) { return "\"" + AnsiString(s) + "\""; }

[[noreturn]] void Raise(const AnsiString& message) { throw EVXXMLReader(message); }

WideStringView Trimmed(WideStringView s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] <= 0x20) ++b;
  while (e > b && s[e - 1] <= 0x20) --e;
  return s.substr(b, e - b);
}

// Characters From..To (counting from 1) as a decimal number; 0 when they
// are not one.
int NumberAt(const AnsiString& s, std::size_t from, std::size_t to) {
  if (s.size() < from) return 0;
  // A field cut short by the end of the text gives what is there: characters 6 to 7 of "2024-5"
  // give 5.
  const std::size_t end = std::min(to, s.size());
  std::size_t i = from - 1;
  if (i == end) return 0;
  const bool negative = s[i] == '-';
  if (s[i] == '+' || negative) ++i;
  if (i == end) return 0;
  int value = 0;
  for (; i < end; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

// The value as ValueAsAnsi gives it, in a buffer kept per thread: dates are
// read for every file of a history.
const AnsiString& AnsiValue(const TVXXMLReader& reader) {
  // The next call on the same thread overwrites the buffer, whichever reader it is for, so the
  // reference must be used up before that.
  thread_local AnsiString buffer;
  reader.ValueAsAnsi(buffer);
  return buffer;
}

// Stricter than NumberAt, whose 0 can also mean unreadable text: a sign or a missing character
// gives false here.
bool IsNumberAt(const AnsiString& s, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k <= to; ++k)
    if (k > s.size() || s[k - 1] < '0' || s[k - 1] > '9') return false;
  return true;
}

}  // namespace

void RaiseXMLInvalidAttribute(AnsiStringView attribute, AnsiStringView elementType) {
  Raise(Quoted(attribute) + " is not a valid attribute for an element of type " + Quoted(elementType));
}
void RaiseXMLMissingAttribute(AnsiStringView attribute, AnsiStringView elementType) {
  Raise("Missing required attribute " + AnsiString(attribute) + " for an element of type " +
        Quoted(elementType));
}
void RaiseXMLInvalidChild(AnsiStringView child, AnsiStringView elementType) {
  Raise(Quoted(child) + " is not a child element for an element of type " + Quoted(elementType));
}
void RaiseXMLMissingChild(AnsiStringView child, AnsiStringView elementType) {
  Raise("Missing required child element " + Quoted(child) + " for an element of type " +
        Quoted(elementType));
}
void RaiseXMLMustBeEmpty(AnsiStringView elementType) {
  Raise("Elements of type " + Quoted(elementType) + " must be empty");
}
void RaiseXMLNoAttributes(AnsiStringView elementType) {
  Raise("Elements of type " + Quoted(elementType) + " must not have any attributes");
}
void RaiseXMLNoChildElements(AnsiStringView elementType) {
  Raise("Elements of type " + Quoted(elementType) + " must not contain any child elements");
}
void RaiseXMLTagMismatch(AnsiStringView open, AnsiStringView close) {
  Raise("Opening tag " + Quoted(open) + " does not correspond with closing tag " + Quoted(close));
}
// Must not return: ValueAsDate and ValueAsDateTime would go on with a date that was never set, and
// ValueAsDataFormat has no result after the call.
void RaiseXMLInvalidValue(AnsiStringView value, AnsiStringView typeName) {
  Raise(Quoted(value) + " is not a valid value for type " + Quoted(typeName));
}

TVXDataFormat ValueAsDataFormat(AnsiStringView s) {
  // The test for an empty S keeps it from matching a format whose name in the table is empty.
  for (int f = 0; f < kDataFormatCount; ++f)
    if (!s.empty() && s == DataFormatNames[f]) return static_cast<TVXDataFormat>(f);
  RaiseXMLInvalidValue(s, "DataFormat");
}

void TVXXMLReader::SetLocalOffsetForTesting(std::optional<int> minutes) {
  LocalOffsetOverride = minutes ? *minutes : kNoOverride;
}

void TVXXMLReader::ValueAsAnsi(AnsiString& s) const {
  const WideStringView trimmed = Trimmed(Value);
  s.clear();
  s.reserve(trimmed.size());
  // Collapses white space as it appends: tabs and line ends become spaces, and a space after a
  // space is dropped, so "a", a line end, a tab and "b" give "a b". Working on bytes cannot split
  // a character, since the bytes of a multi-byte UTF-8 sequence are all 0x80 or above.
  const auto append = [&s](char c) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    if (c == ' ' && !s.empty() && s.back() == ' ') return;
    s.push_back(c);
  };
  bool ascii = true;
  for (char16_t c : trimmed) ascii = ascii && c < 0x80;
  if (ascii) {
    for (char16_t c : trimmed) append(static_cast<char>(c));
    return;
  }
  for (char c : xmltext::WideToAnsi(trimmed)) append(c);
}

AnsiString TVXXMLReader::ValueAsAnsi() const {
  AnsiString s;
  ValueAsAnsi(s);
  return s;
}

bool TVXXMLReader::ValueAsBoolean() {
  // Value itself is trimmed, which is why this view is not const; the caller finds the trimmed
  // text afterwards. Case matters in the comparisons below.
  Value = WideString(Trimmed(Value));
  if (Value == u"1" || Value == u"true") return true;
  if (Value == u"0" || Value == u"false") return false;
  Raise(Quoted(xmltext::WideToAnsi(Value)) + " is not a valid boolean value (reached byte offset " +
        std::to_string(BytePosition()) + ")");
}

TDateTime TVXXMLReader::ValueAsDate() const {
  const AnsiString& s = AnsiValue(*this);
  double date;
  if (!xmldates::TryEncodeDate(NumberAt(s, 1, 4), NumberAt(s, 6, 7), NumberAt(s, 9, 10), date))
    RaiseXMLInvalidValue(s, "xsd:date");
  return date;
}

TDateTime TVXXMLReader::ValueAsDateTime() const {
  // A buffer of its own, because the fraction is cut out of it below.
  thread_local AnsiString s;
  ValueAsAnsi(s);
  // A fraction of the second ("ss.123456"), kept in tenths of a microsecond.
  std::int64_t tenths = 0;
  if (s.size() > 19 && s[19] == '.') {
    std::size_t end = 20;
    // The first digit is worth 1,000,000 tenths, so ".123456" gives 1,234,560. From the eighth
    // digit on unit is 0: the digits are passed over but add nothing.
    for (std::int64_t unit = 1000000; end < s.size() && s[end] >= '0' && s[end] <= '9'; ++end, unit /= 10)
      tenths += (s[end] - '0') * unit;
    // Without the fraction an offset is back at its fixed place: "12:00:00.5+02:00" becomes
    // "12:00:00+02:00", with the sign at index 19.
    s.erase(19, end - 19);
  }
  const int hour = NumberAt(s, 12, 13), minute = NumberAt(s, 15, 16), second = NumberAt(s, 18, 19);
  double date, time;
  if (!xmldates::TryEncodeDate(NumberAt(s, 1, 4), NumberAt(s, 6, 7), NumberAt(s, 9, 10), date) ||
      !xmldates::TryEncodeTime(hour, minute, second, time))
    RaiseXMLInvalidValue(s, "xsd:dateTime");
  double value = xmldates::CombineDateTime(date, time);
  int shift = 0;  // minutes from the written offset to the local one
  // Date, time and a full offset make exactly 25 characters. Otherwise shift stays 0 and the time
  // is taken as written.
  if (s.size() == 25 && IsNumberAt(s, 21, 22) && IsNumberAt(s, 24, 25)) {
    int written = NumberAt(s, 21, 22) * 60 + NumberAt(s, 24, 25);
    if (s[19] == '-') written = -written;
    // The offset in force at that instant, so that a summer time read in
    // winter keeps its hour.
    int local = LocalOffsetOverride.load();
    if (local == kNoOverride) {
      xmldates::DateTimeParts utc = xmldates::DecodeDateTime(value - written / 1440.0);
      local = xmldates::LocalOffsetAtUtc(utc);
    }
    // Written +02:00 (120) and local +01:00 (60) give -60, so 12:00 becomes 11:00.
    shift = local - written;
  }
  if (value < 0) return value + shift / 1440.0;
  // One rounding from whole microseconds: the exact writer then writes this
  // text again.
  const std::int64_t micro = (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * 1000000 +
                             (tenths + 5) / 10 + static_cast<std::int64_t>(shift) * 60000000;
  return date + static_cast<double>(micro) / 86400e6;
}

}  // namespace scandroft
