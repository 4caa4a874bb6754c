/*
 * Exercises copying and pasting on a clipboard whose platform side is a fake backend. A copy hands
 * its data to scope.Clipboard, which announces formats and renders one when the backend reads it.
 * PlaceForeign plays another program and ends the ownership, so later pastes go by the bytes on
 * the backend. Tests therefore look at a copy from two sides: through calls such as GetEditorData
 * and GetClip, and through Backend.Read. An editor data block is a count of header bytes, then
 * that header, which begins with the data format, then the data.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_model/clipboard/clip.h"
#include "editor_model/clipboard/clip_text.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/encoding.h"
#include "platform/streams.h"
#include "tests/editor_model/support/fake_clipboard.h"

namespace scandroft {
namespace {

using test::TClipboardScope;
using Names = std::vector<std::string>;
using namespace std::string_literals;

std::unique_ptr<TVXEditorData> Bytes(const std::string& bytes, TVXDataFormat format) {
  return TVXEditorDataBuffered::CreateFromBytes(bytes, format);
}

std::unique_ptr<TVXEditorData> Text(WideStringView text, TVXDataFormat format) {
  return TVXEditorDataBuffered::CreateFromText(text, format);
}

std::string AllBytes(TVXEditorData& data) {
  AnsiString bytes;
  data.GetAllBytes(dfBytes, bytes);
  return bytes;
}

std::string PlatformText(TClipboardScope& c, TClipFormat format = cfUnicodeText) {
  return c.Backend.Read(format).value_or("<none>");
}

// Two digits stand for a byte, so 16 bytes fill 32 characters and the 17th starts a new line as
// 10; exactly 16 bytes get no trailing break. Other programs see LF, while a paste inside the
// program gets the breaks it asks for.
TEST(ClipboardExtTest, HexDigitCopiesBreakAfterEverySixteenBytes) {
  struct TCase {
    int bytes;
    std::string text;
  } cases[] = {
      {17, "000102030405060708090A0B0C0D0E0F\n10"},
      {16, "000102030405060708090A0B0C0D0E0F"},
      {1, "00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    TClipboardScope scope;
    std::string bytes;
    for (int b = 0; b < c.bytes; ++b) bytes += static_cast<char>(b);
    scope.Clipboard.SetEditorData(Bytes(bytes, dfBytes), false, copyHexDigits, 0);
    EXPECT_EQ(scope.Backend.Announced(), (Names{"Orvane Editor Data", "CF_TEXT"}));
    EXPECT_EQ(PlatformText(scope, cfText), c.text);
    // Inside the program the hex editor gets its bytes back, a text editor
    // the digits in its breaks.
    EXPECT_EQ(AllBytes(*scope.Clipboard.GetEditorData(false, 0)), bytes);
    // true asks for text, so the held bytes come back as digits; with false above they come back
    // as they were copied.
    auto digits = scope.Clipboard.GetEditorData(true, lbsCRLF);
    WideString text;
    digits->GetAllText(text);
    EXPECT_EQ(WideToUtf8(text), ConvertLineBreaksAnsi(lbsCRLF, c.text));
  }
  EXPECT_EQ(HexText("", "\n"), "");
}

TEST(ClipboardExtTest, APasteInsideTheProgramGetsTheSameBytesWithoutRenderingText) {
  struct TCase {
    TVXDataFormat format;
    WideString text;
  } cases[] = {
      {dfUTF8, u"ab\u00e9\n\U0001F600\n"},
      {dfWin1251, u"\u0436\u0438\u0437\u043d\u044c\n"},
      {dfUTF16BE, u"x\ny\u20ac\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(DataFormatNames[c.format]);
    TClipboardScope scope;
    auto data = Text(c.text, c.format);
    // Taken now, since SetEditorData below is given the data by move.
    const std::string bytes = AllBytes(*data);
    scope.Clipboard.SetEditorData(std::move(data), false, copyText, lbsLF);
    auto pasted = scope.Clipboard.GetEditorData(true, lbsLF);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->Format, c.format);
    EXPECT_EQ(AllBytes(*pasted), bytes);
    // While the program owns the clipboard the paste is served from the held data, so nothing is
    // rendered.
    EXPECT_EQ(scope.Backend.RenderCalls, 0);

    // Another running copy of the program reads the block.
    const std::string block = *scope.Backend.Read(scope.Clipboard.FormatEditorData);
    EXPECT_EQ(scope.Backend.RenderCalls, 1);
    // The leading 3 says that three header bytes follow: the data format, the line break style and
    // the copy mode. The data starts at the fifth byte.
    EXPECT_EQ(block.substr(0, 4), std::string({3, char(c.format), lbsLF, copyText}));
    scope.Backend.PlaceForeign({{scope.Clipboard.FormatEditorData, block}});
    // Ownership has to be gone, or the next paste would be served from the held data and not from
    // the block.
    ASSERT_FALSE(scope.Clipboard.IsOwner());
    auto foreign = scope.Clipboard.GetEditorData(true, lbsLF);
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->Format, c.format);
    EXPECT_EQ(AllBytes(*foreign), bytes);
  }
}

TEST(ClipboardExtTest, FormatsAreAnnouncedByDataFormatAndRenderedOnlyWhenRead) {
  // CF_UNICODETEXT is announced for the four text formats. CF_TEXT joins it for dfWin1252 and
  // dfWin950, though not for dfWin1251 or dfUTF8, and is the one text format for raw bytes.
  struct TCase {
    TVXDataFormat format;
    std::uint8_t mode;
    Names announced;
    WideString text;
  } cases[] = {
      {dfWin1251, copyText, {"Orvane Editor Data", "CF_UNICODETEXT"}, u"\u0436\r\nbar"},
      {dfWin1252, copyText, {"Orvane Editor Data", "CF_UNICODETEXT", "CF_TEXT"}, u"caf\u00e9\r\nbar"},
      {dfWin950, copyText, {"Orvane Editor Data", "CF_UNICODETEXT", "CF_TEXT"}, u"\u4e2d\r\nbar"},
      {dfUTF8, copyColumn, {"Orvane Editor Data", "CF_UNICODETEXT"}, u"\U0001F600\r\nbar"},
      {dfBytes, copyHexChars, {"Orvane Editor Data", "CF_TEXT"}, u"caf\u00e9\r\nbar"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(DataFormatNames[c.format]);
    TClipboardScope scope;
    auto data = Text(c.text, c.format);
    // Every text reaches other programs as UTF-8 with LF, raw bytes
    // decoded through an 8-bit format first.
    const std::string expected =
        c.format == dfBytes ? WideToUtf8(ToLF(DecodeText(AllBytes(*data), Default8BitDataFormat)))
                            : WideToUtf8(ToLF(c.text));
    scope.Clipboard.SetEditorData(std::move(data), false, c.mode, lbsCRLF);
    EXPECT_EQ(scope.Backend.Announced(), c.announced);
    EXPECT_EQ(scope.Backend.RenderCalls, 0);
    const TClipFormat text = c.announced.back() == "CF_TEXT" ? cfText : cfUnicodeText;
    EXPECT_EQ(PlatformText(scope, text), expected);
    const auto& log = scope.Backend.Log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("render ", 0), 0u);
    // The read above must be the one render, logged last; an earlier one would mean that copying
    // rendered a format nobody had asked for. rfind with position 0 tests the prefix.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) EXPECT_EQ(log[i].rfind("render", 0), std::string::npos);
  }
}

TEST(ClipboardExtTest, UnicodeStringDataIsHeldAsText) {
  TClipboardScope scope;
  // This data is announced as Unicode text alone, with no editor data block, and HeldData stays
  // null; the column mark works all the same.
  scope.Clipboard.SetEditorData(std::make_unique<TVXEditorDataWideString>(u"a\r\nb"), false,
                                copyColumn, lbsCRLF);
  EXPECT_EQ(scope.Backend.Announced(), (Names{"CF_UNICODETEXT"}));
  EXPECT_TRUE(scope.Clipboard.HasColumnText());
  EXPECT_EQ(scope.Clipboard.HeldData(), nullptr);
  EXPECT_TRUE(scope.Clipboard.HasUnicodeText());
  EXPECT_EQ(scope.Clipboard.GetUnicodeText(lbsLF), u"a\nb");
  EXPECT_EQ(PlatformText(scope), "a\nb");
}

TEST(ClipboardExtTest, AppendPutsTheHeldContentFirst) {
  // The style is kept when both copies agree. CRLF followed by LF, or 0 followed by LF, leaves 0,
  // as no one style is known to hold for the joined text.
  struct TCase {
    std::uint8_t firstStyle, secondStyle, heldStyle;
  } cases[] = {{lbsLF, lbsLF, lbsLF}, {lbsCRLF, lbsLF, 0}, {0, lbsLF, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.firstStyle) * 10 + c.secondStyle);
    TClipboardScope scope;
    scope.Clipboard.SetEditorData(Text(u"one\n", dfUTF8), false, copyText, c.firstStyle);
    scope.Clipboard.SetEditorData(Text(u"two\n", dfUTF8), true, copyText, c.secondStyle);
    EXPECT_EQ(AllBytes(*scope.Clipboard.GetEditorData(false, 0)), "one\ntwo\n");
    EXPECT_EQ(scope.Clipboard.HeldLineBreakStyle(), c.heldStyle);
  }
  // Held as text, then appended in another format.
  TClipboardScope scope;
  scope.Clipboard.SetEditorData(std::make_unique<TVXEditorDataWideString>(u"\u00e9|"), false,
                                copyText, lbsLF);
  // The held text is converted to the new copy's format: U+00E9 becomes the byte E9 in dfWin1252.
  scope.Clipboard.SetEditorData(Text(u"x", dfWin1252), true, copyText, lbsLF);
  EXPECT_EQ(AllBytes(*scope.Clipboard.GetEditorData(false, 0)), "\xe9|x");
  // Read-only data appended still gets the old content in front.
  scope.Clipboard.SetEditorData(TVXEditorDataBigBuffer::CreateFromString("y", dfWin1252), true,
                                copyText, lbsLF);
  EXPECT_EQ(AllBytes(*scope.Clipboard.GetEditorData(false, 0)), "\xe9|xy");
}

TEST(ClipboardExtTest, AppendTakesAnotherProgramsTextInTheNewBreaks) {
  TClipboardScope scope;
  scope.Backend.PlaceForeign({{cfUnicodeText, "old\nline\n"}});
  // The other program's LF text is brought to the new copy's CRLF before joining, so the held
  // style is CRLF and not 0.
  scope.Clipboard.SetEditorData(Text(u"new", dfUTF16LE), true, copyText, lbsCRLF);
  EXPECT_TRUE(scope.Clipboard.IsOwner());
  auto data = scope.Clipboard.GetEditorData(false, 0);
  WideString text;
  data->GetAllText(text);
  EXPECT_EQ(text, u"old\r\nline\r\nnew");
  EXPECT_EQ(scope.Clipboard.HeldLineBreakStyle(), lbsCRLF);

  // Another copy's editor data goes in front as data.
  TClipboardScope other;
  // The literal has a zero as its fourth byte, so its length is given. The text placed beside it
  // shows that the editor data block is preferred.
  other.Backend.PlaceForeign({{other.Clipboard.FormatEditorData, std::string("\x03\x01\x02\x00", 4) + "a\n"},
                              {cfUnicodeText, "ignored"}});
  other.Clipboard.SetEditorData(Text(u"b", dfUTF8), true, copyText, lbsLF);
  EXPECT_EQ(AllBytes(*other.Clipboard.GetEditorData(false, 0)), "a\nb");
}

TEST(ClipboardExtTest, TheColumnMarkerLastsUntilTheNextCopy) {
  TClipboardScope scope;
  scope.Clipboard.SetEditorData(Text(u"ab\ncd", dfUTF8), false, copyColumn, lbsLF);
  EXPECT_TRUE(scope.Clipboard.HasColumnText());
  // The marker is a format of its own next to the text; a new copy replaces the lot, marker
  // included.
  EXPECT_EQ(*scope.Backend.Read(scope.Clipboard.FormatColumnSelection), std::string(8, '\0'));
  scope.Clipboard.SetEditorData(Text(u"ef", dfUTF8), false, copyText, lbsLF);
  EXPECT_FALSE(scope.Clipboard.HasColumnText());
}

TEST(ClipboardExtTest, ForeignTextComesInTheAskedBreaks) {
  TClipboardScope scope;
  scope.Backend.PlaceForeign({{cfText, "a\nb\r\nc\u00e9"}, {cfUnicodeText, "a\nb\r\nc\xc3\xa9"}});
  EXPECT_TRUE(scope.Clipboard.CanPaste());
  EXPECT_FALSE(scope.Clipboard.HasEditorData());
  EXPECT_EQ(scope.Clipboard.GetUnicodeText(lbsCRLF), u"a\r\nb\r\nc\u00e9");
  EXPECT_EQ(scope.Clipboard.GetUnicodeText(lbsLF), u"a\nb\nc\u00e9");
  EXPECT_EQ(scope.Clipboard.GetUnicodeText(0), u"a\nb\r\nc\u00e9");
  EXPECT_EQ(scope.Clipboard.GetTextInFormat(lbsCR), EncodeText(u"a\rb\rc\u00e9", DefaultDataFormat));
}

TEST(ClipboardExtTest, ClipsFromWhatIsOnTheClipboard) {
  TClipboardScope scope;
  // Nothing for MaxLength 0, whatever the content.
  scope.Clipboard.SetEditorData(Text(u"abc", dfUTF8), false, copyText, lbsLF);
  EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 0, u""), nullptr);
  // Content equal to the fourth argument gives no clip, although its 3 characters fit the limit of
  // 100.
  EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 100, u"abc"), nullptr);
  auto own = scope.Clipboard.GetClip(nullptr, nullptr, 100, u"");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Kind, ckText);
  EXPECT_EQ(own->Text, u"abc");

  scope.Clipboard.SetEditorData(Text(u"ab\ncd", dfUTF8), false, copyColumn, lbsLF);
  EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 100, u"")->Kind, ckRectangular);
  scope.Clipboard.SetEditorData(Bytes("\x01\x02", dfBytes), false, copyHexDigits, 0);
  EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 100, u"")->Kind, ckBinary);

  // The URL is taken from the header, the part before the StartHTML offset. In the first case it
  // lies ahead of 105 and the later SourceURL:no is passed over; in the third, SourceURL begins at
  // 43, past the offset 40. An offset of 0, or none at all, gives no URL, and without a URL the
  // clip is plain text.
  struct TCase {
    std::string html;
    TClipKind kind;
    std::string url;
  } cases[] = {
      {"Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000200\r\n"
       "SourceURL:https://example.org/page?a=1\r\n<html>SourceURL:no</html>",
       ckWebText, "https://example.org/page?a=1"},
      {"Version:0.9\r\nStartHTML:0\r\nSourceURL:https://example.org/\r\n<html/>", ckText, ""},
      {"Version:0.9\r\nStartHTML:0000000040\r\n\r\n<html>SourceURL:https://x/</html>", ckText, ""},
      {"Version:0.9\r\nSourceURL:https://example.org/\r\n", ckText, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.html);
    scope.Backend.PlaceForeign({{cfUnicodeText, "page text"}, {scope.Clipboard.FormatHTML, c.html}});
    auto clip = scope.Clipboard.GetClip(nullptr, nullptr, 2147483647, u"");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Kind, c.kind);
    EXPECT_EQ(clip->URL, c.url);
    EXPECT_EQ(clip->Text, u"page text");
    EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 0, u""), nullptr);
  }
}

TEST(ClipboardExtTest, ClipDocumentsFromAnotherProgram) {
  TClipboardScope scope;
  TClip clip;
  clip.Kind = ckBeforeAfter;
  clip.Before = u"<b>";
  clip.After = u"</b>";
  TMemoryStream stream;
  WriteClipDocument(clip, stream, false);
  scope.Backend.PlaceForeign({{scope.Clipboard.FormatClip, stream.ToString()}});
  // The limit counts the content of both halves, 3 + 4 = 7, and is inclusive: 7 gives the clip and
  // 6 does not.
  auto read = scope.Clipboard.GetClip(nullptr, nullptr, 7, u"");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Kind, ckBeforeAfter);
  EXPECT_EQ(read->After, u"</b>");
  EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 6, u""), nullptr);
  // A damaged document gives what was read, here nothing: no clip.
  scope.Backend.PlaceForeign({{scope.Clipboard.FormatClip, stream.ToString().substr(0, 90)}});
  EXPECT_EQ(scope.Clipboard.GetClip(nullptr, nullptr, 100, u""), nullptr);

  // A clip the program holds goes out as the same document and as text.
  scope.Clipboard.SetClip(std::make_unique<TClip>());
  TClip held;
  held.Kind = ckBinary;
  held.Bytes = "\xAB\xCD";
  // CreateCopy returns a base pointer, so it is released and cast down before SetClip takes it
  // over. held itself stays behind to write the expected document.
  scope.Clipboard.SetClip(std::unique_ptr<TClip>(static_cast<TClip*>(held.CreateCopy(nullptr, nullptr).release())));
  TMemoryStream expected;
  WriteClipDocument(held, expected, false);
  EXPECT_EQ(*scope.Backend.Read(scope.Clipboard.FormatClip), expected.ToString());
  // A binary clip reaches readers of text as hex digits.
  EXPECT_EQ(PlatformText(scope), "ABCD");
}

TEST(ClipboardExtTest, EditorDataBlocksFromOutsideAreChecked) {
  TClipboardScope scope;
  const TClipFormat data = scope.Clipboard.FormatEditorData;
  // The first literal is split because a hex escape takes in as many hex digits as follow, so \x01
  // and a would merge into one character; x, y and z are no hex digits and need no split. The s
  // suffix keeps embedded zeros. In the last row the count byte and five header bytes are skipped,
  // which leaves yz.
  struct TCase {
    std::string block;
    bool gives;
  } cases[] = {
      {std::string("\x00\x01", 2) + "a", false},  // no header bytes
      {"\x03\x01\x02"s, false},                    // nothing after the header
      {"\x03\x63\x00\x00x"s, false},               // format 99 is none of ours
      {"\x01\x01z"s, true},                        // only the format byte
      {"\x05\x01\x02\x00\x09\x09yz"s, true},       // header bytes past the fourth skipped
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.block);
    scope.Backend.PlaceForeign({{data, c.block}});
    EXPECT_EQ(scope.Clipboard.GetEditorData(false, 0) != nullptr, c.gives);
  }
  scope.Backend.PlaceForeign({{data, "\x05\x01\x02\x00\x09\x09yz"s}});
  EXPECT_EQ(AllBytes(*scope.Clipboard.GetEditorData(false, 0)), "yz");
}

TEST(ClipboardExtTest, HexCharacterCopiesPasteAsEightBitText) {
  TClipboardScope scope;
  scope.Clipboard.SetEditorData(Bytes("a\xe9", dfBytes), false, copyHexChars, 0);
  // Pasting hex characters as text gives the same bytes an 8-bit text format; no byte changes.
  auto text = scope.Clipboard.GetEditorData(true, 0);
  EXPECT_EQ(text->Format, Default8BitDataFormat);
  EXPECT_EQ(AllBytes(*text), "a\xe9");
  EXPECT_EQ(PlatformText(scope, cfText), WideToUtf8(DecodeText("a\xe9", Default8BitDataFormat)));
}

TEST(ClipboardExtTest, ARefusedClipboardRaisesAndKeepsNothingOpen) {
  TClipboardScope scope;
  scope.Backend.RefuseOpen = true;
  try {
    scope.Clipboard.SetEditorData(Text(u"x", dfUTF8), false, copyText, lbsLF);
    FAIL() << "no error";
  } catch (const EClipboardError& e) {
    EXPECT_EQ(e.Message(), "Cannot open clipboard");
  }
  EXPECT_EQ(scope.Clipboard.OpenCount(), 0);
  // TryOpen reports the refusal by its result, without an exception.
  EXPECT_FALSE(scope.Clipboard.TryOpen());
  scope.Backend.RefuseOpen = false;
  scope.Clipboard.Open();
  scope.Clipboard.Open();
  scope.Clipboard.Close();
  EXPECT_EQ(scope.Clipboard.OpenCount(), 1);
  scope.Clipboard.Close();
  // One Close more than there were Opens: the count stops at 0.
  scope.Clipboard.Close();
  EXPECT_EQ(scope.Clipboard.OpenCount(), 0);
}

TEST(ClipboardExtTest, WhatIsHeldStaysForOthersWhenTheProgramLetsGo) {
  TClipboardScope scope;
  scope.Clipboard.SetEditorData(Text(u"keep\r\n", dfWin1252), false, copyColumn, lbsCRLF);
  // Rendering has to come before Disown: a format that was merely announced needs its owner to
  // supply the content when it is read.
  scope.Clipboard.RenderAllFormats();
  scope.Backend.Disown(&scope.Clipboard);
  EXPECT_FALSE(scope.Clipboard.IsOwner());
  // CF_UNICODETEXT was announced, but 8-bit data goes out as CF_TEXT only.
  EXPECT_EQ(scope.Backend.FormatNames(),
            (Names{"Orvane Editor Data", "CF_TEXT", "Plain Text Column Selection"}));
  EXPECT_EQ(PlatformText(scope, cfText), "keep\n");
  EXPECT_TRUE(scope.Clipboard.HasColumnText());
  // The block left on the backend keeps the original CR LF, while the text format above went out
  // with LF.
  EXPECT_EQ(AllBytes(*scope.Clipboard.GetEditorData(false, 0)), "keep\r\n");
}

}  // namespace
}  // namespace scandroft
