// Typed attribute values and the structure messages of EVXXMLReader.
#include <atomic>
#include <cstdlib>
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_reader/xml_text.h"
#include "foundations/xml_writer/xml_dates.h"

namespace scandroft {

namespace {

constexpr int kNoOverride = 1 << 30;
std::atomic<int> LocalOffsetOverride{kNoOverride};

AnsiString Quoted(AnsiStringView S) { return "\"" + AnsiString(S) + "\""; }

[[noreturn]] void Raise(const AnsiString& Message) { throw EVXXMLReader(Message); }

WideStringView Trimmed(WideStringView S) {
  std::size_t b = 0, e = S.size();
  while (b < e && S[b] <= 0x20) ++b;
  while (e > b && S[e - 1] <= 0x20) --e;
  return S.substr(b, e - b);
}

// Characters From..To (counting from 1) as a decimal number; 0 when they
// are not one.
int NumberAt(const AnsiString& S, std::size_t From, std::size_t To) {
  if (S.size() < From) return 0;
  AnsiString part = S.substr(From - 1, To - From + 1);
  if (part.empty()) return 0;
  std::size_t i = (part[0] == '+' || part[0] == '-') ? 1 : 0;
  if (i == part.size()) return 0;
  for (std::size_t k = i; k < part.size(); ++k)
    if (part[k] < '0' || part[k] > '9') return 0;
  return std::atoi(part.c_str());
}

bool IsNumberAt(const AnsiString& S, std::size_t From, std::size_t To) {
  for (std::size_t k = From; k <= To; ++k)
    if (k > S.size() || S[k - 1] < '0' || S[k - 1] > '9') return false;
  return true;
}

}  // namespace

void RaiseXMLInvalidAttribute(AnsiStringView Attribute, AnsiStringView ElementType) {
  Raise(Quoted(Attribute) + " is not a valid attribute for an element of type " + Quoted(ElementType));
}
void RaiseXMLMissingAttribute(AnsiStringView Attribute, AnsiStringView ElementType) {
  Raise("Missing required attribute " + AnsiString(Attribute) + " for an element of type " +
        Quoted(ElementType));
}
void RaiseXMLInvalidChild(AnsiStringView Child, AnsiStringView ElementType) {
  Raise(Quoted(Child) + " is not a child element for an element of type " + Quoted(ElementType));
}
void RaiseXMLMissingChild(AnsiStringView Child, AnsiStringView ElementType) {
  Raise("Missing required child element " + Quoted(Child) + " for an element of type " +
        Quoted(ElementType));
}
void RaiseXMLMustBeEmpty(AnsiStringView ElementType) {
  Raise("Elements of type " + Quoted(ElementType) + " must be empty");
}
void RaiseXMLNoAttributes(AnsiStringView ElementType) {
  Raise("Elements of type " + Quoted(ElementType) + " must not have any attributes");
}
void RaiseXMLNoChildElements(AnsiStringView ElementType) {
  Raise("Elements of type " + Quoted(ElementType) + " must not contain any child elements");
}
void RaiseXMLTagMismatch(AnsiStringView Open, AnsiStringView Close) {
  Raise("Opening tag " + Quoted(Open) + " does not correspond with closing tag " + Quoted(Close));
}
void RaiseXMLInvalidValue(AnsiStringView Value, AnsiStringView TypeName) {
  Raise(Quoted(Value) + " is not a valid value for type " + Quoted(TypeName));
}

TVXDataFormat ValueAsDataFormat(AnsiStringView S) {
  for (int f = 0; f < kDataFormatCount; ++f)
    if (!S.empty() && S == DataFormatNames[f]) return static_cast<TVXDataFormat>(f);
  RaiseXMLInvalidValue(S, "DataFormat");
}

void TVXXMLReader::SetLocalOffsetForTesting(std::optional<int> Minutes) {
  LocalOffsetOverride = Minutes ? *Minutes : kNoOverride;
}

void TVXXMLReader::ValueAsAnsi(AnsiString& S) const {
  AnsiString raw = xmltext::WideToAnsi(Trimmed(Value));
  S.clear();
  S.reserve(raw.size());
  for (char c : raw) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    if (c == ' ' && !S.empty() && S.back() == ' ') continue;
    S.push_back(c);
  }
}

AnsiString TVXXMLReader::ValueAsAnsi() const {
  AnsiString s;
  ValueAsAnsi(s);
  return s;
}

bool TVXXMLReader::ValueAsBoolean() {
  Value = WideString(Trimmed(Value));
  if (Value == u"1" || Value == u"true") return true;
  if (Value == u"0" || Value == u"false") return false;
  Raise(Quoted(xmltext::WideToAnsi(Value)) + " is not a valid boolean value (reached byte offset " +
        std::to_string(BytePosition()) + ")");
}

TDateTime TVXXMLReader::ValueAsDate() const {
  AnsiString s = ValueAsAnsi();
  double date;
  if (!xmldates::TryEncodeDate(NumberAt(s, 1, 4), NumberAt(s, 6, 7), NumberAt(s, 9, 10), date))
    RaiseXMLInvalidValue(s, "xsd:date");
  return date;
}

TDateTime TVXXMLReader::ValueAsDateTime() const {
  AnsiString s = ValueAsAnsi();
  double date, time;
  if (!xmldates::TryEncodeDate(NumberAt(s, 1, 4), NumberAt(s, 6, 7), NumberAt(s, 9, 10), date) ||
      !xmldates::TryEncodeTime(NumberAt(s, 12, 13), NumberAt(s, 15, 16), NumberAt(s, 18, 19), time))
    RaiseXMLInvalidValue(s, "xsd:dateTime");
  double value = xmldates::CombineDateTime(date, time);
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
    value += (local - written) / 1440.0;
  }
  return value;
}

}  // namespace scandroft
