#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/wide_string_data.h"
#include "foundations/editdata/write_bom.h"
#include "platform/streams.h"
#include "tests/foundations/editdata/recording_listener.h"

namespace scandroft {
namespace {

using testing::RecordingListener;

TEST(DetectCase, Table) {
  struct Case { const char16_t* Text; TCaseMode Want; };
  const Case cases[] = {
      {u"ABC", cmUpper},         {u"abc", cmLower},       {u"Hello World", cmTitle},
      {u"Hello world", cmSentence}, {u"Hello", cmSentence}, {u"A", cmNone},
      {u"123", cmNone},          {u"hello World", cmNone}, {u"Don't Stop", cmTitle},
      {u"Don\u2019t Stop", cmTitle}, {u"McDonald", cmNone}, {u"\u00c9T\u00c9", cmUpper},
      {u"x-Ray", cmNone},         {u"X-Ray", cmTitle},
  };
  for (const Case& k : cases) {
    TVXEditorDataWideString d(k.Text);
    EXPECT_EQ(d.DetectCase(TVXDataCursor(0), d.Size), k.Want) << std::string(k.Text, k.Text + 1);
  }
  // Only the range counts.
  TVXEditorDataWideString d(u"abc DEF");
  EXPECT_EQ(d.DetectCase(TVXDataCursor(8), d.Size), cmUpper);
}

std::string Visible(WideStringView s) {
  std::string out;
  for (WideChar c : s) {
    switch (c) {
      case u'\r': out += "<CR>"; break;
      case u'\n': out += "<LF>"; break;
      case u'\f': out += "<FF>"; break;
      case 0x85: out += "<NEL>"; break;
      case 0x2028: out += "<LS>"; break;
      case 0x2029: out += "<PS>"; break;
      default: out += char(c);
    }
  }
  return out;
}

TEST(ConvertLineBreaks, EachStyleWithItsSingleEdits) {
  struct Case { int Style; const char16_t* In; const char* Out; const char* Edits; };
  const Case cases[] = {
      {lbsCRLF, u"a\rb\nc\r\n", "a<CR><LF>b<CR><LF>c<CR><LF>",
       "inserted@4:? changed inserted@8:? changed"},
      {lbsCRLF, u"a\r", "a<CR><LF>", "inserted@4:? changed"},
      {lbsLF, u"a\r\nb\rc", "a<LF>b<LF>c",
       "deleted@2:? changed deleted@6:? changed inserted@6:? changed"},
      {lbsLF, u"a\r", "a<LF>", "deleted@2:? changed inserted@2:? changed"},
      {lbsCR, u"a\r\nb\nc", "a<CR>b<CR>c",
       "deleted@4:? changed deleted@6:? changed inserted@6:? changed"},
      {lbsCRLF, u"\f\u0085\u2028\u2029", "<FF><NEL><LS><PS>", ""},
      {lbsLF, u"\f\u0085\u2028\u2029", "<FF><NEL><LS><PS>", ""},
      {lbsCR, u"\f\u0085\u2028\u2029", "<FF><NEL><LS><PS>", ""},
      {7, u"a\r\nb", "a<CR><LF>b", ""},
  };
  for (const Case& k : cases) {
    TVXEditorDataWideString d(k.In);
    RecordingListener l;
    d.Listener = &l;
    d.ConvertLineBreaks(k.Style);
    WideString s;
    d.GetAllText(s);
    EXPECT_EQ(Visible(s), k.Out) << "style " << k.Style << " " << Visible(k.In);
    std::string edits = l.Summary();
    // The handed-over objects hold one break character each.
    for (char& ch : edits)
      if (ch == '\r' || ch == '\n') ch = '?';
    EXPECT_EQ(edits, k.Edits) << "style " << k.Style << " " << Visible(k.In);
  }
}

std::unique_ptr<TVXEditorDataBigBuffer> Bytes(const AnsiString& s, TVXDataFormat f) {
  return TVXEditorDataBigBuffer::CreateFromString(s, f);
}

AnsiString Utf16(const std::string& ascii, bool bigEndian) {
  AnsiString out;
  for (char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

TEST(DetectDataFormat, Table) {
  struct Case {
    const char* Name;
    AnsiString Bytes;
    TVXDataFormat Before;
    bool ReportBinary, DetectUnicode;
    bool Result;
    TVXDataFormat After;
  };
  AnsiString zerosBoth("ab\0\0cd", 6);
  const Case cases[] = {
      {"ASCII", "plain text", dfWin1252, false, true, false, dfWin1252},
      {"UTF-8", "caf\xC3\xA9 cr\xC3\xA8me", dfWin1252, false, true, false, dfUTF8},
      {"UTF-16 LE", Utf16("some text", false), dfWin1252, false, true, false, dfUTF16LE},
      {"UTF-16 BE", Utf16("some text", true), dfWin1252, false, true, false, dfUTF16BE},
      {"binary reported", zerosBoth, dfWin1252, true, true, true, dfBytes},
      {"binary not reported", zerosBoth, dfWin1252, false, true, false, dfWin1252},
      {"NUL without Unicode", AnsiString("a\0b", 3), dfWin1252, false, false, true, dfBytes},
      {"no NUL without Unicode", "abc", dfKOI8R, true, false, false, dfKOI8R},
      {"invalid UTF-8", "caf\xC3\xA9 \xE9t\xE9", dfWin1250, false, true, false, dfWin1250},
      {"UTF-8 already", AnsiString("a\0\0b", 4), dfUTF8, true, true, false, dfUTF8},
      {"UTF-16 BE already", AnsiString("a\0\0b", 4), dfUTF16BE, true, true, false, dfUTF16BE},
      {"empty", "", dfWin1252, true, true, false, dfWin1252},
  };
  for (const Case& k : cases) {
    auto d = Bytes(k.Bytes, k.Before);
    EXPECT_EQ(d->DetectDataFormat(k.ReportBinary, k.DetectUnicode), k.Result) << k.Name;
    EXPECT_EQ(d->Format, k.After) << k.Name;
  }
}

TEST(DetectDataFormat, ZeroShareThreshold) {
  for (int zeros : {25, 26}) {
    AnsiString s(100, 'x');
    for (int i = 0; i < zeros; ++i) s[2 * i + 1] = '\0';
    auto d = Bytes(s, dfWin1252);
    d->DetectDataFormat(false, true);
    EXPECT_EQ(d->Format, zeros == 25 ? dfWin1252 : dfUTF16LE) << zeros;
  }
}

TEST(DetectDataFormat, OnlyTheFirst64KBCount) {
  // A sequence cut off by the limit still counts as UTF-8.
  AnsiString cut(65535, 'a');
  cut += "\xC3\xA9\xFF";
  cut[10] = '\xC3', cut[11] = '\xA9';
  auto d = Bytes(cut, dfWin1252);
  d->DetectDataFormat(false, true);
  EXPECT_EQ(d->Format, dfUTF8);
  // An invalid byte inside the 64 KB rules UTF-8 out.
  AnsiString bad = cut;
  bad[65534] = '\xFF';
  auto e = Bytes(bad, dfWin1252);
  e->DetectDataFormat(false, true);
  EXPECT_EQ(e->Format, dfWin1252);
}

TEST(DetectDataFormat, ListenerSeesEverySwitch) {
  auto d = Bytes("caf\xC3\xA9", dfWin1252);
  RecordingListener l;
  d->Listener = &l;
  d->DetectDataFormat(false, true);
  EXPECT_EQ(l.Summary(), "resetting reset resetting reset");
  // Without a change of format there is no notification at all.
  RecordingListener quiet;
  auto u = Bytes("abc", dfUTF8);
  u->Listener = &quiet;
  u->DetectDataFormat(false, true);
  EXPECT_EQ(quiet.Summary(), "");
}

TEST(DetectDataFormat, WideStringDataStaysAsItIs) {
  TVXEditorDataWideString d(u"a");
  EXPECT_FALSE(d.DetectDataFormat(true, true));
  EXPECT_EQ(d.Format, dfUTF16LE);
}

TEST(WriteBOM, MarksOfEachFormat) {
  struct Case { TVXDataFormat Format; AnsiString Want; };
  const Case cases[] = {
      {dfUTF8, "\xEF\xBB\xBF"},         {dfUTF16LE, "\xFF\xFE"},
      {dfUTF16BE, "\xFE\xFF"},          {dfUTF32LE, AnsiString("\xFF\xFE\0\0", 4)},
      {dfUTF32BE, AnsiString("\0\0\xFE\xFF", 4)}, {dfWin1252, ""}, {dfWin932, ""}, {dfBytes, ""},
  };
  for (const Case& k : cases) {
    TMemoryStream s;
    WriteBOM(s, k.Format);
    EXPECT_EQ(s.ToString(), k.Want) << int(k.Format);
  }
}

}  // namespace
}  // namespace scandroft
