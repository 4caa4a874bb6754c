/*
 * Exercises an XML pull reader by feeding it byte strings held in memory and comparing the names,
 * values, flags, byte positions and error texts it gives. A test steps through its document with
 * NextElement, which returns false at an end tag, and NextAttribute, which returns false once the
 * start tag is finished, and then takes the content with a text, hex, data or skip call. The
 * reader holds one position and one current Name and Value, so these calls must follow the order
 * of the document. Small helpers turn text into UTF-16 or UTF-32 bytes, and Message turns a reader
 * exception into a string, so that errors are compared like other results. The table of malformed
 * inputs at the end uses RunStep to choose the call that should fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_dates.h"
#include "tests/foundations/xml/xml_test_util.h"
#include "tests/support/data_contents.h"

namespace scandroft {
namespace {

using xmltest::BytesStream;

// A reader together with the stream it reads.
struct Doc {
  explicit Doc(std::string bytes) : Stream(std::move(bytes)), Reader(Stream) {}
  // Must stay declared before Reader: members are built in declaration order, whatever the
  // initialiser list says, and Reader is constructed from this stream. Destruction runs in
  // reverse, so the stream also outlives the reader.
  BytesStream Stream;
  TVXXMLReader Reader;
};

// Writes each UTF-16 unit low byte first, so "<" becomes 3C 00, and a surrogate pair simply goes
// out as its two units. No byte order mark is added; callers that want one put it in front.
std::string Utf16LE(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Widens each UTF-16 unit by two zero bytes, which is right only for characters that take a single
// unit. A surrogate pair would come out as two separate UTF-32 values, so a test that needs such a
// character writes its four bytes by hand.
std::string Utf32LE(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
    out.append(2, '\0');
  }
  return out;
}

// Big-endian from little-endian: each unit of Width bytes reversed.
std::string Swapped(std::string bytes, std::size_t width) {
  // Units are reversed in place, and a rest shorter than width stays as it is. The width must not
  // be 0, or i would never advance.
  for (std::size_t i = 0; i + width <= bytes.size(); i += width)
    std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                 bytes.begin() + static_cast<std::ptrdiff_t>(i + width));
  return bytes;
}

// Returns the text of an EVXXMLReader thrown by action. Other exceptions pass through to the test
// framework, and "(no error)" makes a missing exception show up as an ordinary mismatch in the
// comparison.
std::string Message(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVXXMLReader& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(XmlReader, TagsAndContentFlags) {
  Doc d("<r><e/><s>t</s><x a='1'/></r>");
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "r");
  EXPECT_TRUE(r.HasContent);
  // "<e/>" has no attributes, so the whole tag is consumed at once: both flags are already false,
  // and no separate end tag is reported for it. The next call therefore returns <s>.
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "e");
  EXPECT_FALSE(r.HasContent);
  EXPECT_FALSE(r.InStartTag);
  ASSERT_TRUE(r.NextElement());
  EXPECT_TRUE(r.HasContent);
  WideString text;
  r.ReadText(text);
  EXPECT_EQ(text, u"t");
  // False here means that the end tag </s> was read; Name then holds the end tag's name, which
  // lets a caller compare it with the start tag.
  EXPECT_FALSE(r.NextElement());
  EXPECT_EQ(r.Name, "s");
  EXPECT_FALSE(r.HasContent);
  // A tag with attributes leaves the reader inside the start tag. Whether it is an empty element
  // is known only when NextAttribute reaches "/>".
  ASSERT_TRUE(r.NextElement());
  EXPECT_TRUE(r.InStartTag);
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_FALSE(r.NextAttribute());
  EXPECT_EQ(r.Name, "");  // "/>" empties the name
  EXPECT_FALSE(r.HasContent);
  EXPECT_FALSE(r.NextElement());
  EXPECT_EQ(r.Name, "r");
}

// The part before the colon goes to Prefix and the rest to Name, for elements and attributes
// alike. A namespace declaration gets no special treatment: xmlns:mxr arrives as an attribute with
// prefix "xmlns" and name "mxr". The end tag is written with a blank before ">", which is
// accepted.
TEST(XmlReader, PrefixesAreSplitOff) {
  Doc d("<mxr:scandroft xmlns:mxr=\"u\" a:b.c-d_e=\"1\"></mxr:scandroft >");
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Prefix, "mxr");
  EXPECT_EQ(r.Name, "scandroft");
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_EQ(r.Prefix, "xmlns");
  EXPECT_EQ(r.Name, "mxr");
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_EQ(r.Prefix, "a");
  EXPECT_EQ(r.Name, "b.c-d_e");
  EXPECT_FALSE(r.NextAttribute());
  EXPECT_FALSE(r.NextElement());
  EXPECT_EQ(r.Name, "scandroft");
}

TEST(XmlReader, AttributesInEitherQuoteKeepTheLastNameAfterTheTag) {
  // Each value contains the other kind of quote, which must not end it, and the second also holds
  // a raw "<", which is taken as an ordinary character.
  Doc d("<e one='a\"b' two=\"c'd<\">");
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_EQ(r.Name, "one");
  EXPECT_EQ(r.Value, u"a\"b");
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_EQ(r.Name, "two");
  EXPECT_EQ(r.Value, u"c'd<");
  // Reaching ">" leaves Name and Value at the last attribute, whereas "/>" empties the name. Code
  // that needs the element's name after its attributes must have kept it or pass an empty name.
  EXPECT_FALSE(r.NextAttribute());
  EXPECT_TRUE(r.HasContent);
  EXPECT_EQ(r.Name, "two");
  EXPECT_EQ(r.Value, u"c'd<");
  EXPECT_FALSE(r.NextAttribute());  // InStartTag already false
}

// Values longer than the reader's window, mixing plain ASCII with
// entities, other characters and the other quote, read the same in UTF-8
// (where ASCII runs are taken whole) as in UTF-16; the length limit still
// holds for a run taken whole.
TEST(XmlReader, LongMixedAttributeValuesReadAlikeInUtf8AndUtf16) {
  std::u16string piece = u"/home/user/d\u00e9j\u00e0 vu/file";
  std::u16string value, written;
  // The run of 0 to 96 "x" changes on each round, so quotes, entities and accented letters fall at
  // ever different offsets and sooner or later meet the edges of the reader's window.
  for (int i = 0; value.size() < 300000; ++i) {
    value += piece + u"'&<" + std::u16string(static_cast<std::size_t>(i % 97), u'x');
    // The same text as it stands in the document: "&" and "<" are written as entities, while the
    // apostrophe can stay raw because the value is enclosed in double quotes.
    written += piece + u"'&amp;&lt;" + std::u16string(static_cast<std::size_t>(i % 97), u'x');
  }
  const std::u16string doc = u"<e a=\"" + written + u"\" b=\"1\"/>";
  for (bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
    Doc d(utf16 ? "\xFF\xFE" + Utf16LE(doc) : WideToUtf8(doc));
    TVXXMLReader& r = d.Reader;
    ASSERT_TRUE(r.NextElement());
    ASSERT_TRUE(r.NextAttribute());
    // Compared with == inside EXPECT_TRUE so that a mismatch prints two lengths instead of two
    // strings of 300000 characters.
    EXPECT_TRUE(r.Value == value) << r.Value.size() << " characters read of " << value.size();
    // Finding the short attribute b intact shows that the long value ended exactly at its closing
    // quote.
    ASSERT_TRUE(r.NextAttribute());
    EXPECT_EQ(r.Value, u"1");
    EXPECT_FALSE(r.NextAttribute());

    Doc limited(utf16 ? "\xFF\xFE" + Utf16LE(doc) : WideToUtf8(doc));
    // The value limit is 1000 characters, and the %s in its message is filled with the attribute's
    // name, which gives "value of a too long".
    limited.Reader.SetLengthLimits({0, "", 1000, "value of %s too long"});
    ASSERT_TRUE(limited.Reader.NextElement());
    EXPECT_EQ(Message([&] { limited.Reader.NextAttribute(); }), "value of a too long");
  }
}

TEST(XmlReader, EntitiesAndCharacterReferences) {
  struct {
    const char* Written;
    // A string object and not a pointer, since some expected texts contain a NUL character that
    // would end a plain literal early.
    std::u16string Expected;
  } cases[] = {
      {"&lt;&gt;&amp;&apos;&quot;", u"<>&'\""},
      {"&#10;&#xA;&#xa;", u"\n\n\n"},
      {"&#65601;", u"A"},  // only the low 16 bits survive
      {"&#x;", std::u16string(1, u'\0')},
      {"&#55357;&#56832;", u"\U0001F600"},
      {"a\tb\r\nc", u"a\tb\r\nc"},  // no normalisation
      // Controls as files of earlier versions hold them, raw.
      {"\x01\x18\x1F", u"\x01\x18\x1F"},
      // The escape and U+10F700 + a control's low byte: the control.
      {"\xF4\x8F\x9F\xBF\xF4\x8F\x9C\x80\xF4\x8F\x9F\xBF\xF4\x8F\x9C\x98"
       "\xF4\x8F\x9F\xBF\xF4\x8F\x9F\xBE",
       std::u16string(1, u'\0') + u"\x18\uFFFE"},
      // Behind the escape, what stands for no control keeps the character.
      {"\xF4\x8F\x9F\xBF\xF4\x8F\x9C\xA0\xF4\x8F\x9F\xBF\xF4\x8F\x9C\x89",
       u"\U0010F720\U0010F709"},
  };
  // Each row is used twice in one document, as an attribute value and as element text, so both
  // paths must decode it alike. For example, 55357 and 56832 are D83D and DE00, which together
  // form the pair for U+1F600.
  for (const auto& c : cases) {
    Doc d(std::string("<e v=\"") + c.Written + "\">" + c.Written + "</e>");
    TVXXMLReader& r = d.Reader;
    ASSERT_TRUE(r.NextElement());
    ASSERT_TRUE(r.NextAttribute());
    EXPECT_EQ(r.Value, c.Expected) << c.Written;
    EXPECT_FALSE(r.NextAttribute());
    WideString text;
    // The start tag must be finished first: reading the text of an element whose attributes are
    // still unread is an error, as the row "leaf with attributes" further down shows.
    r.ReadElementText("e", text);
    EXPECT_EQ(text, c.Expected) << c.Written;
  }
}

TEST(XmlReader, TextAroundCommentsAndCData) {
  Doc d("<r><a>one<!-- x -- y -->two<?pi ?>three</a><b>lost<![CDATA[<&kept>]]></b>"
        "<c><![CDATA[]]></c></r>");
  TVXXMLReader& r = d.Reader;
  // One string serves all three reads, so they also show that each read replaces the former
  // content: the last element leaves it empty, not at "<&kept>".
  WideString text;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextElement());
  // Comments and processing instructions do not split the text; the pieces around them are joined.
  // A double dash inside the comment is tolerated.
  r.ReadElementText("a", text);
  EXPECT_EQ(text, u"onetwothree");
  ASSERT_TRUE(r.NextElement());
  // A CDATA section takes the place of text read before it, so "lost" is missing from the result.
  // Inside the section "<" and "&" are plain characters.
  r.ReadElementText("b", text);
  EXPECT_EQ(text, u"<&kept>");
  ASSERT_TRUE(r.NextElement());
  r.ReadElementText("c", text);
  EXPECT_EQ(text, u"");
  EXPECT_FALSE(r.NextElement());
}

// Several decoys must not end the document type early: the ">" in the quoted system name, the
// markup in the entity's value, and the "]>" inside a comment and inside a processing instruction.
// Only the last "]>" closes it.
TEST(XmlReader, DocTypeAndProcessingInstructionsAreSkipped) {
  Doc d("<?xml version=\"1.0\"?>\n<?style x?>\n<!DOCTYPE r SYSTEM \"a>b\" [\n"
        "<!ENTITY e \"<x>\"> <!-- ]> --> <?p ]> ?>\n]>\n<!-- c --><r/>");
  TVXXMLReader& r = d.Reader;
  r.ReadHeader();
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "r");
}

TEST(XmlReader, SkipElementPassesOverEverythingInside) {
  Doc d("<r><skip a=\"1\">t&unknown;<c x='&#1;'><d/>u<![CDATA[</skip>]]></c><!--</skip>--></skip>"
        "<next/></r>");
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "skip");
  // Called with the attribute still unread, so skipping has to finish the start tag as well. The
  // "</skip>" inside CDATA and inside the comment must not count as end tags, and the unknown
  // entity is passed over because skipped text is not decoded. Afterwards the real end tag is
  // consumed, so the next call returns the sibling.
  r.SkipElement();
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "next");
  EXPECT_FALSE(r.NextElement());
}

// An empty element name means the element of the last start tag, also
// after its attributes were read (Name then holds an attribute's name).
TEST(XmlReader, EmptyElementNameMeansTheLastStartTag) {
  Doc d("<r><t a=\"1\">x</t><s b=\"2\"><c/></s><h c=\"3\">41</h><n/></r>");
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextElement());
  // Leaves Name at "a", the attribute, so the empty name passed below cannot be resolved from
  // Name; the reader has to remember the start tag itself.
  while (r.NextAttribute()) {
  }
  WideString text;
  r.ReadElementText("", text);
  EXPECT_EQ(text, u"x");
  ASSERT_TRUE(r.NextElement());
  while (r.NextAttribute()) {
  }
  // Skipping must also match </s> with the start tag, although the child <c/> has been a later
  // start tag by then.
  r.SkipElement();
  ASSERT_TRUE(r.NextElement());
  while (r.NextAttribute()) {
  }
  AnsiString bytes;
  r.ReadElementHex("", bytes);
  // The digits "41" are one byte, 0x41, which is "A".
  EXPECT_EQ(bytes, "A");
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "n");
}

// Levels of <a> inside a root, closed again, then <b/>; each level may be
// written as a start tag with an attribute.
std::string Nested(int levels, bool attributes) {
  // Two levels without attributes give "<r><a><a></a></a><b/></r>". The tags have fixed lengths, 3
  // bytes for "<a>" and 9 for "<a x='1'>", and the nesting error test computes its byte positions
  // from them, so change both together.
  std::string doc = "<r>";
  for (int i = 0; i < levels; ++i) doc += attributes ? "<a x='1'>" : "<a>";
  for (int i = 0; i < levels; ++i) doc += "</a>";
  return doc + "<b/></r>";
}

TEST(XmlReader, NestingUpToTheLimitReadsAndSkips) {
  // The root is the first level; empty elements at the deepest level reach
  // the limit, in either form.
  for (bool attributes : {false, true}) {
    std::string doc = Nested(kXMLMaxDepth - 2, attributes);
    // The first "</a>" follows the deepest start tag, so both empty elements land at the innermost
    // level. With a limit of 256, the root and 254 levels of <a> make 255, and each empty element
    // is level 256.
    doc.insert(doc.find("</a>"), "<e/><e y='2'/>");
    {
      Doc d(doc);
      TVXXMLReader& r = d.Reader;
      int opened = 0;
      // Ends at the first end tag, by which time all nested start tags have been passed.
      while (r.NextElement()) {
        while (r.NextAttribute()) {
        }
        ++opened;
      }
      // The root, kXMLMaxDepth - 2 levels of <a> and the two empty elements add up to kXMLMaxDepth
      // + 1. More elements than the limit are fine here, because the two empty ones are siblings
      // at the same level.
      EXPECT_EQ(opened, kXMLMaxDepth + 1);
    }
    Doc d(doc);
    TVXXMLReader& r = d.Reader;
    ASSERT_TRUE(r.NextElement());
    ASSERT_TRUE(r.NextElement());
    // Starts at the outermost <a> and has to return to that level, so <b/> comes next. This shows
    // that skipping counts levels up to the same limit as reading.
    r.SkipElement();
    ASSERT_TRUE(r.NextElement());
    EXPECT_EQ(r.Name, "b");
  }
}

TEST(XmlReader, NestingBeyondTheLimitIsRefusedWhetherReadOrSkipped) {
  struct Case {
    int Levels;
    bool Attributes;
    bool Skip;
  };
  // kXMLMaxDepth levels below the root is the smallest depth that fails. The rows with a million
  // levels expect the same message and position, so the reader must stop at the limit and not go
  // on to the real depth.
  const Case cases[] = {{kXMLMaxDepth, false, false}, {kXMLMaxDepth, true, false},
                        {kXMLMaxDepth, false, true},  {1000000, false, true},
                        {1000000, true, false}};
  // An empty element one level too deep, in either form.
  for (const char* empty : {"<e/>", "<e y='2'/>"}) {
    // The root and kXMLMaxDepth - 1 levels of <a> just fill the limit, so only the inserted empty
    // element is too deep.
    std::string doc = Nested(kXMLMaxDepth - 1, false);
    doc.insert(doc.find("</a>"), empty);
    Doc d(doc);
    const std::string message = Message([&] {
      while (true) d.Reader.NextElement();
    });
    // rfind with start 0 can match only at the beginning, so this is a test for a prefix; the byte
    // position that follows is left open.
    EXPECT_EQ(message.rfind("Elements are nested deeper than 256 levels at byte position ", 0), 0u)
        << empty << ": " << message;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Levels) + (c.Attributes ? " with attributes" : "") +
                 (c.Skip ? " skipped" : " read"));
    Doc d(Nested(c.Levels, c.Attributes));
    TVXXMLReader& r = d.Reader;
    const std::string message = Message([&] {
      // The first two calls open the root and the first <a>; the error must then come out of
      // SkipElement itself.
      if (c.Skip) {
        r.NextElement();
        r.NextElement();
        r.SkipElement();
      }
      // Start tags all the way down: the error comes before any end tag.
      for (;;) {
        r.NextElement();
        while (r.NextAttribute()) {
        }
      }
    });
    // The root and 256 levels of <a>: the 256th <a> is one too many.
    const std::size_t position = 3 + (kXMLMaxDepth - 1) * (c.Attributes ? 9 : 3) + 2;
    // The reported position lies just behind the name of the refused tag. For 256 levels that is 3
    // + 255 * 3 + 2 = 770 without attributes and 3 + 255 * 9 + 2 = 2300 with them, whatever the
    // number of levels in the document.
    EXPECT_EQ(message, "Elements are nested deeper than 256 levels at byte position " +
                           std::to_string(position) + " in the file");
  }
}

TEST(XmlReader, LongTextAndHexElements) {
  // 8388608 characters of text, followed by a quarter as many bytes in hex, that is 2097152 pairs
  // of digits.
  const std::size_t n = 8 << 20;
  std::string doc = "<r><t>" + std::string(n, 'x') + "</t><h>";
  for (std::size_t i = 0; i < n / 4; ++i) doc += "A5";
  doc += "</h></r>";
  Doc d(std::move(doc));
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextElement());
  WideString text;
  r.ReadElementText("t", text);
  EXPECT_EQ(text.size(), n);
  ASSERT_TRUE(r.NextElement());
  AnsiString bytes;
  r.ReadElementHex("h", bytes);
  EXPECT_EQ(bytes.size(), n / 4);
  EXPECT_EQ(bytes[12345], '\xA5');
}

TEST(XmlReader, HexContent) {
  // Blanks, line breaks and comments may stand between the pairs, and digits may be in either
  // case: 41, 4a and 6b give "AJk".
  Doc d("<r><h>41 4a<!--c-->\n6b</h><e/><f></f></r>");
  TVXXMLReader& r = d.Reader;
  AnsiString bytes;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextElement());
  r.ReadElementHex("h", bytes);
  EXPECT_EQ(bytes, "AJk");
  ASSERT_TRUE(r.NextElement());
  // The buffer still holds "AJk" from the read before, so this also checks that an element without
  // content empties it. The same result is expected for "<e/>" and "<f></f>".
  r.ReadElementHex("e", bytes);
  EXPECT_EQ(bytes, "");
  ASSERT_TRUE(r.NextElement());
  r.ReadElementHex("f", bytes);
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(r.NextElement());
}

TEST(XmlReader, DataElements) {
  Doc d("<r><Data format=\"utf16le\">41 00\n4200</Data><Data format=\"win1252\"/><x/></r>");
  TVXXMLReader& r = d.Reader;
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextElement());
  // ReadDataElement reads the format attribute itself, so it has to follow NextElement directly.
  // The buffer it returns belongs to the caller.
  std::unique_ptr<TVXEditorDataBigBuffer> data = r.ReadDataElement();
  EXPECT_EQ(data->Format, dfUTF16LE);
  // The explicit length 4 is needed because the expected bytes contain NULs: 41 00 42 00, with the
  // blank and the line break between the digits dropped.
  EXPECT_EQ(test::AllBytes(*data), std::string("A\0B\0", 4));
  EXPECT_EQ(r.Name, "Data");  // the end tag, for the caller to compare
  ASSERT_TRUE(r.NextElement());
  data = r.ReadDataElement();
  EXPECT_EQ(data->Format, dfWin1252);
  EXPECT_EQ(data->Size, 0);
  EXPECT_EQ(r.Name, "");  // no end tag
  ASSERT_TRUE(r.NextElement());
  EXPECT_EQ(r.Name, "x");
}

TEST(XmlReader, TypedValues) {
  Doc d("<e b1=\" 1 \" b2=\"false\" s=\"  a \t\r\n b  \" d=\"2009-03-14\" t=\"2009-03-14T15:09:26\""
        " z=\"2009-03-14T15:09:26Z\" o=\"2009-03-14T15:09:26+01:00\" n=\"2009-03-14T15:09:26-02:30\"/>");
  TVXXMLReader& r = d.Reader;
  // The offset is in minutes, so 120 stands for UTC+2. It is set through a static function and not
  // on this reader, which is why it is withdrawn again at the end of the test.
  TVXXMLReader::SetLocalOffsetForTesting(120);
  ASSERT_TRUE(r.NextElement());
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_TRUE(r.ValueAsBoolean());
  EXPECT_EQ(r.Value, u"1");  // the stripped text replaces the value
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_FALSE(r.ValueAsBoolean());
  ASSERT_TRUE(r.NextAttribute());
  // White space at both ends is removed, and the inner run of blank, tab and line break shrinks to
  // a single blank.
  EXPECT_EQ(r.ValueAsAnsi(), "a b");
  double date, time;
  ASSERT_TRUE(xmldates::TryEncodeDate(2009, 3, 14, date));
  ASSERT_TRUE(xmldates::TryEncodeTime(15, 9, 26, time));
  // Dates and times are counted in days, so an hour is 1/24. The tolerance of 1e-9 days used below
  // is less than a tenth of a millisecond.
  auto hours = [](double h) { return h / 24.0; };
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_DOUBLE_EQ(r.ValueAsDate(), date);
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_DOUBLE_EQ(r.ValueAsDateTime(), date + time);
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_DOUBLE_EQ(r.ValueAsDateTime(), date + time);  // "Z": 20 characters, local time
  ASSERT_TRUE(r.NextAttribute());
  EXPECT_NEAR(r.ValueAsDateTime(), date + time + hours(1), 1e-9);  // +01:00 read at UTC+2
  ASSERT_TRUE(r.NextAttribute());
  // 15:09:26 at -02:30 is 17:39:26 UTC and so 19:39:26 at UTC+2, four and a half hours later than
  // written.
  EXPECT_NEAR(r.ValueAsDateTime(), date + time + hours(4.5), 1e-9);
  TVXXMLReader::SetLocalOffsetForTesting(std::nullopt);
}

TEST(XmlReader, DataFormatNames) {
  // These are the names used in the format attribute of data elements. They are matched exactly:
  // "UTF8" in capitals is refused in the error table below.
  EXPECT_EQ(ValueAsDataFormat("utf16le"), dfUTF16LE);
  EXPECT_EQ(ValueAsDataFormat("8859-1"), dfISO8859_1);
  EXPECT_EQ(ValueAsDataFormat("bytes"), dfBytes);
  EXPECT_EQ(ValueAsDataFormat("win950"), dfWin950);
  EXPECT_EQ(ValueAsDataFormat("ebcdic1026"), dfEBCDIC1026);
  EXPECT_EQ(Message([] { ValueAsDataFormat(""); }),
            "\"\" is not a valid value for type \"DataFormat\"");
}

struct DeclarationCase {
  const char* Title;
  // A string object, because the UTF-16 and UTF-32 rows contain zero bytes.
  std::string Bytes;
  bool Found;
  // Expected even when no declaration is found; those rows all give UTF-8.
  TVXDataFormat Format;
};

TEST(XmlReader, DeclarationAndEncodingDetection) {
  const std::string bomLE("\xFF\xFE", 2), bomBE("\xFE\xFF", 2);
  const DeclarationCase cases[] = {
      {"plain UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>", true, dfUTF8},
      {"no encoding", "<?xml version='1.0'?><r/>", true, dfUTF8},
      {"ISO-8859-1 in capitals", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", true,
       dfISO8859_1},
      {"DOS name forms", "<?xml version=\"1.0\" encoding=\"IBM850\"?><r/>", true, dfDOS850},
      {"windows-1251", "<?xml encoding=\"windows-1251\" version=\"1.0\"?><r/>", true, dfWin1251},
      {"us-ascii is the default 8-bit format", "<?xml version=\"1.0\" encoding=\"us-ascii\"?><r/>",
       true, dfWin1252},
      {"UTF-16 LE without a mark, declaring utf-8",
       Utf16LE(u"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>"), true, dfUTF16LE},
      {"UTF-16 LE with a mark", bomLE + Utf16LE(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r/>"),
       true, dfUTF16LE},
      {"UTF-32 LE without a mark", Utf32LE(u"<?xml version=\"1.0\"?><r/>"), true, dfUTF32LE},
      {"UTF-16 BE without a mark", Swapped(Utf16LE(u"<?xml version=\"1.0\"?><r/>"), 2), true,
       dfUTF16BE},
      {"UTF-32 BE without a mark", Swapped(Utf32LE(u"<?xml version=\"1.0\"?><r/>"), 4), true,
       dfUTF32BE},
      {"no declaration", "<r>some text</r>", false, dfUTF8},
      {"too short", "<?xml?>", false, dfUTF8},
      {"white space before the declaration", " <?xml version=\"1.0\"?><r/>", false, dfUTF8},
      {"unknown pseudo-attribute form", "<?xml Version=\"1.0\"?><r/>", false, dfUTF8},
      {"blank before =", "<?xml version =\"1.0\"?><r/>", false, dfUTF8},
  };
  for (const DeclarationCase& c : cases) {
    SCOPED_TRACE(c.Title);
    Doc d(c.Bytes);
    // A missing or malformed declaration makes TryReadHeader return false, where ReadHeader raises
    // an error. What the bytes show about the width of the characters outranks the declared name:
    // the UTF-16 row that declares utf-8 stays UTF-16 LE.
    EXPECT_EQ(d.Reader.TryReadHeader(), c.Found);
    EXPECT_EQ(d.Reader.Format(), c.Format);
    // The editor's check on editor data agrees with the reader.
    BytesStream s(c.Bytes);
    auto data = TVXEditorDataBigBuffer::CreateFromStream(s, static_cast<std::int64_t>(c.Bytes.size()),
                                                         dfUTF8, true);
    TVXDataCursor cursor;
    EXPECT_EQ(ReadXMLDeclaration(*data, cursor, false), c.Found);
    if (c.Found) {
      EXPECT_EQ(data->Format, c.Format);
      // Both parsers must stop at the same byte, so that work begun with one can go on at the
      // position of the other.
      EXPECT_EQ(cursor.Position, d.Reader.BytePosition());
    }
    // Relies on the order of the TVXDataFormat enumerators: the root element is read only for
    // formats up to and including dfUTF16BE.
    if (c.Found && (c.Format <= dfUTF16BE)) {
      bool start = false;
      EXPECT_NO_THROW(start = d.Reader.NextElement());
      EXPECT_TRUE(start);
      EXPECT_EQ(d.Reader.Name, "r");
    }
  }
}

// The editor's check stops after the encoding: a UTF-16 file with a mark
// whose declaration names windows-1252 is switched to that format.
TEST(XmlReader, EncodingNamedAfterAMarkReplacesItsFormat) {
  const std::string bytes = std::string("\xFF\xFE", 2) +
                            Utf16LE(u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r/>");
  BytesStream s(bytes);
  auto data = TVXEditorDataBigBuffer::CreateFromStream(s, static_cast<std::int64_t>(bytes.size()),
                                                       dfUTF8, true);
  // The mark has already decided the format, although UTF-8 was passed in. Without this check the
  // switch below would prove nothing.
  ASSERT_EQ(data->Format, dfUTF16LE);
  TVXDataCursor cursor;
  EXPECT_TRUE(ReadXMLDeclaration(*data, cursor, true));
  EXPECT_EQ(data->Format, dfWin1252);
  // The text up to that quote has 43 characters of two bytes each: 5 for "<?xml", 14 for the
  // version with its blank and 24 for the encoding with its blank. The two bytes of the mark are
  // not counted, so the position is 86.
  EXPECT_EQ(cursor.Position, 2 * 43);  // right after the encoding's closing quote
}

// A declaration found wrong only far into the input: the reader goes back
// to its first byte although the window has moved on.
TEST(XmlReader, RejectedLongDeclarationRewindsToTheStart) {
  // The stray "1" after the very long version value is what makes the declaration invalid. After
  // the rewind NextElement passes over the whole of it as a processing instruction and finds <r/>.
  Doc d("<?xml version=\"" + std::string(300000, 'a') + "\" 1?><r/>");
  EXPECT_FALSE(d.Reader.TryReadHeader());
  ASSERT_TRUE(d.Reader.NextElement());
  EXPECT_EQ(d.Reader.Name, "r");
}

TEST(XmlReader, NoDeclarationLeavesTheReaderAtTheStart) {
  Doc d("<r a='1'/>");
  EXPECT_FALSE(d.Reader.TryReadHeader());
  ASSERT_TRUE(d.Reader.NextElement());
  EXPECT_EQ(d.Reader.Name, "r");
}

TEST(XmlReader, NonBmpCharactersInEveryEncodedForm) {
  // Four-byte UTF-8, the older three-bytes-per-surrogate form, UTF-16 pairs
  // and UTF-32 all give the same surrogate pair.
  const std::u16string expected = u"a\U0001F600b";
  const std::string bomLE("\xFF\xFE", 2), bom32("\xFF\xFE\0\0", 4);
  std::string utf32 = bom32 + Utf32LE(u"<t>a");
  // U+1F600 as one UTF-32 value, 0001F600 with its low byte first. The length is given because the
  // literal contains zero bytes.
  utf32 += std::string("\x00\xF6\x01\x00", 4);
  utf32 += Utf32LE(u"b</t>");
  // The UTF-8 literals are split before "b" because that letter is also a hex digit and would be
  // drawn into the escape in front of it.
  const std::string docs[] = {
      "<t>a\xF0\x9F\x98\x80" "b</t>",
      "<t>a\xED\xA0\xBD\xED\xB8\x80" "b</t>",
      bomLE + Utf16LE(u"<t>a\U0001F600b</t>"),
      utf32,
  };
  for (const std::string& doc : docs) {
    Doc d(doc);
    ASSERT_TRUE(d.Reader.NextElement());
    WideString text;
    d.Reader.ReadElementText("t", text);
    EXPECT_EQ(text, expected);
  }
}

enum class Step { Walk, Header, Text, Hex, Bool, Date, DateTime, Data, Skip };

struct ErrorCase {
  const char* Title;
  std::string Bytes;
  Step Action;
  const char* Expected;
};

// Brings a fresh reader to the state in which the chosen call can fail. Return values are ignored
// on purpose, since only the exception counts, and it passes through to Message.
void RunStep(TVXXMLReader& r, Step action) {
  WideString text;
  AnsiString bytes;
  switch (action) {
    case Step::Walk:
      // Rows for the walk mostly have no declaration, so the tolerant call is used; the strict
      // ReadHeader has a step of its own.
      r.TryReadHeader();
      xmltest::WalkDocument(r);
      break;
    case Step::Header: r.ReadHeader(); break;
    case Step::Text:
      // Attributes are deliberately not read first, so that an element with attributes reaches
      // ReadElementText in that state and is refused.
      r.NextElement();
      r.ReadElementText("", text);
      break;
    case Step::Hex:
      r.NextElement();
      r.ReadElementHex("", bytes);
      break;
    case Step::Bool:
      r.NextElement();
      r.NextAttribute();
      r.ValueAsBoolean();
      break;
    case Step::Date:
      r.NextElement();
      r.NextAttribute();
      r.ValueAsDate();
      break;
    case Step::DateTime:
      r.NextElement();
      r.NextAttribute();
      r.ValueAsDateTime();
      break;
    case Step::Data:
      r.NextElement();
      r.ReadDataElement();
      break;
    case Step::Skip:
      // Opens the root and then its first child, so that the skip works on an element with a
      // parent around it.
      r.NextElement();
      r.NextElement();
      r.SkipElement();
      break;
  }
}

// Positions count bytes from 0 and leave out a byte order mark: "<1/>" after a UTF-8 mark still
// fails at 1, and the sixth character of a UTF-16 file is at 10. An unknown entity is reported at
// its ";", and a two-byte UTF-8 character at the start is reported at its second byte, 1. The
// boolean errors give the offset behind the closing quote, so "yes" in quotes at 5 to 9 reports
// 10.
TEST(XmlReader, MalformedInputGivesExactMessagesAndPositions) {
  const std::string bom8("\xEF\xBB\xBF", 3), bomLE("\xFF\xFE", 2);
  const ErrorCase cases[] = {
      {"end inside content", "<a>text", Step::Walk, "Unexpected end of file"},
      {"end inside a value", "<a b=\"x", Step::Walk, "Unexpected end of file"},
      {"empty input", "", Step::Walk, "Unexpected end of file"},
      {"text before the root", "x<a/>", Step::Walk,
       "Unexpected character \"x\" at byte position 0 in the file"},
      {"blank before =", "<a b =\"1\"/>", Step::Walk,
       "Unexpected character \" \" at byte position 4 in the file"},
      {"blank after =", "<a b= \"1\"/>", Step::Walk,
       "Unexpected character \" \" at byte position 5 in the file"},
      {"unquoted value", "<a b=1/>", Step::Walk,
       "Unexpected character \"1\" at byte position 5 in the file"},
      {"bad element name", "<1/>", Step::Walk,
       "Element name expected at byte position 1 in the file"},
      {"empty local name", "<a:>", Step::Walk,
       "Element name expected at byte position 3 in the file"},
      {"bad attribute name", "<a 1=\"x\"/>", Step::Walk,
       "Attribute name expected at byte position 3 in the file"},
      {"empty-tag slash apart", "<a/ >", Step::Walk,
       "Unexpected character \" \" at byte position 3 in the file"},
      {"end tag with an attribute", "<a></a b>", Step::Walk,
       "Unexpected character \"b\" at byte position 7 in the file"},
      {"unknown entity", "<a>&foo;</a>", Step::Walk,
       "Invalid character entity at byte position 7 in the file"},
      {"reference without ;", "<a>&#x41</a>", Step::Walk,
       "Invalid character entity at byte position 8 in the file"},
      {"bare &", "<a b=\"x & y\"/>", Step::Walk,
       "Invalid character entity at byte position 9 in the file"},
      {"unclosed comment", "<a><!-- x </a>", Step::Walk, "Unclosed XML comment in the file"},
      {"comment with one dash", "<!-x-->", Step::Walk,
       "Unexpected character \"x\" at byte position 3 in the file"},
      {"unclosed CDATA", "<a><![CDATA[x</a>", Step::Walk, "Unclosed XML CDATA in the file"},
      {"misspelt CDATA", "<a><![CDAT x", Step::Walk,
       "Unexpected character \" \" at byte position 10 in the file"},
      {"unclosed processing instruction", "<?pi x", Step::Walk,
       "Unclosed XML processing instruction in the file"},
      {"misspelt DOCTYPE", "<!DOCTYP x>", Step::Walk, "Invalid <! tag in the file"},
      {"< inside DOCTYPE", "<!DOCTYPE a <b>", Step::Walk,
       "Unexpected character \"<\" at byte position 12 in the file"},
      {"<! and a letter", "<!x>", Step::Walk,
       "Unexpected character \"x\" at byte position 2 in the file"},
      {"mismatched end tag", "<a><b></c></a>", Step::Walk,
       "Opening tag \"b\" does not correspond with closing tag \"c\""},
      {"multi-byte unexpected character", "\xC3\xA9", Step::Walk,
       "Unexpected character \"\xC3\xA9\" at byte position 1 in the file"},
      {"positions after a UTF-8 mark", bom8 + "<1/>", Step::Walk,
       "Element name expected at byte position 1 in the file"},
      {"positions after a UTF-16 mark", bomLE + Utf16LE(u"<a>&bad;</a>"), Step::Walk,
       "Invalid character entity at byte position 14 in the file"},
      {"UTF-16 character positions", bomLE + Utf16LE(u"<a b=1/>"), Step::Walk,
       "Unexpected character \"1\" at byte position 10 in the file"},
      {"missing declaration", "<a>no declaration</a>", Step::Header,
       "<?xml header missing or invalid"},
      {"UTF-16 LE pattern broken", std::string("<\0?x\0m\0l\0 \0", 12), Step::Header,
       "<?xml header missing or invalid"},
      {"unsupported code page", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", Step::Header,
       "XML file using unsupported code page shift_jis"},
      {"leaf with attributes", "<t a=\"1\">x</t>", Step::Text,
       "Elements of type \"t\" must not have any attributes"},
      {"leaf with a child", "<t>x<b/></t>", Step::Text,
       "Elements of type \"t\" must not contain any child elements"},
      {"leaf closed by another name", "<t>x</u>", Step::Text,
       "Opening tag \"t\" does not correspond with closing tag \"u\""},
      {"hex: odd digit count", "<h>414</h>", Step::Hex,
       "Missing one hexadecimal half-byte at byte position 6 in the file"},
      {"hex: not a digit", "<h>4G</h>", Step::Hex,
       "Character \"G\" at byte position 4 is not a valid hexadecimal character"},
      {"hex: end of file", "<h>41", Step::Hex, "Unexpected end of file"},
      {"boolean with a capital", "<a v=\" True \"/>", Step::Bool,
       "\"True\" is not a valid boolean value (reached byte offset 13)"},
      {"boolean word", "<a v=\"yes\"/>", Step::Bool,
       "\"yes\" is not a valid boolean value (reached byte offset 10)"},
      {"impossible date", "<a v=\"2009-02-30\"/>", Step::Date,
       "\"2009-02-30\" is not a valid value for type \"xsd:date\""},
      {"impossible time", "<a v=\"2009-02-28T24:00:00\"/>", Step::DateTime,
       "\"2009-02-28T24:00:00\" is not a valid value for type \"xsd:dateTime\""},
      {"data without format", "<Data>41</Data>", Step::Data,
       "Missing required attribute format for an element of type \"Data\""},
      {"data with another attribute", "<Data x=\"1\"/>", Step::Data,
       "\"x\" is not a valid attribute for an element of type \"Data\""},
      {"data with a second attribute", "<Data format=\"utf8\" x=\"1\"/>", Step::Data,
       "\"x\" is not a valid attribute for an element of type \"Data\""},
      {"data format in capitals", "<Data format=\"UTF8\"/>", Step::Data,
       "\"UTF8\" is not a valid value for type \"DataFormat\""},
      {"data with a child", "<Data format=\"utf8\">41<b/></Data>", Step::Data,
       "Elements of type \"Data\" must not contain any child elements"},
      {"skipped content with a bad entity form", "<r><s>&a b;</s></r>", Step::Skip,
       "Invalid character entity at byte position 8 in the file"},
      {"skipped element closed by another name", "<r><s><t></u></s></r>", Step::Skip,
       "Opening tag \"t\" does not correspond with closing tag \"u\""},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.Title);
    // Every row gets its own stream and reader, because a reader that has raised an error is left
    // somewhere inside its input.
    BytesStream s(c.Bytes);
    TVXXMLReader r(s);
    EXPECT_EQ(Message([&] { RunStep(r, c.Action); }), c.Expected);
  }
}

}  // namespace
}  // namespace scandroft
