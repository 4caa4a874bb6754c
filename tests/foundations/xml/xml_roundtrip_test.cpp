// Documents written by TVXXMLWriter come back exactly through TVXXMLReader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/unicode/data_format.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_dates.h"
#include "foundations/xml_writer/xml_writer.h"
#include "tests/foundations/xml/xml_test_util.h"
#include "tests/support/data_contents.h"

namespace scandroft {
namespace {

using xmltest::BytesStream;

// The first letter of a name tells its kind, so the reading side needs no
// knowledge of the document: attributes s(tring), b(ool), d(ate),
// m(oment: date and time), r(aw); elements t(ext), h(ex), D(ata),
// n(ode with children).
struct Attr {
  std::string Prefix, Name;
  std::u16string Text;
  bool Bool = false;
  double When = 0;
  std::string Raw;
};

struct Node {
  std::string Prefix, Name;
  std::vector<Attr> Attrs;
  std::u16string Text;
  std::string Bytes;
  TVXDataFormat Format = dfUTF8;
  std::vector<Node> Children;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : FRng(seed) {}

  int Below(int n) { return static_cast<int>(FRng() % static_cast<unsigned>(n)); }

  std::string Name(char kind) {
    static const char kStart[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    static const char kRest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789-.";
    std::string s(1, kind);
    for (int i = Below(6); i > 0; --i) s += kRest[Below(sizeof kRest - 1)];
    (void)kStart;
    return s;
  }

  std::string Prefix() {
    if (Below(3) != 0) return "";
    static const char kStart[] = "abcxyzXYZ_";
    std::string s(1, kStart[Below(sizeof kStart - 1)]);
    for (int i = Below(4); i > 0; --i) s += "q9-."[Below(4)];
    return s;
  }

  // Every kind of code unit: specials, controls, BMP characters, pairs and
  // lone surrogates.
  std::u16string Text() {
    std::u16string s;
    for (int i = Below(24); i > 0; --i) {
      switch (Below(8)) {
        case 0: s += u"\"&<>'\t\n\r]"[Below(9)]; break;
        case 1: s += static_cast<char16_t>(Below(0x20)); break;
        case 2: s += static_cast<char16_t>(0x80 + Below(0x780)); break;
        case 3: s += static_cast<char16_t>(0x800 + Below(0xD000)); break;
        case 4: {
          char32_t cp = 0x10000 + static_cast<char32_t>(Below(0x100000));
          s += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
          s += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
          break;
        }
        case 5:
          if (Below(2) == 0) {
            s += static_cast<char16_t>(0xD800 + Below(0x800));
          } else {
            // The stand-ins of lone surrogates and their escape, genuine.
            const char32_t cp = 0x10F7FF + static_cast<char32_t>(Below(0x801));
            s += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            s += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
          }
          break;
        case 6: s += static_cast<char16_t>(0xE000 + Below(0x2000)); break;
        default: s += static_cast<char16_t>(0x20 + Below(0x5F)); break;
      }
    }
    return s;
  }

  std::string Bytes() {
    std::string b;
    for (int i = Below(20); i > 0; --i) b += static_cast<char>(Below(256));
    return b;
  }

  // A whole day, or a time of day that avoids the hours in which daylight
  // saving time starts or ends.
  double When(bool withTime) {
    double date, time = 0;
    xmldates::TryEncodeDate(1950 + Below(150), 1 + Below(12), 1 + Below(28), date);
    if (withTime) {
      int hour = Below(22);
      if (hour >= 2) hour += 2;
      xmldates::TryEncodeTime(hour, Below(60), Below(60), time);
    }
    return date + time;
  }

  Node Element(int depth) {
    Node n;
    n.Prefix = Prefix();
    int kind = depth >= 4 ? Below(3) : Below(4);
    n.Name = Name("thDn"[kind]);
    if (kind == 2) {
      n.Prefix.clear();
      n.Name = "Data";
      do {
        n.Format = static_cast<TVXDataFormat>(Below(kDataFormatCount));
      } while (!IsDefinedFormat(n.Format));
      n.Bytes = Bytes();
      // Data holds whole characters only.
      int width = n.Format == dfUTF16LE || n.Format == dfUTF16BE ? 2
                  : n.Format == dfUTF32LE || n.Format == dfUTF32BE ? 4 : 1;
      n.Bytes.resize(n.Bytes.size() - n.Bytes.size() % width);
      return n;
    }
    for (int i = Below(4); i > 0; --i) {
      Attr a;
      a.Prefix = Prefix();
      char k = "sbdmr"[Below(5)];
      a.Name = Name(k);
      if (k == 's') a.Text = Text();
      if (k == 'b') a.Bool = Below(2) == 1;
      if (k == 'd' || k == 'm') a.When = When(k == 'm');
      if (k == 'r') a.Raw = std::to_string(static_cast<int>(FRng()));
      n.Attrs.push_back(a);
    }
    if (kind == 0) n.Text = Text();
    if (kind == 1) n.Bytes = Bytes();
    if (kind == 3)
      for (int i = Below(4); i > 0; --i) n.Children.push_back(Element(depth + 1));
    return n;
  }

 private:
  std::mt19937 FRng;
};

std::string Qualified(const std::string& prefix, const std::string& name) {
  return prefix.empty() ? name : prefix + ":" + name;
}

void Write(TVXXMLWriter& w, const Node& n) {
  const std::string name = Qualified(n.Prefix, n.Name);
  if (n.Name == "Data") {
    // As the data classes write it: the format, then the digits raw.
    w.OpenElement(name);
    std::string_view format = DataFormatNames[n.Format];
    w.WriteAttribute("format", std::u16string(format.begin(), format.end()));
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : n.Bytes) {
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    if (!hex.empty()) w.WriteRaw(hex);
    w.CloseElement(name);
    return;
  }
  w.OpenElement(name);
  for (const Attr& a : n.Attrs) {
    const std::string an = Qualified(a.Prefix, a.Name);
    switch (a.Name[0]) {
      case 's': w.WriteAttribute(an, a.Text); break;
      case 'b': w.WriteBoolAttribute(an, a.Bool); break;
      case 'd': w.WriteDateAttribute(an, a.When); break;
      case 'm': w.WriteDateTimeAttribute(an, a.When); break;
      default: w.WriteRawAttribute(an, a.Raw); break;
    }
  }
  switch (n.Name[0]) {
    case 't':
      if (!n.Text.empty()) w.WriteText(n.Text);
      break;
    case 'h':
      if (!n.Bytes.empty()) w.WriteHexText(n.Bytes);
      break;
    default:
      for (const Node& c : n.Children) Write(w, c);
      break;
  }
  w.CloseElement(name);
}

// Reads the element whose start tag NextElement has just returned.
Node Read(TVXXMLReader& r) {
  Node n;
  n.Prefix = r.Prefix;
  n.Name = r.Name;
  if (n.Name == "Data") {
    std::unique_ptr<TVXEditorDataBigBuffer> data = r.ReadDataElement();
    n.Format = data->Format;
    n.Bytes = test::AllBytes(*data);
    if (!n.Bytes.empty()) {
      EXPECT_EQ(r.Name, "Data");
    }
    return n;
  }
  while (r.NextAttribute()) {
    Attr a;
    a.Prefix = r.Prefix;
    a.Name = r.Name;
    switch (a.Name[0]) {
      case 's': a.Text = r.Value; break;
      case 'b': a.Bool = r.ValueAsBoolean(); break;
      case 'd': a.When = r.ValueAsDate(); break;
      case 'm': a.When = r.ValueAsDateTime(); break;
      default: a.Raw = r.ValueAsAnsi(); break;
    }
    n.Attrs.push_back(a);
  }
  switch (n.Name[0]) {
    case 't': r.ReadElementText(n.Name, n.Text); break;
    case 'h': r.ReadElementHex(n.Name, n.Bytes); break;
    default:
      if (r.HasContent) {
        while (r.NextElement()) n.Children.push_back(Read(r));
        EXPECT_EQ(r.Name, n.Name);
      }
      break;
  }
  return n;
}

void ExpectSame(const Node& a, const Node& b, const std::string& path) {
  const std::string here = path + "/" + a.Name;
  ASSERT_EQ(a.Prefix, b.Prefix) << here;
  ASSERT_EQ(a.Name, b.Name) << here;
  ASSERT_EQ(a.Attrs.size(), b.Attrs.size()) << here;
  for (std::size_t i = 0; i < a.Attrs.size(); ++i) {
    const Attr &x = a.Attrs[i], &y = b.Attrs[i];
    EXPECT_EQ(x.Prefix, y.Prefix) << here;
    EXPECT_EQ(x.Name, y.Name) << here;
    EXPECT_EQ(x.Text, y.Text) << here << "@" << x.Name;
    EXPECT_EQ(x.Bool, y.Bool) << here << "@" << x.Name;
    EXPECT_NEAR(x.When, y.When, 1e-7) << here << "@" << x.Name;
    EXPECT_EQ(x.Raw, y.Raw) << here << "@" << x.Name;
  }
  EXPECT_EQ(a.Text, b.Text) << here;
  EXPECT_EQ(a.Bytes, b.Bytes) << here;
  EXPECT_EQ(a.Format, b.Format) << here;
  ASSERT_EQ(a.Children.size(), b.Children.size()) << here;
  for (std::size_t i = 0; i < a.Children.size(); ++i) ExpectSame(a.Children[i], b.Children[i], here);
}

TEST(XmlRoundTrip, RandomDocumentsComeBackExactly) {
  const char* oldZone = std::getenv("TZ");
  std::string saved = oldZone ? oldZone : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Generator g(seed);
    Node root;
    do {
      root = g.Element(0);
    } while (root.Name[0] != 'n');
    root.Children.push_back(g.Element(1));
    BytesStream s;
    {
      TVXXMLWriter w(s, g.Below(2) == 1);
      w.WriteHeader(g.Below(4) == 0);
      Write(w, root);
      w.Flush();
    }
    EXPECT_EQ(xmltest::FirstNonXmlChar(s.Bytes()), std::string::npos);
    s.SetPosition(0);
    TVXXMLReader r(s);
    r.ReadHeader();
    ASSERT_TRUE(r.NextElement());
    Node back = Read(r);
    ExpectSame(root, back, "");
    if (HasFailure()) break;
  }
  if (oldZone)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// One element holding one exact date, as written.
std::string WriteExactDate(double value) {
  BytesStream s;
  {
    TVXXMLWriter w(s, false);
    w.OpenElement("t");
    w.WriteExactDateTimeAttribute("d", value);
    w.CloseEmptyElement();
    w.Flush();
  }
  return s.Bytes();
}

// The date of the one element of `bytes`.
double ReadDate(const std::string& bytes) {
  BytesStream s(bytes);
  TVXXMLReader r(s);
  EXPECT_TRUE(r.NextElement());
  EXPECT_TRUE(r.NextAttribute());
  return r.ValueAsDateTime();
}

// A file's own date keeps its fraction of a second, to the microsecond a
// day's double holds (its last digit may move by one); a whole second is
// written as every other date is.
TEST(XmlRoundTrip, ExactDatesKeepTheMicrosecond) {
  double day, time;
  ASSERT_TRUE(xmldates::TryEncodeDate(2021, 5, 6, day));
  ASSERT_TRUE(xmldates::TryEncodeTime(10, 20, 31, time));
  const double second = 1.0 / 86400.0;
  struct {
    double Fraction;  // of a second
    const char* Written;
  } cases[] = {
      {0, "2021-05-06T10:20:31"},
      {0.123, "2021-05-06T10:20:31.123"},
      {0.12345, "2021-05-06T10:20:31.12345"},
      {0.00002, "2021-05-06T10:20:31.00002"},
      {0.9999996, "2021-05-06T10:20:32"},  // past the last microsecond
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Written);
    const double value = day + time + c.Fraction * second;
    const std::string bytes = WriteExactDate(value);
    EXPECT_EQ(bytes.substr(0, 6 + std::strlen(c.Written)), std::string("<t d=\"") + c.Written);
    EXPECT_NEAR(ReadDate(bytes), value, 2e-6 * second);
  }
}

// What the exact writer writes reads back to a value that writes the same
// text again: a whole second read in stays whole (it once came back as
// ".000001"), and a year far from today keeps no digit its double cannot carry.
TEST(XmlRoundTrip, ExactDatesWrittenAgainGiveTheSameText) {
  EXPECT_EQ(WriteExactDate(ReadDate("<t d=\"2020-01-01T02:04:05+00:00\"/>")).find('.'), std::string::npos);
  std::mt19937_64 random(7);
  for (int year : {1900, 1970, 2020, 2038, 2079, 2100, 2500, 5000, 9999}) {
    double day;
    ASSERT_TRUE(xmldates::TryEncodeDate(year, 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28), day));
    for (int i = 0; i < 200; ++i) {
      const double value = day + static_cast<double>(random() % 86400000000ULL) / 86400e6;
      const std::string first = WriteExactDate(value);
      SCOPED_TRACE(first);
      EXPECT_EQ(WriteExactDate(ReadDate(first)), first);
    }
  }
}

}  // namespace
}  // namespace scandroft
