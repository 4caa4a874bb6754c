/*
 * Pins the exact bytes TVXXMLWriter produces by running short sequences of writer calls against a
 * memory stream and comparing the result with literal documents. Written supplies the stream, the
 * writer and the final Flush, so a table row or test body holds just the calls that matter. Tests
 * of date-times with an offset set TZ through ScopedTimeZone first, because the zone belongs to
 * the whole process. Tests of buffering make their own BytesStream, since they look at its Writes
 * list, where each write is kept apart, and not just at the joined bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "foundations/xml_writer/xml_dates.h"
#include "foundations/xml_writer/xml_writer.h"
#include "tests/foundations/xml/xml_test_util.h"

namespace scandroft {
namespace {

using xmltest::BytesStream;

// The Flush has to come before Bytes: the writer is still alive when the result is copied, and
// what it holds in its buffer would be missing. The stream is declared first so that it outlives
// the writer.
std::string Written(bool indent, const std::function<void(TVXXMLWriter&)>& body) {
  BytesStream s;
  TVXXMLWriter w(s, indent);
  body(w);
  w.Flush();
  return s.Bytes();
}

struct GoldenCase {
  const char* Title;
  bool Indent;
  std::function<void(TVXXMLWriter&)> Body;
  std::string Expected;
};

// Days plus a fraction of a day, with day 0 at 30 December 1899. The plain sum holds from day 0
// on; before it the fraction counts by its size, so 29 December 06:00 is -1.25 and not -1 + 0.25.
TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  double date, time;
  EXPECT_TRUE(xmldates::TryEncodeDate(y, mo, d, date));
  EXPECT_TRUE(xmldates::TryEncodeTime(h, mi, s, time));
  return date + time;
}

// Runs with the TZ variable set, restoring it afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    FHad = old != nullptr;
    // Copied before setenv, which may overwrite or free the string getenv pointed to.
    if (FHad) FOld = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ; localtime_r is not required to look at the variable
    // by itself.
    tzset();
  }
  ~ScopedTimeZone() {
    // An unset TZ and an empty one mean different zones, so the absence of the variable is
    // restored as such. Nested objects unwind in reverse order, each putting back the zone it
    // found.
    if (FHad)
      setenv("TZ", FOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool FHad = false;
  std::string FOld;
};

TEST(XmlWriter, GoldenDocuments) {
  const GoldenCase cases[] = {
      {"declaration and empty root, indented", true,
       [](TVXXMLWriter& w) {
         w.WriteHeader();
         w.OpenElement("mxr:scandroft");
         w.CloseElement("mxr:scandroft");
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mxr:scandroft/>\n"},
      {"root with one empty child, indented", true,
       [](TVXXMLWriter& w) {
         w.OpenElement("root");
         w.OpenElement("child");
         w.CloseElement("child");
         w.CloseElement("root");
       },
       "<root>\n\t<child/>\n</root>\n"},
      {"the same without indentation is one line", false,
       [](TVXXMLWriter& w) {
         w.WriteHeader();
         w.OpenElement("root");
         w.OpenElement("child");
         w.CloseElement("child");
         w.CloseElement("root");
       },
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><child/></root>"},
      {"text stays on the line of its element; nesting by tabs", true,
       [](TVXXMLWriter& w) {
         w.OpenElement("a");
         w.OpenElement("b");
         w.WriteElement("c", u"x");
         // Empty text given to WriteElement leaves the short form <d/>, unlike an explicit
         // WriteText of nothing.
         w.WriteElement("d", u"");
         w.CloseElement("b");
         w.WriteHexElement("e", "");
         w.CloseElement("a");
       },
       "<a>\n\t<b>\n\t\t<c>x</c>\n\t\t<d/>\n\t</b>\n\t<e/>\n</a>\n"},
      {"empty text still closes the start tag", false,
       [](TVXXMLWriter& w) {
         w.OpenElement("t");
         // Even without characters this ends the start tag, so CloseElement must write a full end
         // tag.
         w.WriteText(u"");
         w.CloseElement("t");
       },
       "<t></t>"},
      {"attributes of every type", false,
       [](TVXXMLWriter& w) {
         w.OpenElement("e");
         // Values stand in double quotes, so the apostrophe stays as it is, and so does ">".
         w.WriteAttribute("text", u"a\"b<c>d&e'f");
         w.WriteBoolAttribute("yes", true);
         w.WriteBoolAttribute("no", false);
         // The time of day, 15:09:26, is dropped by the date form.
         w.WriteDateAttribute("date", At(2009, 3, 14, 15, 9, 26));
         w.WriteRawAttribute("count", "42");
         w.CloseEmptyElement();
       },
       "<e text=\"a&quot;b&lt;c>d&amp;e'f\" yes=\"1\" no=\"0\" date=\"2009-03-14\" count=\"42\"/>"},
      {"line breaks become references, tab stays", false,
       [](TVXXMLWriter& w) { w.WriteElement("t", u"1\r\n2\t3"); },
       "<t>1&#13;&#10;2\t3</t>"},
      // XML cannot hold them even as references: the escape and U+10F700 + the low byte.
      {"controls, U+FFFE and U+FFFF as stand-ins behind the escape", false,
       [](TVXXMLWriter& w) {
         w.OpenElement("t");
         // Built by count, because a literal u"\0" would be taken as an empty string.
         w.WriteAttribute("v", std::u16string(1, u'\0'));
         // U+0001 becomes U+10F7FF, the escape, and then U+10F701. U+FFFF has the low byte FF, so
         // its second half equals the escape and the same four bytes appear twice.
         w.WriteText(u"a\x01\x18\uFFFF");
         w.CloseElement("t");
       },
       "<t v=\"\xF4\x8F\x9F\xBF\xF4\x8F\x9C\x80\">a\xF4\x8F\x9F\xBF\xF4\x8F\x9C\x81"
       "\xF4\x8F\x9F\xBF\xF4\x8F\x9C\x98\xF4\x8F\x9F\xBF\xF4\x8F\x9F\xBF</t>"},
      {"UTF-8 of one, two, three and four bytes; a lone surrogate as its stand-in", false,
       [](TVXXMLWriter& w) {
         w.OpenElement("t");
         w.WriteAttribute("v", u"A\u00E9\u20AC\U0001F600");
         // The "z" after it keeps the surrogate from forming a pair. D800 maps to U+10F800.
         w.WriteText(std::u16string(1, char16_t(0xD800)) + u"z");
         w.CloseElement("t");
       },
       "<t v=\"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\">\xF4\x8F\xA0\x80z</t>"},
      {"a genuine stand-in character goes behind the escape", false,
       [](TVXXMLWriter& w) { w.WriteElement("t", u"\U0010F800\U0010F7FE"); },
       "<t>\xF4\x8F\x9F\xBF\xF4\x8F\xA0\x80\xF4\x8F\x9F\xBE</t>"},
      {"\"]]>\" in text gets its \">\" escaped", false,
       [](TVXXMLWriter& w) { w.WriteElement("t", u"a]]>b]>c>"); },
       "<t>a]]&gt;b]>c></t>"},
      {"hexadecimal data, upper case, high nibble first", false,
       [](TVXXMLWriter& w) { w.WriteHexElement("h", std::string("\x00\x1F\xA0\xFF", 4)); },
       "<h>001FA0FF</h>"},
      {"raw bytes after buffered output keep their order", false,
       [](TVXXMLWriter& w) {
         w.OpenElement("Data");
         w.WriteAttribute("format", u"utf8");
         w.WriteRaw("4142");
         w.WriteRaw("43");
         w.CloseElement("Data");
       },
       "<Data format=\"utf8\">414243</Data>"},
      {"ASCII mode: references for everything above U+007F", false,
       [](TVXXMLWriter& w) {
         w.WriteHeader(true);
         w.OpenElement("t");
         // In this mode a pair becomes two references: 0x1F600 - 0x10000 is 0xF600, whose upper
         // ten bits give 0xD83D (55357) and lower ten 0xDE00 (56832).
         w.WriteAttribute("v", u"\u00E9\U0001F600");
         w.WriteText(u"\u20AC<");
         w.CloseElement("t");
       },
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><t v=\"&#233;&#55357;&#56832;\">&#8364;&lt;</t>"},
      {"child after text: no deeper indentation (mixed content is not tracked)", true,
       [](TVXXMLWriter& w) {
         w.OpenElement("a");
         w.WriteText(u"x");
         // No line break comes before a child that follows text, yet the parent's end tag after
         // that child still goes on a new line.
         w.OpenElement("b");
         w.CloseElement("b");
         w.CloseElement("a");
       },
       "<a>x<b/>\n</a>\n"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.Title);
    EXPECT_EQ(Written(c.Indent, c.Body), c.Expected);
  }
}

TEST(XmlWriter, AttributeOfThreeCharactersIsElevenBytesPlusFour) {
  // U+00E9, U+20AC, U+1F600: 2 + 3 + 4 bytes (a pair is one four-byte sequence).
  std::string out = Written(false, [](TVXXMLWriter& w) {
    w.OpenElement("t");
    w.WriteAttribute("v", u"\u00E9\u20AC\U0001F600");
    w.CloseEmptyElement();
  });
  // Subtracting the empty form cancels the markup: 9 bytes of markup plus 9 of value make 18.
  EXPECT_EQ(out.size(), std::string("<t v=\"\"/>").size() + 9);
}

TEST(XmlWriter, DateTimeCarriesTheOffsetInForceAtThatDate) {
  // In a POSIX zone string the sign is reversed: CET-1 is written as +01:00. Summer time runs from
  // the last Sunday of March to the last Sunday of October, so 14 March is still winter.
  ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct {
    TDateTime Value;
    const char* Expected;
  } cases[] = {
      {At(2009, 3, 14, 15, 9, 26), "2009-03-14T15:09:26+01:00"},
      {At(2009, 7, 1, 0, 0, 0), "2009-07-01T00:00:00+02:00"},
      {At(1899, 12, 30, 23, 59, 59), "1899-12-30T23:59:59+01:00"},
  };
  for (const auto& c : cases) {
    std::string out = Written(false, [&](TVXXMLWriter& w) {
      w.OpenElement("t");
      w.WriteDateTimeAttribute("d", c.Value);
      w.CloseEmptyElement();
    });
    EXPECT_EQ(out, std::string("<t d=\"") + c.Expected + "\"/>");
  }
  // Set while the first zone is still in place; EST5 has no summer time and lies five hours west.
  ScopedTimeZone west("EST5");
  std::string out = Written(false, [&](TVXXMLWriter& w) {
    w.OpenElement("t");
    w.WriteDateTimeAttribute("d", At(2020, 1, 2, 3, 4, 5));
    w.CloseEmptyElement();
  });
  EXPECT_EQ(out, "<t d=\"2020-01-02T03:04:05-05:00\"/>");
}

TEST(XmlWriter, DatesInARowKeepTheirOwnOffsetAcrossASwitchAndAZoneChange) {
  // A new writer for each date, so an offset carried from one call to the next would have to be
  // kept outside the writer object.
  const auto written = [](TDateTime value) {
    return Written(false, [&](TVXXMLWriter& w) {
      w.OpenElement("t");
      w.WriteDateTimeAttribute("d", value);
      w.CloseEmptyElement();
    });
  };
  {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Summer time starts at 2:00 on 29 March 2009: the hour before and the hour after.
    EXPECT_EQ(written(At(2009, 3, 29, 1, 0, 0)), "<t d=\"2009-03-29T01:00:00+01:00\"/>");
    EXPECT_EQ(written(At(2009, 3, 29, 1, 59, 59)), "<t d=\"2009-03-29T01:59:59+01:00\"/>");
    EXPECT_EQ(written(At(2009, 3, 29, 3, 0, 0)), "<t d=\"2009-03-29T03:00:00+02:00\"/>");
    // Same month, day and hour one year later, when the switch was on 28 March.
    EXPECT_EQ(written(At(2010, 3, 29, 3, 0, 0)), "<t d=\"2010-03-29T03:00:00+02:00\"/>");
  }
  // The same hour again in another zone.
  ScopedTimeZone west("EST5");
  // The value that gave +02:00 above; an offset remembered from the old zone would show here.
  EXPECT_EQ(written(At(2009, 3, 29, 3, 0, 0)), "<t d=\"2009-03-29T03:00:00-05:00\"/>");
}

TEST(XmlWriter, DatesBeforeTheEpochDay) {
  // -1.25 is 29 December 1899, 06:00 (the time of day from the fraction's size).
  std::string out = Written(false, [](TVXXMLWriter& w) {
    w.OpenElement("t");
    // The day is cut toward zero, to -1; rounding down would give -2, the 28th.
    w.WriteDateAttribute("d", -1.25);
    w.CloseEmptyElement();
  });
  EXPECT_EQ(out, "<t d=\"1899-12-29\"/>");
  xmldates::DateTimeParts p = xmldates::DecodeDateTime(-1.25);
  // A quarter of a day is 6 hours; measured up from -2 it would be 18.
  EXPECT_EQ(p.Hour, 6);
}

// A long document reaches the stream in whole buffers; no write ends inside
// an escape or a multi-byte character.
TEST(XmlWriter, LongDocumentIsWrittenInWholePieces) {
  BytesStream s;
  {
    TVXXMLWriter w(s, true);
    w.WriteHeader();
    w.OpenElement("root");
    std::u16string text;
    // Mixes escapes, line break references and characters of two to four bytes, so a buffer
    // boundary has each kind to fall into.
    for (int i = 0; i < 3000; ++i) text += u"<&\"\u00E9\u20AC\U0001F600\r\n";
    for (int i = 0; i < 20; ++i) {
      w.WriteElement("t", text);
      // 0xAB gives two different digits, which lets the last loop recognise a byte cut in half.
      w.WriteHexElement("h", std::string(997, '\xAB'));
    }
    w.CloseElement("root");
    w.Flush();
  }
  // Without several writes there would be no boundaries to check.
  ASSERT_GT(s.Writes.size(), 4u);
  for (std::size_t i = 0; i < s.Writes.size(); ++i) {
    const std::string& piece = s.Writes[i];
    EXPECT_LE(piece.size(), static_cast<std::size_t>(TVXXMLWriter::kBufferSize));
    if (i + 1 == s.Writes.size()) break;
    // The next write starts at a piece boundary: not a continuation byte,
    // not inside "&...;", not between two hexadecimal digits of one byte.
    unsigned char next = static_cast<unsigned char>(s.Writes[i + 1][0]);
    EXPECT_FALSE(next >= 0x80 && next <= 0xBF) << "write " << i;
    // Looking at the last "&" is enough: a reference cut by the boundary is the last one in its
    // piece and has no ";" after it.
    std::size_t amp = piece.rfind('&');
    if (amp != std::string::npos) {
      EXPECT_NE(piece.find(';', amp), std::string::npos) << "write " << i;
    }
  }
  // Hexadecimal pairs: "AB" never split as "A" | "B".
  for (std::size_t i = 0; i + 1 < s.Writes.size(); ++i)
    EXPECT_FALSE(s.Writes[i].back() == 'A' && s.Writes[i + 1][0] == 'B') << "write " << i;
}

TEST(XmlWriter, RawBytesFollowTheBufferedOutput) {
  BytesStream s;
  TVXXMLWriter w(s, false);
  w.OpenElement("Data");
  w.WriteAttribute("format", u"utf8");
  w.WriteRaw("00FF");
  // The buffered start tag goes out first, as a write of its own, and the raw bytes follow without
  // passing through the buffer.
  ASSERT_EQ(s.Writes.size(), 2u);
  EXPECT_EQ(s.Writes[0], "<Data format=\"utf8\">");
  EXPECT_EQ(s.Writes[1], "00FF");
  w.CloseElement("Data");
  EXPECT_EQ(s.Writes.size(), 2u);  // no flush of its own
  w.Flush();
  EXPECT_EQ(s.Bytes(), "<Data format=\"utf8\">00FF</Data>");
}

TEST(XmlWriter, RawAttributeLongerThanTheBufferGoesStraightThrough) {
  // Ten bytes more than the buffer holds, so the value cannot be buffered whole.
  std::string big(TVXXMLWriter::kBufferSize + 10, 'x');
  std::string out = Written(false, [&](TVXXMLWriter& w) {
    w.OpenElement("t");
    w.WriteRawAttribute("v", big);
    w.CloseEmptyElement();
  });
  // A plain comparison, so that a failure does not print both long strings.
  EXPECT_TRUE(out == "<t v=\"" + big + "\"/>");
}

}  // namespace
}  // namespace scandroft
