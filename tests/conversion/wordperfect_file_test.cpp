// The WordPerfect reader over document areas built code by code.
#include "conversion/readers/wordperfect_file.h"

#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

// This reader puts its whole output, header and footer included, into one line, where the Word
// reader makes three. The check is an EXPECT because ASSERT macros need a function that returns
// void.
std::string Read(const std::string& bytes, TTextFormating kind = tfText) {
  TWordPerfectFile doc;
  doc.TextFormating = kind;
  doc.LoadFromBuffer(bytes);
  EXPECT_EQ(doc.Lines().Count(), 1);
  return WideToUtf8(doc.Lines().Get(0));
}

// A group: code, subcode, length of the whole group, then data.
std::string Group(std::uint8_t code, std::uint8_t subcode, std::string data = {}) {
  std::string g{static_cast<char>(code), static_cast<char>(subcode)};
  // The 4 counts the code, the subcode and the two length bytes, so a group without data has
  // length 4 and one holding "hidden" has 10.
  PutU16(g, static_cast<std::uint32_t>(4 + data.size()));
  return g + data;
}

// The arguments name the set first, as the tables do, but the file holds the number first:
// Extended(4, 28) gives F0 1C 04 F0. The closing code can be replaced to build a damaged
// character.
std::string Extended(std::uint8_t set, std::uint8_t number, char close = '\xF0') {
  return std::string{'\xF0', static_cast<char>(number), static_cast<char>(set), close};
}

// Subcode 0 starts undone text and subcode 1 ends it. The explicit length 5 keeps the zero bytes,
// at which a plain literal would end.
const std::string kUndoOn("\xF1\x00\x00\x00\xF1", 5), kUndoOff("\xF1\x01\x00\x00\xF1", 5);

TEST(WordPerfectFile, Codes) {
  // Body is a std::string because groups hold zero bytes. In the end of line groups the subcode
  // decides: 1, 4 and 9 end the line, 7 gives a space and 11 gives nothing. In the undone text,
  // code 87 and the D3 group still end lines, so two line breaks remain, while the soft return and
  // the extended character vanish with the letters.
  const struct {
    const char* Name;
    std::string Body;
    const char* Expected;
  } cases[] = {
      {"letters and space", "Hello world", "Hello world"},
      {"low characters", "\x01\x04\x13\x17\x1F", "\u00C5\u00E4\u00F1\u00F1\u00DF"},
      // A soft return is where a line wrapped: a space, so that a phrase
      // across it is found.
      {"soft space, hyphen, returns",
       "a\x80"
       "b\x84"
       "c\xCF"
       "d\x87"
       "e\xCC"
       "f\x88g",
       "a b-c d\r\ne\r\nfg"},
      {"hard space", "5\x81kg", "5\u00A0kg"},
      {"end of line groups",
       "a" + Group(0xD0, 1) + "b" + Group(0xD0, 4) + "c" + Group(0xD0, 7) + "d" + Group(0xD0, 9) +
           "e" + Group(0xD0, 11) + "f",
       "a\r\nb\r\nc d\r\nef"},
      {"tab groups", "a" + Group(0xE0, 0x11) + "b" + Group(0xE0, 0x18) + "c", "a\tbc"},
      {"other groups hide their data",
       "a" + Group(0xD4, 0, "hidden") + Group(0xE5, 2, "more") + "b", "ab"},
      {"line groups", "a" + Group(0xD3, 0) + "b" + Group(0xDB, 0) + Group(0xDC, 0) + "c",
       "a\r\nb\r\n\r\nc"},
      {"extended characters",
       Extended(4, 28) + Extended(4, 31) + Extended(1, 52) + Extended(1, 53) + Extended(1, 99) +
           "!",
       "\u2019\u201D\u00CF\u00EF\u010D!"},
      {"attributes", std::string("\xF2\x0C\x00", 3) + "bold" + std::string("\xF3\x0C\x00", 3),
       "bold"},
      {"undone text hides all but hard returns",
       "keep" + kUndoOn + "gone\x87" + Group(0xD3, 0) + "x\xCF" + Extended(4, 28) + kUndoOff + "!",
       "keep\r\n\r\n!"},
      {"numPIDs given", "a" + Group(0xDF, 0, std::string("\x00\x02", 2)) + "b", "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(BuildWordPerfect(c.Body)), c.Expected) << c.Name;
}

TEST(WordPerfectFile, SizeOfThePrefix) {
  TWordPerfectOptions beyond;
  // A size past the end of the file is not an error: the text runs to the last byte there is.
  beyond.ClaimedSize = 100000;
  EXPECT_EQ(Read(BuildWordPerfect("all of it", beyond)), "all of it");
  TWordPerfectOptions shorter;
  // The size counts from the start of the file. The text begins at 32, so 35 leaves three
  // characters of it.
  shorter.ClaimedSize = 32 + 3;
  EXPECT_EQ(Read(BuildWordPerfect("all of it", shorter)), "all");
}

// A protected document is not an error. The load returns, sets the flag and leaves no line at all,
// so a caller must ask for the flag to tell it from other results. Read expects one line, which is
// why the document is loaded directly here.
TEST(WordPerfectFile, PasswordProtected) {
  TWordPerfectOptions options;
  options.EncryptionKey = 0x1234;
  TWordPerfectFile doc;
  doc.LoadFromBuffer(BuildWordPerfect("secret", options));
  EXPECT_TRUE(doc.IsPasswordProtected());
  EXPECT_EQ(doc.Lines().Count(), 0);
}

TEST(WordPerfectFile, Errors) {
  // A MajorVersion of 0 is how the file marks WordPerfect 5.
  TWordPerfectOptions wp3, five;
  wp3.MajorVersion = 3;
  five.MajorVersion = 0;
  // Offsets in messages count from the start of the file: 33 is the 32-byte prefix plus one
  // letter, and 18 is the 16-byte prefix of version 5 plus two. A group length below 4 cannot even
  // cover the group's own code, subcode and length, so 0 and 3 are refused; following a 0 would
  // never get past the group.
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;
  } cases[] = {
      {"no signature", "plain text of some length", "not a WordPerfect document"},
      {"short prefix", std::string("\xFFWPC\x20", 5), "not a WordPerfect document"},
      {"version 3", BuildWordPerfect("text", wp3), "major version 3 cannot be read"},
      {"bad extended character", BuildWordPerfect("a" + Extended(4, 28, 'x')),
       "The WordPerfect document is damaged: the extended character at offset 33 does not end "
       "with its closing code."},
      {"bad extended character of 5", BuildWordPerfect("ab\xC0\x01\x01x", five),
       "the extended character at offset 18 does not end"},
      {"numPIDs zero", BuildWordPerfect(Group(0xDF, 0, std::string("\x00\x00", 2))),
       "Incorrect value for numPIDs"},
      {"group length 0",
       BuildWordPerfect(std::string("a\xD4\x00\x00\x00"
                                    "b",
                                    6)),
       "a function group of length 0"},
      {"group length 3", BuildWordPerfect(std::string("\xD0\x01\x03\x00", 4)),
       "a function group of length 3"},
  };
  for (const auto& c : cases) {
    // Each case gets a new reader, and just a part of the message is compared, so wording around
    // that part may change.
    const std::string error = ConversionError([&] { TWordPerfectFile().LoadFromBuffer(c.Bytes); });
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
  }
}

// Every character set's characters, as WordPerfect's tables give them; a
// character without a mapping is U+FFFD, never nothing.
TEST(WordPerfectFile, ExtendedCharacters) {
  // One character may become several: set 1, number 212 gives D with a combining macron, and set
  // 4, number 100 lies outside 16 bits. Set 0 is plain ASCII, so 10 and 200 have no printable
  // character there and give U+FFFD.
  const struct {
    std::uint8_t Set, Number;
    const char* Text;
  } cases[] = {
      {0, 65, "A"},         {1, 71, "\u00FC"},       {1, 212, "D\u0304"}, {2, 0, "\u02B9"},
      {3, 0, "\u2591"},     {4, 11, "\u00A3"},       {4, 29, "\u2018"},   {4, 32, "\u201C"},
      {4, 100, "\U0001D11E"}, {5, 0, "\u2661"},     {6, 2, "\u2264"},    {7, 150, "\u2227"},
      {8, 1, "\u03B1"},     {8, 3, "\u03B2"},        {8, 25, "\u03BC"},   {9, 0, "\u05D0"},
      {10, 1, "\u0430"},    {10, 3, "\u0431"},       {11, 0, "\uFF61"},   {13, 90, "\u0632"},
      {14, 25, "\u06D4"},
      // No such character, no such set.
      {0, 200, "\uFFFD"},   {0, 10, "\uFFFD"},       {4, 200, "\uFFFD"},  {15, 1, "\uFFFD"},
      {255, 255, "\uFFFD"},
  };
  for (const auto& c : cases) {
    // The markers around the character show that it is neither dropped nor taking a neighbour with
    // it. The casts to int make a failure print numbers, as a uint8_t would print as a character.
    EXPECT_EQ(Read(BuildWordPerfect(">" + Extended(c.Set, c.Number) + "<")),
              std::string(">") + c.Text + "<")
        << int(c.Set) << "," << int(c.Number);
  }
}

// WordPerfect 5: text, its own codes for returns, spaces and hyphens,
// extended characters, attributes, and groups whose contents are passed
// over.
TEST(WordPerfectFile, Version5) {
  TWordPerfectOptions five;
  five.MajorVersion = 0;
  // The length 12 counts the bytes that follow it, 4 + 12 = 16, while a version 6 group's length
  // counts the whole group. The word Header must not show up in the text.
  const std::string header("\xD5\x00\x0C\x00Header\x00\x00\x0C\x00\x00\xD5", 16);
  // Codes 0D and 0B are wrapped lines and give a space, while 0A, 0C and 8C end the line. A9 to AB
  // give a hyphen; AC to AE and 80 give nothing. An extended character again holds its number
  // before its set, now between two C0 codes.
  const struct {
    const char* Name;
    std::string Body;
    const char* Expected;
  } cases[] = {
      {"returns", "one\x0Dtwo\x0Athree\x0B" "four\x0C" "five\x8Csix", "one two\r\nthree four\r\nfive\r\nsix"},
      {"spaces and hyphens", "a\xA0" "b\xA9" "c\xAA" "d\xAB" "e\xAC" "f\xAD" "g\xAEh\x80i",
       "a\u00A0b-c-d-efghi"},
      {"tabs", "a\x09" "b" + std::string("\xC1\0\0\0\0\0\0\0\xC1", 9) + "c" +
                std::string("\xC2\0\0\0\0\0\0\0\0\0\xC2", 11) + "d",
       "a\tb\tc\td"},
      {"extended characters", "\xC0\x47\x01\xC0\xC0\x01\x08\xC0\xC0\x0B\x04\xC0\xC0\x05\x0C\xC0",
       "\u00FC\u03B1\u00A3\uFFFD"},
      {"attributes", "\xC3\x0C\xC3" "bold\xC4\x0C\xC4", "bold"},
      {"groups", "a" + header + "b\xFF" "c", "abc"},
      {"cut off", "ab\xC1\0\0", "ab"},
  };
  for (const auto& c : cases) {
    const std::string doc = BuildWordPerfect(c.Body, five);
    EXPECT_EQ(Read(doc), c.Expected) << c.Name;
  }
  // One object is loaded twice, so the empty line list at the end also shows that a protected
  // document clears the text of the load before.
  TWordPerfectFile doc;
  doc.LoadFromBuffer(BuildWordPerfect("x", five));
  EXPECT_EQ(doc.MajorVersion(), 0);
  EXPECT_TRUE(doc.HeaderPackets().empty());
  five.EncryptionKey = 9;
  doc.LoadFromBuffer(BuildWordPerfect("secret", five));
  EXPECT_TRUE(doc.IsPasswordProtected());
  EXPECT_EQ(doc.Lines().Count(), 0);
}

// Codes cut off by the end of the file end the text quietly.
TEST(WordPerfectFile, CodesCutOffAtTheEnd) {
  // Two of the extended character's four bytes are there. A complete one with a wrong closing code
  // throws, but one the file cuts short just ends the text.
  EXPECT_EQ(Read(BuildWordPerfect("ab\xF0\x1C")), "ab");
  // The group claims 4 + 9 = 13 bytes and only 6 remain, so nothing after ab is written, not even
  // the start of its data.
  EXPECT_EQ(Read(BuildWordPerfect("ab" + Group(0xD4, 0, "long data").substr(0, 6))), "ab");
}

}  // namespace
}  // namespace scandroft::test

namespace scandroft::test {
namespace {

// The body of the RTF or HTML kind: what follows the header and precedes
// the footer, which are the Word reader's.
std::string Body(const std::string& bytes, TTextFormating kind) {
  // Read gives the whole output as one string, so header and footer are cut off by their sizes
  // once both ends have been compared.
  const std::string all = Read(bytes, kind);
  const TDocumentOutput output(kind);
  // Made from empty properties: the reader must pass on no title, operator or creation time, or
  // the comparison fails.
  const std::string header = WideToUtf8(output.Header(TOutputProperties{}));
  const std::string footer = WideToUtf8(output.Footer());
  EXPECT_EQ(all.substr(0, header.size()), header);
  EXPECT_GE(all.size(), header.size() + footer.size());
  EXPECT_EQ(all.substr(all.size() - footer.size()), footer);
  return all.substr(header.size(), all.size() - header.size() - footer.size());
}

// The code stands on both sides of the attribute: Attr(true, 12) gives F2 0C F2. The test Codes
// ends the same code with a zero byte and reads alike.
std::string Attr(bool on, std::uint8_t attribute) {
  const char code = on ? '\xF2' : '\xF3';
  return std::string{code, static_cast<char>(attribute), code};
}

TEST(WordPerfectOutput, RtfAndHtml) {
  // The bytes are 0x0960 = 2400, low byte first, at 1200 units to the inch. A twip is 1/1440 inch,
  // so 2400 * 1440 / 1200 = 2880.
  const std::string wpu2400("\x60\x09", 2);  // two inches: 2,880 twips
  // A format change is written when the next character comes: superscript off and subscript on
  // meet with nothing between, so RTF goes straight from \super to \sub. Each \pard resets the
  // paragraph, so the margin is written again along with the new alignment; HTML leaves the margin
  // out. The size 0x0190 = 400 is a third of an inch, 24 points: \fs48 in half points, font size 6
  // in HTML.
  const struct {
    const char* Name;
    std::string Body;
    const char* Rtf;
    const char* Html;
  } cases[] = {
      {"returns and page",
       "one\xCFtwo\xCCthree" + Group(0xD0, 9) + "four",
       "one\r\n\\line two\r\n\\par three\r\n\\page four",
       "<p>one<br>\r\ntwo</p>\r\n<p>three</p><br>\r\n<p>four</p>"},
      {"empty paragraph", "a\xCC\xCC" "b", "a\r\n\\par \r\n\\par b", "<p>a</p>\r\n<p></p>\r\n<p>b</p>"},
      {"attributes",
       Attr(true, 12) + "b" + Attr(true, 8) + "i" + Attr(false, 12) + Attr(false, 8) + Attr(true, 14) +
           "u" + Attr(false, 14) + Attr(true, 5) + "2" + Attr(false, 5) + Attr(true, 6) + "x" +
           Attr(false, 6) + Attr(true, 13) + "s" + Attr(false, 13),
       "\\b b\\i i\\b0 \\i0 \\ul u\\ulnone \\super 2\\sub x\\strike \\nosupersub s\\strike0 ",
       "<p><b>b</b><b><i>i</i></b><u>u</u><sup>2</sup><sub>x</sub><s>s</s></p>"},
      {"characters escaped", "a<b>{c}" + std::string("\xF0\x19\x08\xF0", 4),
       "a<b>\\{c\\}\\u956?", "<p>a&lt;b&gt;{c}&#956;</p>"},
      {"margins, alignment and size",
       Group(0xD2, 0, std::string(1, '\0') + wpu2400) + Group(0xD3, 5, std::string("\0\x02", 2)) +
           "c" + Group(0xD4, 0x1B, std::string("\0\x90\x01", 3)) + "big",
       // The paragraph group also ends its line.
       "\\pard\\li2880\\ql \\pard\\li2880\\qc \r\n\\par c\\fs48 big\\fs24 ",
       "<p></p>\r\n<p align=\"center\">c<font size=\"6\">big</font></p>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Body(BuildWordPerfect(c.Body), tfRTF), c.Rtf) << c.Name;
    EXPECT_EQ(Body(BuildWordPerfect(c.Body), tfHTML), c.Html) << c.Name;
  }
  // WordPerfect 5 writes the same.
  TWordPerfectOptions five;
  five.MajorVersion = 0;
  // The soft return becomes \line and the hard one \par, as in version 6. Bold is never switched
  // off in the text, so the reader closes it with \b0 before the footer.
  EXPECT_EQ(Body(BuildWordPerfect("a\x0D" "b\xC3\x0C\xC3" "c\x0A" "d", five), tfRTF),
            "a\r\n\\line b\\b c\r\n\\par d\\b0 ");
}

// The index area's packets and the font descriptors among them are kept
// for a caller; a cut-off index keeps what it holds.
TEST(WordPerfectFile, HeaderPacketsAndFontDescriptors) {
  const std::string name = "Courier";
  std::string font;
  for (int v : {100, 200, 300, 400, 500}) PutU16(font, v);
  for (char b = 1; b <= 12; ++b) font += b;
  PutU16(font, static_cast<std::uint32_t>(name.size()));
  font += name;
  // Each index entry takes 14 bytes and the first is the index's own head. The font data thus
  // starts at 24 + 3 * 14 = 66. It holds 10 + 12 + 2 + 7 = 31 bytes, so the text starts at 97.
  const std::size_t index = 24, fontAt = index + 3 * 14, textAt = fontAt + font.size();
  std::string doc("\xFFWPC", 4);
  // The prefix is written field by field up to offset 24, where the index must begin. A field
  // added or resized here shifts every offset computed above.
  PutU32(doc, static_cast<std::uint32_t>(textAt));
  doc += std::string("\x01\x0A\x02\x01\0\0", 6);
  PutU16(doc, static_cast<std::uint32_t>(index));
  PutU32(doc, 0);
  // The file's total size: the text start plus the four letters of "text", 97 + 4 = 101.
  PutU32(doc, static_cast<std::uint32_t>(textAt + 4));
  doc += std::string("\x02\0", 2);
  // The count of 3 includes the head entry itself, so two packets are reported and the first of
  // them has index 1.
  PutU16(doc, 3);
  doc += std::string(10, '\0');
  // Six bytes, the size and the offset make up the 14 of an entry. The first byte becomes Flag and
  // the second Type.
  doc += std::string("\x01\x55\0\0\0\0", 6);
  PutU32(doc, static_cast<std::uint32_t>(font.size()));
  PutU32(doc, static_cast<std::uint32_t>(fontAt));
  doc += std::string("\x00\x31\0\0\0\0", 6);
  PutU32(doc, 0);
  // This packet is empty and its offset falls inside the font data. The reader hands the offset on
  // as it stands.
  PutU32(doc, 77);
  doc += font + "text";

  TWordPerfectFile wp;
  wp.LoadFromBuffer(doc);
  EXPECT_EQ(WideToUtf8(wp.Lines().Get(0)), "text");
  // ASSERT, because the lines below index into the list and must not run when it is shorter.
  ASSERT_EQ(wp.HeaderPackets().size(), 2u);
  EXPECT_EQ(wp.HeaderPackets()[0].Index, 1);
  EXPECT_EQ(wp.HeaderPackets()[0].Type, 0x55);
  EXPECT_EQ(wp.HeaderPackets()[0].DataOffset, fontAt);
  EXPECT_TRUE(wp.HeaderPackets()[0].Flag);
  EXPECT_EQ(wp.HeaderPackets()[1].Type, 0x31);
  EXPECT_EQ(wp.HeaderPackets()[1].DataOffset, 77u);
  EXPECT_FALSE(wp.HeaderPackets()[1].Flag);
  // The packet of type 0x55 yields a font descriptor, the one of type 0x31 does not. PacketIndex
  // leads from the descriptor back to its packet.
  ASSERT_EQ(wp.FontDescriptors().size(), 1u);
  const TWPDFontDescriptor& d = wp.FontDescriptors()[0];
  EXPECT_EQ(d.PacketIndex, 1);
  EXPECT_EQ(d.Values[0], 100);
  EXPECT_EQ(d.Values[4], 500);
  EXPECT_EQ(d.Bytes[0], 1);
  EXPECT_EQ(d.Bytes[11], 12);
  EXPECT_EQ(d.Name, name);
  // The index claims more entries than the file holds.
  std::string cut = doc;
  // Overwrites the count, two bytes into the index. 5000 entries would need 70,000 bytes in a file
  // of 101, so reading must stop at the end of the data.
  SetU16(cut, index + 2, 5000);
  wp.LoadFromBuffer(cut);
  // Still one descriptor, not two: a new load replaces the lists of the load before. The number of
  // packets is left open, since bytes after the real entries may be read as entries too.
  EXPECT_EQ(wp.FontDescriptors().size(), 1u);
  EXPECT_EQ(WideToUtf8(wp.Lines().Get(0)), "text");
  wp.Clear();
  EXPECT_TRUE(wp.HeaderPackets().empty());
  EXPECT_TRUE(wp.FontDescriptors().empty());
}

}  // namespace
}  // namespace scandroft::test
