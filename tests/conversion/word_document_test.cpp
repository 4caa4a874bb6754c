// The Word reader over documents built from the format's layout: the
// special characters, fields, 8- and 16-bit pieces, the table stream, old
// versions and damaged documents.
#include "conversion/readers/word_document.h"

#include <gtest/gtest.h>

#include "conversion/cfb/compound_file.h"
#include "conversion/convert_errors.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

// The text as the converter writes it: every line as it stands.
std::string Text(const TMSWordDocument& doc) { return LinesText(doc); }

std::string Read(const std::string& bytes) {
  TMSWordDocument doc;
  doc.LoadFromBuffer(bytes);
  return Text(doc);
}

std::string ReadPieces(const std::vector<TWordPiece>& pieces, const TWordOptions& options = {}) {
  return Read(BuildWord97(pieces, options));
}

TEST(WordDocument, OnePieceMakesHeaderTextAndFooter) {
  TMSWordDocument doc;
  doc.LoadFromBuffer(BuildWord97({{u"Hello\r"}}));
  ASSERT_EQ(doc.Lines().Count(), 3);
  EXPECT_EQ(doc.Lines().Get(0), u"");
  EXPECT_EQ(doc.Lines().Get(1), u"Hello\r\n");
  EXPECT_EQ(doc.Lines().Get(2), u"");
  EXPECT_EQ(doc.VersionKind(), wvWord97);
  EXPECT_FALSE(doc.IsPasswordProtected());
}

// A document with paragraphs, a tab, a 2x2 table, a page break and a
// hyperlink field, in 16-bit and in 8-bit pieces.
TEST(WordDocument, GoldenText) {
  const WideString& body = kSampleWordBody;
  const std::string expected = kSampleWordText;
  EXPECT_EQ(ReadPieces({{body}}), expected);
  EXPECT_EQ(ReadPieces({{body, true}}), expected);
  // Cut into pieces of both kinds.
  EXPECT_EQ(ReadPieces({{body.substr(0, 20)}, {body.substr(20, 30), true}, {body.substr(50)}}),
            expected);
}

TEST(WordDocument, CharactersOfBothPieceKinds) {
  const struct {
    WideString Text;
    bool Compressed;
    const char* Expected;
  } cases[] = {
      // 8-bit text is read byte by byte: no pair of bytes makes a character.
      {u"Note: 10 items!  Two & \"x\" ok", true, "Note: 10 items!  Two & \"x\" ok"},
      {u"caf\u00E9 \u20AC5 \u2013 \u0152uvre", true, "caf\u00E9 \u20AC5 \u2013 \u0152uvre"},
      // 16-bit text stays UTF-16, whatever the document's language.
      {u"\u0152uvre \u4E2DA \U0001D11E", false, "\u0152uvre \u4E2DA \U0001D11E"},
      // A lone cell mark separates cells; two end the row (the document
      // holds no paragraph properties that say where rows end).
      {u"a\x07"
       u"b",
       false, "a\tb"},
      {u"a\x07\x07"
       u"b",
       true, "a\r\nb"},
      {u"line\x0Bnext", false, "line\r\nnext"},
      {u"x\x01\x02\x03\x05\x06\x08\x1Fy", false, "xy"},
      // Section, page and column breaks end the line.
      {u"ends here\x0CSecond section", false, "ends here\r\nSecond section"},
      {u"left\x0Eright", true, "left\r\nright"},
      {u"e\x1Email", true, "e-mail"},
      // Fields keep their result; a field without one shows nothing.
      {u"\x13 PAGE \x14"
       u"7\x15",
       true, "7"},
      {u"[\x13 TOC \\o\x15]", false, "[]"},
      {u"\x13 IF \x13 PAGE \x14"
       u"1\x15 = 1 \x14yes\x15",
       false, "yes"},
      {u"\x13 A \x14out \x13 B \x14in\x15 out\x15", false, "out in out"},
      {u"stray\x14 end\x15!", false, "stray end!"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadPieces({{c.Text, c.Compressed}}), c.Expected) << WideToUtf8(c.Text);
}

TEST(WordDocument, FieldsSpanPieces) {
  EXPECT_EQ(ReadPieces({{u"go \x13 HYPER", true},
                        {u"LINK x \x14"
                         u"the"},
                        {u" link\x15 on", true}}),
            "go the link on");
}

TEST(WordDocument, WithoutTranslationTheCharactersStay) {
  TMSWordDocument doc;
  doc.ConvertSysCharacters = false;
  doc.LoadFromBuffer(
      BuildWord97({{u"a\tb\x13"
                    u"c\x15\r"}}));
  EXPECT_EQ(Text(doc),
            "a\tb\x13"
            "c\x15\r");
}

// The which-table flag names the table stream, even when both exist.
TEST(WordDocument, TableStreamByTheFlag) {
  for (bool one : {false, true}) {
    for (bool stale : {false, true}) {
      TWordOptions options;
      options.TableOne = one;
      options.StaleOther = stale;
      EXPECT_EQ(ReadPieces({{u"right text\r"}}, options), "right text\r\n") << one << stale;
    }
  }
  // The named stream missing.
  std::string bytes = BuildWord97({{u"x"}});
  const TCompoundFile file(bytes);
  std::string main = file.OpenStream(u"WordDocument")->ReadAll();
  main[11] = 0;  // names 0Table, which is not there
  EXPECT_EQ(ConversionError([&] {
              Read(BuildCompoundFile({{u"WordDocument", main}, {u"1Table", "x"}}).Image);
            }),
            "The Word document is damaged: its stream 0Table is missing.");
}

TEST(WordDocument, ManyPiecesAreAllRead) {
  std::vector<TWordPiece> pieces;
  std::string expected;
  for (int i = 0; i < 501; ++i) {
    const std::string word = "w" + std::to_string(i) + " ";
    pieces.push_back({Utf8ToWide(word), i % 3 == 0});
    expected += word;
  }
  EXPECT_EQ(ReadPieces(pieces), expected);
}

TEST(WordDocument, CompoundFileVersion4) {
  TWordOptions options;
  options.MajorVersion = 4;
  EXPECT_EQ(ReadPieces({{u"four\r"}}, options), "four\r\n");
}

TEST(WordDocument, EncryptedDocumentHasNoText) {
  TWordOptions options;
  options.Encrypted = true;
  TMSWordDocument doc;
  doc.LoadFromBuffer(BuildWord97({{u"secret"}}, options));
  EXPECT_TRUE(doc.IsPasswordProtected());
  EXPECT_EQ(doc.Lines().Count(), 0);
}

// Word 6 and 95 hold 8-bit text in their language's code page, their piece
// table in the main stream.
TEST(WordDocument, OlderVersions) {
  const WideString russian = u"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440\r";
  EXPECT_EQ(Read(BuildWord6({russian}, dfWin1251, 0x0419, false)),
            "\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440\r\n");
  EXPECT_EQ(Read(BuildWord6({u"Gr\u00FC\u00DF ", u"dich\r"}, dfWin1252, 0x0407, true, 104)),
            "Gr\u00FC\u00DF dich\r\n");
  EXPECT_EQ(Read(BuildWord6({u"\u0105\u017C ok"}, dfWin1250, 0x0415, true)), "\u0105\u017C ok");
  TMSWordDocument doc;
  doc.LoadFromBuffer(BuildWord6({u"x"}, dfWin1252, 0x0409, false, 104));
  EXPECT_EQ(doc.VersionKind(), wvWord95);
}

TEST(WordDocument, VersionKindsAndLanguages) {
  EXPECT_EQ(WordVersionKind(14334, 200), wvMac5);
  EXPECT_EQ(WordVersionKind(0xA5DC, 45), wvWord2);
  EXPECT_EQ(WordVersionKind(0xA5DC, 100), wvWord2);
  EXPECT_EQ(WordVersionKind(0xA5DC, 101), wvWord6);
  EXPECT_EQ(WordVersionKind(0xA5DC, 103), wvWord97Beta);
  EXPECT_EQ(WordVersionKind(0xA5DC, 104), wvWord95);
  EXPECT_EQ(WordVersionKind(0xA5EC, 193), wvWord97);
  const struct {
    std::uint16_t Id;
    TVXDataFormat Format;
  } languages[] = {{0x0415, dfWin1250}, {0x0419, dfWin1251}, {3098, dfWin1251},
                   {0x0409, dfWin1252}, {1050, dfWin1252},   {0x0408, dfWin1253},
                   {0x041F, dfWin1254}, {0x0425, dfWin1257}, {0x040D, dfWin1255},
                   {0x0401, dfWin1256}, {1028, dfWin950},    {2052, dfWin936},
                   {0x0411, dfWin932},  {1042, dfWin949}};
  for (const auto& l : languages) EXPECT_EQ(WordLanguageFormat(l.Id), l.Format) << l.Id;
}

// Lengths and positions from the file are checked before use.
TEST(WordDocument, DamagedDocuments) {
  const std::string good = BuildWord97({{u"some text here"}});
  const TCompoundFile file(good);
  const std::string main = file.OpenStream(u"WordDocument")->ReadAll();
  const std::string table = file.OpenStream(u"1Table")->ReadAll();
  auto withMain = [&](std::string m) {
    return BuildCompoundFile({{u"WordDocument", m}, {u"1Table", table}}).Image;
  };
  auto withTable = [&](std::string t) {
    return BuildCompoundFile({{u"WordDocument", main}, {u"1Table", t}}).Image;
  };
  std::string beyond = table, backwards = table, longPiece = table, cut = table, noPieces = table;
  // The piece table: a property modifier (5 bytes), type 2, its length at
  // 6, the positions from 10, the piece descriptors from 18.
  SetU32(beyond, 20, 0x7FFFFFF0);
  SetU32(backwards, 10, 5);
  SetU32(backwards, 14, 2);
  SetU32(longPiece, 14, 100000);
  SetU32(cut, 6, 0xFFFF);
  noPieces[5] = 3;
  std::string clxOutside = main, shortHeader = main.substr(0, 100);
  SetU32(clxOutside, 418, 1000000);
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;
  } cases[] = {
      {"not a compound file", "plain text", "File  is not valid MS Word document"},
      {"no main stream", BuildCompoundFile({{u"Other", "x"}}).Image, "holds no Word document"},
      {"short header", withMain(shortHeader), "header is too short"},
      {"piece table outside", withMain(clxOutside), "lies outside its stream"},
      {"piece beyond the stream", withTable(beyond), "Piece Bounds out of range"},
      {"piece longer than the stream", withTable(longPiece), "Piece Bounds out of range"},
      {"positions backwards", withTable(backwards), "runs backwards"},
      {"piece table cut", withTable(cut), "cut short"},
      {"no pieces", withTable(noPieces), "has no pieces"},
  };
  for (const auto& c : cases) {
    const std::string error = ConversionError([&] { Read(c.Bytes); });
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
  }
}

// The stories after the main text, by the header's character counts: a
// story may cross pieces, and fields give their results. The converter's
// text still holds every piece.
TEST(WordDocument, SubTexts) {
  TWordOptions options;
  options.StoryLengths = {10, 9, 7, 0, 0, 0, 15, 0};
  const std::string bytes = BuildWord97(
      {{u"Main text\r"}, {u"Note one\rHea", true}, {u"der\r\x13 PAGE \x14" u"7\x15 box\r"}},
      options);
  TMSWordDocument doc;
  doc.LoadFromBuffer(bytes);
  const std::vector<std::vector<std::string>> expected = {
      {"Note one"}, {"Header"}, {}, {}, {"7 box"}, {}};
  for (int i = 0; i < kWordSubTextCount; ++i) {
    const auto which = static_cast<TWordSubText>(i);
    EXPECT_EQ(Utf8Lines(doc.SubText(which)), expected[static_cast<std::size_t>(i)])
        << WordSubTextName(which);
  }
  WideString text;
  for (int i = 0; i < doc.Lines().Count(); ++i) text += doc.Lines().Get(i);
  EXPECT_EQ(WideToUtf8(text), "Main text\r\nNote one\r\nHeader\r\n7 box\r\n");
  EXPECT_STREQ(doc.About(), "1.31");
  // Counts beyond the text give what there is; a new load starts afresh.
  options.StoryLengths = {10, 500};
  doc.LoadFromBuffer(BuildWord97({{u"Main text\r"}, {u"Cut\r"}}, options));
  ASSERT_EQ(doc.SubText(wsFootnotes).Count(), 1);
  EXPECT_EQ(doc.SubText(wsFootnotes).Get(0), u"Cut");
  EXPECT_EQ(doc.SubText(wsHeaders).Count(), 0);
  EXPECT_EQ(doc.SubText(wsTextBoxes).Count(), 0);
}

}  // namespace
}  // namespace scandroft::test
