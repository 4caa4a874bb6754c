#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tests/foundations/editdata/recording_listener.h"
#include "tests/support/data_contents.h"

using namespace scandroft;

namespace {

using test::AllText;
using test::ByteList;

std::unique_ptr<TVXEditorDataBigBuffer> FromStream(const TBytes& Bytes, TVXDataFormat Format,
                                                   bool DetectBOM) {
  TMemoryStream S;
  S.WriteBuffer(Bytes.data(), Bytes.size());
  S.SetPosition(0);
  return TVXEditorDataBigBuffer::CreateFromStream(S, Bytes.size(), Format, DetectBOM);
}

}  // namespace

struct StreamCase {
  TBytes Data;
  TVXDataFormat Given;
  bool DetectBOM;
  TVXDataFormat Format;
  std::int64_t Size;
  bool HasBOM;
  std::u16string Text;
};

TEST(BigBuffer, CreateFromStreamRecognisesByteOrderMarks) {
  const StreamCase Cases[] = {
      // The UTF-32 mark wins over UTF-16 text starting with U+0000; two bytes
      // are less than a character.
      {ByteList({0xFF, 0xFE, 0, 0, 0x41, 0}), dfWin1252, true, dfUTF32LE, 0, true, u""},
      {ByteList({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41}), dfWin1252, true, dfUTF32BE, 4, true, u"A"},
      {ByteList({0xEF, 0xBB, 0xBF}), dfWin1252, true, dfUTF8, 0, true, u""},
      {ByteList({0xEF, 0xBB}), dfWin1252, true, dfWin1252, 2, false, u"\u00EF\u00BB"},
      {ByteList({0xFE, 0xFF, 0, 0x41, 0x20, 0xAC}), dfBytes, true, dfUTF16BE, 4, true, u"A\u20AC"},
      {ByteList({0xEF, 0xBB, 0xBF, 0x41}), dfBytes, false, dfBytes, 4, false, u"\u00EF\u00BB\u00BFA"},
      {ByteList({0x41, 0, 0x42, 0, 0x43}), dfUTF16LE, true, dfUTF16LE, 4, false, u"AB"},
      {ByteList({}), dfUTF8, true, dfUTF8, 0, false, u""},
  };
  for (const StreamCase& C : Cases) {
    SCOPED_TRACE(::testing::Message() << "case of " << C.Data.size() << " bytes, format "
                                      << int(C.Format));
    auto D = FromStream(C.Data, C.Given, C.DetectBOM);
    EXPECT_EQ(D->Format, C.Format);
    EXPECT_EQ(D->Size, C.Size);
    EXPECT_EQ(D->HasByteOrderMark, C.HasBOM);
    EXPECT_EQ(AllText(*D), C.Text);
    EXPECT_TRUE(D->ReadOnly);
  }
}

TEST(BigBuffer, AShortStreamRaisesInsteadOfPaddingWithZeros) {
  TMemoryStream S;
  S.WriteBuffer("abc", 3);
  S.SetPosition(0);
  EXPECT_THROW(TVXEditorDataBigBuffer::CreateFromStream(S, 10, dfBytes, false), EReadError);
}

TEST(BigBuffer, CreateTakesTheBytesOverWithoutCopying) {
  TBytes Bytes = ByteList({1, 2, 3});
  const std::uint8_t* Where = Bytes.data();
  auto D = TVXEditorDataBigBuffer::Create(std::move(Bytes), dfBytes);
  EXPECT_EQ(D->Bytes().data(), Where);
  EXPECT_EQ(D->Size, 3);

  auto T = TVXEditorDataBigBuffer::CreateFromText(u"A\u20AC");
  EXPECT_EQ(T->Format, dfUTF16LE);
  EXPECT_EQ(TBytes(T->Bytes().begin(), T->Bytes().end()), ByteList({0x41, 0, 0xAC, 0x20}));
  auto S = TVXEditorDataBigBuffer::CreateFromString("\xC3\xA9", dfUTF8);
  EXPECT_EQ(AllText(*S), u"\u00E9");
}

struct HexCase {
  std::u16string Source;
  TVXDataFormat Format;
  TBytes Bytes;
  std::int64_t CursorAfter;  // in characters of the source
};

TEST(BigBuffer, CreateFromHexReadsDigitsUpToTheFirstOtherCharacter) {
  const HexCase Cases[] = {
      {u"41 42\n4<", dfBytes, ByteList({0x41, 0x42}), 7},  // the lone last digit is dropped
      {u"4\t1a b<x", dfBytes, ByteList({0x41, 0xAB}), 6},
      {u"<", dfBytes, ByteList({}), 0},
      {u"4142", dfBytes, ByteList({0x41, 0x42}), 4},          // the source ends: cursor at its end
      {u"410042<", dfUTF16LE, ByteList({0x41, 0}), 6},        // a trailing partial character dropped
      {u"  ", dfBytes, ByteList({}), 2},
  };
  for (const HexCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Source.begin(), C.Source.end()));
    auto Src = TVXEditorDataBigBuffer::CreateFromText(C.Source);
    TVXDataCursor Cur(0);
    auto D = TVXEditorDataBigBuffer::CreateFromHex(Cur, *Src, C.Format);
    EXPECT_EQ(TBytes(D->Bytes().begin(), D->Bytes().end()), C.Bytes);
    EXPECT_EQ(Cur.Position, 2 * C.CursorAfter);
    EXPECT_EQ(D->Format, C.Format);
  }
}

TEST(BigBuffer, EditingChangesNothingAndTellsNoListener) {
  auto D = TVXEditorDataBigBuffer::CreateFromString("abc", dfWin1252);
  scandroft::testing::RecordingListener L;
  D->Listener = &L;
  TVXDataCursor C(1);
  D->InsertText(C, u"xyz");
  D->Delete(C, 3);
  EXPECT_EQ(D->Extract(C, 3), nullptr);
  D->InsertBytes(C, ByteList({1}));
  auto Other = TVXEditorDataBigBuffer::CreateFromString("q", dfWin1252);
  std::unique_ptr<TVXEditorData> Owned = std::move(Other);
  D->InsertData(C, Owned);
  EXPECT_NE(Owned, nullptr);  // the caller keeps it
  EXPECT_EQ(AllText(*D), u"abc");
  EXPECT_FALSE(D->Modified);
  EXPECT_TRUE(L.events.empty());
  D->Listener = nullptr;
}

TEST(BigBuffer, RangesAndClipboardBlocks) {
  auto D = TVXEditorDataBigBuffer::CreateFromText(u"AB");
  EXPECT_EQ(D->CreateClipboardData(false, 0, 0), ByteList({0x41, 0, 0x42, 0, 0, 0}));
  EXPECT_EQ(D->CreateClipboardData(true, 1, 0), ByteList({3, 6, 1, 0, 0x41, 0, 0x42, 0}));

  auto W = FromStream(ByteList({0xEF, 0xBB, 0xBF, 'a', 'b', 'c', 'a', 'b'}), dfBytes, true);
  TVXDataCursor C(1);
  TBytes Got;
  W->GetBytes(C, Got, 3);
  EXPECT_EQ(Got, ByteList({'b', 'c'}));
  AnsiString Raw;
  W->GetBytesInFormat(C, dfBytes, 4, Raw);
  EXPECT_EQ(Raw, "bca");
  auto Copy = W->Copy(C, 3);
  EXPECT_EQ(AllText(*Copy), u"bc");
  EXPECT_EQ(Copy->Format, dfUTF8);
  EXPECT_TRUE(Copy->ReadOnly);

  // SameText compares bytes; range B must not be shorter.
  EXPECT_TRUE(W->SameText(TVXDataCursor(0), TVXDataCursor(3), 2, 5));
  EXPECT_FALSE(W->SameText(TVXDataCursor(0), TVXDataCursor(3), 2, 4));
  EXPECT_FALSE(W->SameText(TVXDataCursor(0), TVXDataCursor(1), 2, 3));
  EXPECT_TRUE(W->SameText(TVXDataCursor(2), TVXDataCursor(0), 2, 0));

  TMemoryStream Out;
  W->SaveRangeToStream(Out, TVXDataCursor(3), 5);
  W->SaveRangeToStream(Out, TVXDataCursor(2), 2);
  EXPECT_EQ(Out.ToString(), "ab");
  TMemoryStream All;
  W->SaveToStreamWithBOM(All, true);
  EXPECT_EQ(All.ToString(), "\xEF\xBB\xBF" "abcab");
  EXPECT_TRUE(W->HasByteOrderMark);

  W->Clear();
  EXPECT_EQ(W->Size, 0);
  EXPECT_FALSE(W->HasByteOrderMark);
}

TEST(BigBuffer, SetDataFormatReinterpretsAndDropsAPartialCharacter) {
  auto D = TVXEditorDataBigBuffer::CreateFromString("ABCDE", dfWin1252);
  scandroft::testing::RecordingListener L;
  D->Listener = &L;
  D->SetDataFormat(dfWin1252);
  EXPECT_TRUE(L.events.empty());
  D->SetDataFormat(dfUTF16LE);
  EXPECT_EQ(L.Summary(), "resetting reset");
  EXPECT_EQ(D->Size, 4);
  EXPECT_EQ(AllText(*D), u"\u4241\u4443");
  D->Listener = nullptr;
}

TEST(BigBuffer, ByteSearchesRunOverTheStoredBytes) {
  auto D = FromStream(ByteList({0xEF, 0xBB, 0xBF, 'x', 'x', 'a', 'b', 'c', 'a', 'b'}), dfBytes, true);
  TVXDataCursor C(0);
  EXPECT_EQ(D->FindBytes(ByteList({'a', 'b'}), C, 7), 2);
  EXPECT_EQ(C.Position, 4);
  C.Position = 7;
  EXPECT_EQ(D->FindBytesIgnoreCase(ByteList({'A', 'B'}), C, 0), 7);
  EXPECT_EQ(C.Position, 5);
  C.Position = 2;
  EXPECT_TRUE(D->MatchBytes(ByteList({'a', 'b', 'c'}), C, 7));
  EXPECT_EQ(C.Position, 5);
  C.Position = 0;
  std::int64_t Other = 0;
  const std::vector<TBytes> Ps = {ByteList({'c', 'a'}), ByteList({'x', 'a'})};
  EXPECT_EQ(D->FindAnyBytesIgnoreCase(Ps, C, 7, Other), -1);  // lower-case patterns
  C.Position = 0;
  EXPECT_EQ(D->FindAnyBytes(Ps, C, 7, Other), 1);
  EXPECT_EQ(Other, 1);
}

TEST(BigBuffer, AdvanceRetreatAndAlign) {
  auto U8 = TVXEditorDataBigBuffer::CreateFromString("a\xE2\x82\xAC\xF0\x9F\x98\x80z", dfUTF8);
  TVXDataCursor C(0);
  U8->Advance(C, 2);
  EXPECT_EQ(C.Position, 4);
  U8->Advance(C, 1);  // the high surrogate
  EXPECT_EQ(C.Position, 6);
  U8->Advance(C, 50);
  EXPECT_EQ(C.Position, 9);
  U8->Retreat(C, 2);
  EXPECT_EQ(C.Position, 6);
  U8->Retreat(C, 50);
  EXPECT_EQ(C.Position, 0);
  C.Position = 2;
  U8->AlignPosition(C, true);
  EXPECT_EQ(C.Position, 4);

  auto U16 = TVXEditorDataBigBuffer::CreateFromText(u"abc");
  C.Position = 1;
  U16->Advance(C, 1);
  EXPECT_EQ(C.Position, 3);
  U16->Advance(C, 9);
  EXPECT_EQ(C.Position, 6);
  U16->Retreat(C, 9);
  EXPECT_EQ(C.Position, 0);

  // From between the halves of a UTF-32 pair, a step ends at a unit boundary.
  auto U32 = TVXEditorDataBigBuffer::CreateFromString(
      std::string("\x00\xF6\x01\x00\x41\0\0\0", 8), dfUTF32LE);
  C.Position = 2;
  U32->Advance(C, 2);
  EXPECT_EQ(C.Position, 8);
  C.Position = 2;
  U32->Retreat(C, 1);
  EXPECT_EQ(C.Position, 0);
}

// The hexadecimal data element: the format's short name, then two upper-case
// digits per content byte (a skipped byte order mark is not content); the
// digits read back with CreateFromHex.
TEST(BigBuffer, WriteToXMLWritesTheContentAsHexadecimalDigits) {
  TBytes Content = ByteList({0xEF, 0xBB, 0xBF, 0x00, 0x7F, 0xAB, 0x41});
  auto D = FromStream(Content, dfBytes, true);
  TMemoryStream Out;
  TVXXMLWriter W(Out, false);
  W.OpenElement("data");
  D->WriteToXML(W);
  W.CloseElement("data");
  W.Flush();
  EXPECT_EQ(Out.ToString(), "<data format=\"utf8\">007FAB41</data>");

  auto Source = TVXEditorDataBigBuffer::CreateFromString(Out.ToString(), dfUTF8);
  TVXDataCursor C(20);
  auto Back = TVXEditorDataBigBuffer::CreateFromHex(C, *Source, dfUTF8);
  EXPECT_EQ(TBytes(Back->Bytes().begin(), Back->Bytes().end()), ByteList({0x00, 0x7F, 0xAB, 0x41}));
  EXPECT_EQ(C.Position, 28);  // on the "<" of the end tag
}

// Another character format is a conversion (a supplementary character
// survives it byte-exact); dfBytes on either side gives the stored bytes.
TEST(BigBuffer, GetBytesInFormatConvertsOnlyBetweenCharacterFormats) {
  auto D = TVXEditorDataBigBuffer::CreateFromString("a\xC3\xA9\xF0\x9F\x98\x80", dfUTF8);
  AnsiString Out;
  D->GetAllBytes(dfUTF16LE, Out);
  EXPECT_EQ(Out, std::string("a\0\xE9\0\x3D\xD8\x00\xDE", 8));
  D->GetAllBytes(dfBytes, Out);
  EXPECT_EQ(Out, "a\xC3\xA9\xF0\x9F\x98\x80");

  auto Raw = TVXEditorDataBigBuffer::CreateFromString("\xE9", dfBytes);
  Raw->GetAllBytes(dfUTF8, Out);
  EXPECT_EQ(Out, "\xE9");
}
