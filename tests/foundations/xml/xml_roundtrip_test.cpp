// Documents written by TVXXMLWriter come back exactly through TVXXMLReader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
  explicit Generator(unsigned Seed) : Rng(Seed) {}

  int Below(int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); }

  std::string Name(char Kind) {
    static const char kStart[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    static const char kRest[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789-.";
    std::string s(1, Kind);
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
        case 5: s += static_cast<char16_t>(0xD800 + Below(0x800)); break;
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
  double When(bool WithTime) {
    double date, time = 0;
    xmldates::TryEncodeDate(1950 + Below(150), 1 + Below(12), 1 + Below(28), date);
    if (WithTime) {
      int hour = Below(22);
      if (hour >= 2) hour += 2;
      xmldates::TryEncodeTime(hour, Below(60), Below(60), time);
    }
    return date + time;
  }

  Node Element(int Depth) {
    Node n;
    n.Prefix = Prefix();
    int kind = Depth >= 4 ? Below(3) : Below(4);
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
      if (k == 'r') a.Raw = std::to_string(static_cast<int>(Rng()));
      n.Attrs.push_back(a);
    }
    if (kind == 0) n.Text = Text();
    if (kind == 1) n.Bytes = Bytes();
    if (kind == 3)
      for (int i = Below(4); i > 0; --i) n.Children.push_back(Element(Depth + 1));
    return n;
  }

 private:
  std::mt19937 Rng;
};

std::string Qualified(const std::string& Prefix, const std::string& Name) {
  return Prefix.empty() ? Name : Prefix + ":" + Name;
}

void Write(TVXXMLWriter& W, const Node& N) {
  const std::string name = Qualified(N.Prefix, N.Name);
  if (N.Name == "Data") {
    // As the data classes write it: the format, then the digits raw.
    W.OpenElement(name);
    std::string_view format = DataFormatNames[N.Format];
    W.WriteAttribute("format", std::u16string(format.begin(), format.end()));
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char b : N.Bytes) {
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
    if (!hex.empty()) W.WriteRaw(hex);
    W.CloseElement(name);
    return;
  }
  W.OpenElement(name);
  for (const Attr& a : N.Attrs) {
    const std::string an = Qualified(a.Prefix, a.Name);
    switch (a.Name[0]) {
      case 's': W.WriteAttribute(an, a.Text); break;
      case 'b': W.WriteBoolAttribute(an, a.Bool); break;
      case 'd': W.WriteDateAttribute(an, a.When); break;
      case 'm': W.WriteDateTimeAttribute(an, a.When); break;
      default: W.WriteRawAttribute(an, a.Raw); break;
    }
  }
  switch (N.Name[0]) {
    case 't':
      if (!N.Text.empty()) W.WriteText(N.Text);
      break;
    case 'h':
      if (!N.Bytes.empty()) W.WriteHexText(N.Bytes);
      break;
    default:
      for (const Node& c : N.Children) Write(W, c);
      break;
  }
  W.CloseElement(name);
}

// Reads the element whose start tag NextElement has just returned.
Node Read(TVXXMLReader& R) {
  Node n;
  n.Prefix = R.Prefix;
  n.Name = R.Name;
  if (n.Name == "Data") {
    std::unique_ptr<TVXEditorDataBigBuffer> data = R.ReadDataElement();
    n.Format = data->Format;
    n.Bytes = test::AllBytes(*data);
    if (!n.Bytes.empty()) {
      EXPECT_EQ(R.Name, "Data");
    }
    return n;
  }
  while (R.NextAttribute()) {
    Attr a;
    a.Prefix = R.Prefix;
    a.Name = R.Name;
    switch (a.Name[0]) {
      case 's': a.Text = R.Value; break;
      case 'b': a.Bool = R.ValueAsBoolean(); break;
      case 'd': a.When = R.ValueAsDate(); break;
      case 'm': a.When = R.ValueAsDateTime(); break;
      default: a.Raw = R.ValueAsAnsi(); break;
    }
    n.Attrs.push_back(a);
  }
  switch (n.Name[0]) {
    case 't': R.ReadElementText(n.Name, n.Text); break;
    case 'h': R.ReadElementHex(n.Name, n.Bytes); break;
    default:
      if (R.HasContent) {
        while (R.NextElement()) n.Children.push_back(Read(R));
        EXPECT_EQ(R.Name, n.Name);
      }
      break;
  }
  return n;
}

void ExpectSame(const Node& A, const Node& B, const std::string& Path) {
  const std::string here = Path + "/" + A.Name;
  ASSERT_EQ(A.Prefix, B.Prefix) << here;
  ASSERT_EQ(A.Name, B.Name) << here;
  ASSERT_EQ(A.Attrs.size(), B.Attrs.size()) << here;
  for (std::size_t i = 0; i < A.Attrs.size(); ++i) {
    const Attr &x = A.Attrs[i], &y = B.Attrs[i];
    EXPECT_EQ(x.Prefix, y.Prefix) << here;
    EXPECT_EQ(x.Name, y.Name) << here;
    EXPECT_EQ(x.Text, y.Text) << here << "@" << x.Name;
    EXPECT_EQ(x.Bool, y.Bool) << here << "@" << x.Name;
    EXPECT_NEAR(x.When, y.When, 1e-7) << here << "@" << x.Name;
    EXPECT_EQ(x.Raw, y.Raw) << here << "@" << x.Name;
  }
  EXPECT_EQ(A.Text, B.Text) << here;
  EXPECT_EQ(A.Bytes, B.Bytes) << here;
  EXPECT_EQ(A.Format, B.Format) << here;
  ASSERT_EQ(A.Children.size(), B.Children.size()) << here;
  for (std::size_t i = 0; i < A.Children.size(); ++i) ExpectSame(A.Children[i], B.Children[i], here);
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

}  // namespace
}  // namespace scandroft
