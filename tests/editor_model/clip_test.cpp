/*
 * Tests clips as documents, as members of a collection and as lists of variants. Documents are
 * written to a memory stream and compared as strings, or built by Document and loaded through
 * Load, with ErrorOf turning a thrown Exception into its message. Strict and lenient reading
 * differ in what they pass over, and an older binary layout is read when allowOld asks for it.
 * Other tests build clips directly and check labels, ids and copies, the links and date range a
 * collection keeps, and sort results.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor_model/clipboard/clip.h"
#include "foundations/xml_reader/xml_reader.h"
#include "platform/datetime.h"
#include "platform/streams.h"

namespace scandroft {
namespace {

std::string Written(const TClip& clip, bool indent = false) {
  TMemoryStream stream;
  WriteClipDocument(clip, stream, indent);
  return stream.ToString();
}

// Loads a document; the stream starts at position 0 as the clipboard's does.
void Load(TClip& clip, const std::string& document, bool strict, bool allowOld = false) {
  TCustomMemoryStream stream(document.data(), document.size());
  clip.LoadFromStream(stream, strict, allowOld);
}

// root is pasted straight after the namespace attribute, so it must start with a space or be
// empty; an empty one gives a root without a version.
std::string Document(const std::string& root, const std::string& clip) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tsl:tessaly xmlns:tsl=\"urn:x-tessaly:clip\"" +
         root + ">" + clip + "</tsl:tessaly>";
}

// An empty result means the document loaded. Just the library's Exception is caught, so an
// exception of another type escapes and fails the test.
std::string ErrorOf(const std::string& document, bool strict) {
  TClip clip;
  try {
    Load(clip, document, strict);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

TEST(ClipTest, EveryKindWritesReadsAndWritesTheSameBytes) {
  const TDateTime date = EncodeDateTime(2026, 12, 14, 22, 5, 9, 0);
  // Markup characters, both quotes, a tab, a CR LF pair, a lone LF and a surrogate pair. An XML
  // parser turns a literal CR LF into LF, so the CR survives only if it is written as a character
  // reference.
  const WideString awkward = u"a<b>&\"c'\td\r\ne\nf\U0001F600 \u00e9";
  for (int kind = ckText; kind <= ckWebText; ++kind) {
    for (bool indent : {false, true}) {
      SCOPED_TRACE(std::string(ClipKindNames[kind]) + (indent ? " indented" : ""));
      TClip clip;
      clip.Kind = static_cast<TClipKind>(kind);
      clip.Label = u"label <1>";
      clip.ClipType = u"snippet";
      clip.Date = date;
      clip.Indent = indent;
      // The content fields are filled whatever the kind, so one written or read for the wrong kind
      // shows up in the checks below.
      clip.Text = awkward;
      clip.Before = u"<b>\r\n";
      clip.After = u"\r\n</b>";
      // The length is given because the first byte is zero, where a plain literal would end.
      clip.Bytes = std::string("\x00\x01\xfe\xff", 4);
      clip.URL = "https://example.org/?a=1&b=2";
      const std::string first = Written(clip, indent);

      TClip read;
      // Strict reading makes sure the writer puts out nothing that the strict rules refuse.
      Load(read, first, true);
      EXPECT_EQ(Written(read, indent), first);
      EXPECT_EQ(read.Kind, clip.Kind);
      EXPECT_EQ(read.Label, clip.Label);
      EXPECT_EQ(read.ClipType, clip.ClipType);
      EXPECT_EQ(read.Date, date);
      EXPECT_EQ(read.Indent, indent);
      // Only the children of its kind are written and read.
      const bool hasText = kind == ckText || kind == ckRectangular || kind == ckWebText;
      EXPECT_EQ(read.Text, hasText ? awkward : WideString());
      EXPECT_EQ(read.Bytes, kind == ckBinary ? clip.Bytes : std::string());
      EXPECT_EQ(read.Before, kind == ckBeforeAfter ? clip.Before : WideString());
      EXPECT_EQ(read.URL, kind == ckWebText ? clip.URL : std::string());
    }
  }
}

TEST(ClipTest, TheDocumentHasItsRootVersionAndAttributeOrder) {
  TClip clip;
  clip.Kind = ckBeforeAfter;
  clip.Before = u"[";
  clip.After = u"]";
  clip.Indent = true;
  clip.Guid = u"g-1";
  const std::string text = Written(clip);
  EXPECT_NE(text.find("<tsl:tessaly xmlns:tsl=\"urn:x-tessaly:clip\" version=\"2.0\"><clip "
                      "kind=\"beforeafter\" indent=\"1\"><before>[</before><after>]</after>"
                      "</clip></tsl:tessaly>"),
            std::string::npos)
      << text;
  // The clipboard's document never carries the guid; a collection's may.
  TClipCollection collection;
  TClip child(nullptr, &collection);
  child.Guid = u"g-2";
  TMemoryStream stream;
  WriteCollectionDocument(collection, stream, true);
  EXPECT_NE(stream.ToString().find("<collection><clip kind=\"text\"><text/><guid>g-2</guid></clip>"),
            std::string::npos)
      << stream.ToString();
}

TEST(ClipTest, StrictAndLenientReading) {
  const std::string binaryWithText =
      Document(" version=\"2.0\"", "<clip kind=\"binary\"><text>x</text><bytes>0A0B</bytes></clip>");
  const std::string noVersion = Document("", "<clip kind=\"text\"><text>x</text></clip>");
  const std::string newer = Document(" version=\"2.1\"", "<clip kind=\"text\"><text>x</text></clip>");
  const std::string otherAttribute =
      Document(" version=\"2.0\"", "<clip kind=\"text\" colour=\"red\"><text>x</text></clip>");
  const std::string childAttribute =
      Document(" version=\"2.0\"", "<clip kind=\"text\"><text lang=\"en\">x</text></clip>");
  // It differs from a valid kind name by its capital alone, and even lenient reading refuses it.
  const std::string badKind = Document(" version=\"2.0\"", "<clip kind=\"Text\"/>");
  const std::string notClip = Document(" version=\"2.0\"", "<collection/>");
  const std::string otherRoot = "<?xml version=\"1.0\"?><library version=\"2.0\"><clip/></library>";
  // Lenient reading gets past a newer version, an unknown attribute and a child that does not
  // belong to the kind. It does not excuse a missing version, a wrong root, an element other than
  // a clip or an unknown kind.
  struct TCase {
    const std::string* document;
    bool strict;
    std::string error;  // empty: it loads
  } cases[] = {
      {&binaryWithText, true, "\"text\" is not a child element for an element of type \"Clip\""},
      {&binaryWithText, false, ""},
      {&noVersion, true, kClipNotACollection},
      {&noVersion, false, kClipNotACollection},
      {&newer, true, kClipTooNew},
      {&newer, false, ""},
      {&otherAttribute, true,
       "\"colour\" is not a valid attribute for an element of type \"Clip\""},
      {&otherAttribute, false, ""},
      {&childAttribute, false, ""},
      {&badKind, false, "\"Text\" is not a valid value for type \"ClipKind\""},
      {&notClip, false, kClipNotACollection},
      {&otherRoot, false, kClipNotACollection},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(*c.document + (c.strict ? " strict" : " lenient"));
    EXPECT_EQ(ErrorOf(*c.document, c.strict), c.error);
  }
  TClip lenient;
  Load(lenient, binaryWithText, false);
  EXPECT_EQ(lenient.Text, u"");
  EXPECT_EQ(lenient.Bytes, "\x0A\x0B");
  TClip attributed;
  Load(attributed, childAttribute, false);
  EXPECT_EQ(attributed.Text, u"x");
}

TEST(ClipTest, TheOldLayoutIsReadOnlyWhenAskedAndRefusesLengthsPastTheEnd) {
  // A string in the old layout is a 4-byte length in the machine's byte order followed by its
  // characters, with no terminator; "mine" takes 8 bytes.
  auto str = [](const std::string& s) {
    const std::int32_t n = static_cast<std::int32_t>(s.size());
    return std::string(reinterpret_cast<const char*>(&n), 4) + s;
  };
  // The order is label, an empty string, a kind byte, before, after and an indent byte: 8 + 4 + 1
  // + 7 + 8 + 1 = 29 bytes. The kind byte 3 is expected to read as ckBeforeAfter.
  const std::string block = str("mine") + str("") + std::string(1, '\x03') + str("<b>") +
                            str("</b>") + std::string(1, '\x01');
  TClip old;
  Load(old, block, false, true);
  EXPECT_EQ(old.Label, u"mine");
  EXPECT_EQ(old.Kind, ckBeforeAfter);
  EXPECT_EQ(old.Before, u"<b>");
  EXPECT_EQ(old.After, u"</b>");
  EXPECT_TRUE(old.Indent);

  TClip notAsked;
  Load(notAsked, block, false, false);
  EXPECT_EQ(notAsked.ContentLength(), 0);

  // A length of 2 GB in a block of a few bytes: refused, nothing allocated.
  const std::int32_t huge = 0x7FFFFFF0;
  const std::string corrupt = std::string(reinterpret_cast<const char*>(&huge), 4) + "abc";
  TClip damaged;
  EXPECT_THROW(Load(damaged, corrupt, false, true), EClipError);
  // Truncated in the middle of a length.
  TClip truncated;
  // Three of the four length bytes are there. The check asks for Exception here, not for
  // EClipError as above.
  EXPECT_THROW(Load(truncated, str("a").substr(0, 3), false, true), Exception);
}

TEST(ClipTest, LabelsFromContent) {
  TClip binary;
  binary.Kind = ckBinary;
  // The label shows 20 of the 25 bytes as 40 digits, then three dots.
  for (int b = 0; b < 25; ++b) binary.Bytes += static_cast<char>(b);
  EXPECT_EQ(binary.GetLabel(), "000102030405060708090A0B0C0D0E0F10111213...");

  TClip text;
  WideString fifty(50, u'x');
  fifty[10] = u'\n';
  text.Text = fifty;
  const AnsiString label = text.GetLabel();
  EXPECT_EQ(label.size(), 39u);
  EXPECT_EQ(label, std::string(36, 'x') + "...");

  TClip around;
  around.Kind = ckBeforeAfter;
  around.Before = u"<b>";
  around.After = u"</b>";
  EXPECT_EQ(around.GetLabel(), "<b></b>");
  around.Label = u"bold \u00e9";
  EXPECT_EQ(around.GetLabel(), "bold \xc3\xa9");
  EXPECT_EQ(TClip().GetLabel(), kNewClipLabel);
}

TEST(ClipTest, ClipsNumberThemselvesFrom256AndCopiesKeepOrRenew) {
  // Clips made earlier in the process may have used up ids, so the start is checked as a lower
  // bound and the later ids relative to a and b.
  EXPECT_GE(NextClipIdValue(), 256u);
  TClip a, b;
  EXPECT_GE(a.Id, 256u);
  EXPECT_EQ(b.Id, a.Id + 1);
  a.Guid = u"guid";
  a.Text = u"t";
  auto same = a.CreateCopyWithId(nullptr, nullptr);
  auto fresh = a.CreateCopy(nullptr, nullptr);
  EXPECT_EQ(same->Id, a.Id);
  EXPECT_EQ(static_cast<TClip&>(*same).Guid, u"guid");
  EXPECT_EQ(fresh->Id, b.Id + 1);  // the copy with the same id took none
  EXPECT_EQ(static_cast<TClip&>(*fresh).Guid, u"");
  EXPECT_EQ(static_cast<TClip&>(*fresh).Text, u"t");
}

TEST(ClipTest, CollectionsLinkTheirChildrenAndFollowTheirDates) {
  TClipCollection folder;
  auto first = std::make_unique<TClip>(nullptr, &folder);
  TClip second(first.get(), &folder);
  EXPECT_EQ(folder.FirstChild, first.get());
  EXPECT_EQ(first->Next, &second);
  first->SetDate(100.0);  // 1900: not counted
  second.SetDate(46000.5);
  EXPECT_EQ(folder.EarliestDate, 46000.5);
  first->SetDate(45000.0);
  EXPECT_EQ(folder.EarliestDate, 45000.0);
  EXPECT_EQ(folder.LatestDate, 46000.5);
  // Destroying a child must unlink it and take its date out of the range, which moves the earliest
  // from 45000 back to 46000.5.
  first.reset();
  EXPECT_EQ(folder.FirstChild, &second);
  EXPECT_EQ(second.Previous, nullptr);
  EXPECT_EQ(folder.EarliestDate, 46000.5);
}

TEST(ClipTest, CompareBySortMode) {
  TClip a, b, typed;
  a.Label = u"  apple";
  b.Label = u"Banana";
  typed.Label = u"cherry";
  typed.ClipType = u"fruit";
  a.Date = 45000;
  b.Date = 46000;
  TClipCollection later;
  TClip inLater(nullptr, &later);
  inLater.SetDate(47000);
  // In the label and type modes -1 puts mine first. The type modes place a typed clip before an
  // untyped one in both directions, and two untyped clips fall back to their labels, so apple
  // precedes Banana in csAToZType and follows it in csZToAType.
  struct TCase {
    const TClip* mine;
    const TClipItem* other;
    TClipSortMode mode;
    int expected;
  } cases[] = {
      {&a, &b, csAToZ, -1},        {&a, &b, csZToA, 1},
      {&b, &b, csAToZ, 0},         {&a, &typed, csAToZType, 1},
      {&typed, &a, csAToZType, -1}, {&typed, &a, csZToAType, -1},
      {&a, &b, csAToZType, -1},    {&a, &b, csZToAType, 1},
      {&a, &later, csAToZType, 1}, {&a, &b, csNewToOld, -1},
      {&a, &b, csOldToNew, 1},     {&b, &later, csNewToOld, -1},
      {&a, &b, csNone, 0},         {&a, &b, csParent, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.mine->GetLabel()) + " " + ClipSortModeNames[c.mode]);
    EXPECT_EQ(c.mine->Compare(*c.other, c.mode), c.expected);
  }
}

TEST(ClipTest, AsVariantByVersion) {
  TClip web;
  web.Kind = ckWebText;
  web.Text = u"page";
  web.URL = "https://example.org";
  web.Date = 45000.25;
  const auto v2 = web.AsVariant(2);
  ASSERT_EQ(v2.size(), 8u);
  // std::get throws if a slot holds another type, so these checks fix the slot types as well as
  // the values.
  EXPECT_EQ(std::get<std::uint32_t>(v2[0]), web.Id);
  EXPECT_EQ(std::get<std::int32_t>(v2[1]), 5);
  EXPECT_EQ(std::get<WideString>(v2[6]), u"https://example.org");
  EXPECT_EQ(std::get<TDateTime>(v2[7]), 45000.25);
  // Version 1 has one slot fewer: the date is gone, web text is reported as 1 instead of 5, and
  // the URL slot stays but is empty.
  const auto v1 = web.AsVariant(1);
  ASSERT_EQ(v1.size(), 7u);
  EXPECT_EQ(std::get<std::int32_t>(v1[1]), 1);
  EXPECT_EQ(std::get<WideString>(v1[6]), u"");

  TClip around;
  around.Kind = ckBeforeAfter;
  around.Before = u"(";
  around.After = u")";
  around.Indent = true;
  // Slot 6, the URL for web text, carries After for this kind, and slot 3 reads as both halves
  // joined. The number 4 here is not the old layout's byte for the same kind, which is 3.
  const auto v = around.AsVariant(3);
  EXPECT_EQ(std::get<std::int32_t>(v[1]), 4);
  EXPECT_EQ(std::get<std::int32_t>(v[2]), 1);
  EXPECT_EQ(std::get<AnsiString>(v[3]), "()");
  EXPECT_EQ(std::get<WideString>(v[5]), u"(");
  EXPECT_EQ(std::get<WideString>(v[6]), u")");
}

}  // namespace
}  // namespace scandroft
