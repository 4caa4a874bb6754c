/*
 * Renders text as plain text, RTF or HTML by appending to strings that the caller owns. A full
 * document is Header, then SetFormat, Put and Break as the text demands, then CloseFormat and
 * Footer, which closes what Header left open. Between calls the object remembers the current
 * formatting, so that SetFormat can write just the change, and a pending high surrogate, so that
 * Put can join a UTF-16 pair for HTML. FieldKind stands apart from this and only classifies a
 * field's code by name.
 */
#include "conversion/readers/document_output.h"

#include <string>

#include "foundations/unicode/data_format.h"

namespace scandroft {

namespace {

constexpr const char16_t* kGenerator = u"Brenholt Word Document Parser";

WideString Number(long long value) {
  const std::string digits = std::to_string(value);
  return WideString(digits.begin(), digits.end());
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Control characters count as blank along with the space; the no-break space U+00A0 does not.
bool IsBlank(char16_t c) { return c <= u' '; }

WideStringView Trimmed(WideStringView text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Compares the whole name, with only a to z folded to capitals, so the result does not depend on
// the locale. A name that is not in the table gives tkField.
TMSWTextKind KindOfName(WideStringView name) {
  static const struct {
    const char16_t* Name;
    TMSWTextKind Kind;
  } kNames[] = {{u"TIME", tkTime},           {u"\\@", tkDateFormat},     {u"HYPERLINK", tkHyperlink},
                {u"TOC", tkToc},             {u"\\O", tkTocOutline},     {u"PAGEREF", tkPageRef},
                {u"PAGE", tkPageRef},        {u"EMBED", tkEmbed},        {u"EDITTIME", tkEditTime},
                {u"SPEICHERDAT", tkSaveDate}, {u"DATEINAME", tkFileName}, {u"ADVANCE", tkAdvance},
                {u"SEQ TEXT_BOX", tkTextBox}, {u"*", tkField}};
  WideString upper(name);
  for (char16_t& c : upper) c = Upper(c);
  for (const auto& entry : kNames)
    if (upper == entry.Name) return entry.Kind;
  return tkField;
}

// Text of an RTF header group: the control characters of RTF escaped,
// everything beyond ASCII as \u with "?" for readers without Unicode.
WideString RtfText(WideStringView text) {
  // Control characters match no branch below and vanish, tabs and line ends included, whereas Put
  // writes a tab as a control word and passes the others through.
  WideString out;
  for (char16_t c : text) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += u'\\';
      out += c;
    } else if (c >= 0x80) {
      // RTF takes a signed 16-bit number here, so units from 0x8000 turn negative: U+20AC gives
      // 8364, U+F020 gives 61472 - 65536 = -4064.
      out += u"\\u" + Number(static_cast<std::int16_t>(c)) + u'?';
    } else if (c >= u' ') {
      out += c;
    }
  }
  return out;
}

WideString HtmlText(WideStringView text) {
  // A separate output object keeps the surrogate state of this short text apart from that of the
  // document being written.
  TDocumentOutput output(tfHTML);
  WideString out;
  output.Put(text, out);
  return out;
}

}  // namespace

TMSWTextKind FieldKind(WideStringView code) {
  code = Trimmed(code);
  // The part before the first switch is tried whole, because a known name may have two words: "SEQ
  // TEXT_BOX \* ARABIC" is cut to "SEQ TEXT_BOX" and gives tkTextBox, where the first word alone
  // would give tkField. A code that starts with its switch, such as "\@ ...", has no space before
  // the backslash and is found by its first word.
  const std::size_t switchAt = code.find(u" \\");
  const TMSWTextKind whole =
      KindOfName(Trimmed(switchAt == WideStringView::npos ? code : code.substr(0, switchAt)));
  if (whole != tkField || code.empty()) return whole;
  // "PAGEREF _Toc123 \h": the name is the first word.
  const WideStringView first = code.substr(0, std::min(code.find(u' '), code.size()));
  return KindOfName(first);
}

WideString HtmlFontSize(int points) {
  if (points >= 6 && points <= 7) return u"1";
  if (points >= 8 && points <= 9) return u"2";
  if (points >= 14 && points <= 17) return u"4";
  if (points >= 18 && points <= 23) return u"5";
  if (points >= 24 && points <= 35) return u"6";
  // HTML's largest size; below it, nothing, since "-1" would shrink the text.
  if (points >= 36) return u"7";
  return {};
}

int OutputCodePage() {
  const int codePage = LocaleAnsiCodePage(ThreadLocaleName());
  // The fallback makes sure that the headers name a usable code page even when the locale yields
  // none.
  return codePage > 0 ? codePage : 1252;
}

WideString TDocumentOutput::Header(const TOutputProperties& properties) const {
  const WideString codePage = Number(OutputCodePage());
  if (FKind == tfRTF) {
    WideString out = u"{\\rtf1\\ansi\\ansicpg" + codePage + u"\\uc1{\\*\\generator " + kGenerator +
                     u";}{\\info";
    if (!properties.Operator.empty()) out += u"{\\operator " + RtfText(properties.Operator) + u'}';
    out += u"{\\*\\company Brenholt Software}";
    if (properties.Created != 0) {
      int year, month, day, hour, minute, second, msec;
      DecodeDateTime(properties.Created, year, month, day, hour, minute, second, msec);
      out += u"{\\creatim\\yr" + Number(year) + u"\\mo" + Number(month) + u"\\dy" + Number(day) +
             u"\\hr" + Number(hour) + u"\\min" + Number(minute) + u'}';
    }
    if (!properties.Title.empty()) out += u"{\\title " + RtfText(properties.Title) + u'}';
    return out + u"}\r\n";
  }
  if (FKind == tfHTML) {
    WideString out = u"<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                     u"charset=windows-" +
                     codePage + u"\">\r\n<meta name=\"GENERATOR\" content=\"" + kGenerator + u"\">\r\n";
    if (!properties.Operator.empty())
      out += u"<meta name=\"author\" content=\"" + HtmlText(properties.Operator) + u"\">\r\n";
    if (properties.Created != 0) {
      int year, month, day, hour, minute, second, msec;
      DecodeDateTime(properties.Created, year, month, day, hour, minute, second, msec);
      // Pads to two digits, so 7 March, 9:05 becomes "-03-07T09:05" after the year.
      auto two = [](int n) { return (n < 10 ? u"0" : u"") + Number(n); };
      out += u"<meta name=\"created\" content=\"" + Number(year) + u'-' + two(month) + u'-' + two(day) + u'T' +
             two(hour) + u':' + two(minute) + u"\">\r\n";
    }
    // Unlike the author, the title element is written even when empty, since HTML expects one in
    // the head.
    return out + u"<title>" + HtmlText(properties.Title) + u"</title>\r\n</head>\r\n<body>\r\n";
  }
  return {};
}

WideString TDocumentOutput::Footer() const {
  if (FKind == tfRTF) return u"\r\n}";
  if (FKind == tfHTML) return u"\r\n</body>\r\n</html>";
  return {};
}

void TDocumentOutput::Put(char16_t c, WideString& out) {
  if (FKind == tfText) {
    out += c;
    return;
  }
  if (FKind == tfRTF) {
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += u'\\';
      out += c;
    } else if (c == u'\t') {
      out += u"\\tab ";
    } else if (c >= 0x80) {
      out += u"\\u" + Number(static_cast<std::int16_t>(c)) + u'?';
    } else {
      out += c;
    }
    return;
  }
  // The first half of a pair writes nothing yet. It is kept in the object, so the second half may
  // arrive in a later call.
  if (c >= 0xD800 && c < 0xDC00) {
    FHighSurrogate = c;
    return;
  }
  char32_t code = c;
  // For example 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as the
  // single reference 128512.
  if (c >= 0xDC00 && c < 0xE000 && FHighSurrogate) code = 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (c - 0xDC00);
  // Cleared after every other unit, so a half that is not followed directly by its partner cannot
  // join a later one.
  FHighSurrogate = 0;
  switch (code) {
    case u'&': out += u"&amp;"; break;
    case u'<': out += u"&lt;"; break;
    case u'>': out += u"&gt;"; break;
    case u'"': out += u"&quot;"; break;
    default:
      if (code >= 0x80) {
        out += u"&#" + Number(code) + u';';
      } else {
        out += static_cast<char16_t>(code);
      }
  }
}

void TDocumentOutput::Put(WideStringView text, WideString& out) {
  for (char16_t c : text) Put(c, out);
}

void TDocumentOutput::Break(TBreak kind, WideString& out) const {
  switch (FKind) {
    case tfText: out += kind == brCell ? u"\t" : u"\r\n"; return;
    // The line end before the control word only keeps the RTF source readable; RTF readers ignore
    // it.
    case tfRTF: out += kind == brPage ? u"\r\n\\page " : u"\r\n\\par "; return;
    case tfHTML: out += kind == brParagraph ? u"<p></p>\r\n" : u"<br>\r\n"; return;
  }
}

void TDocumentOutput::SetFormat(const TCharFormat& format, WideString& out) {
  // Callers may ask before each character: an unchanged format adds nothing. Plain text returns
  // before the format is recorded, so its state stays at the default.
  if (FKind == tfText || format == FFormat) return;
  // This is a reference to FFormat itself, so FFormat may be assigned only after the last
  // comparison with it.
  const TCharFormat& was = FFormat;
  if (FKind == tfRTF) {
    if (format.Bold != was.Bold) out += format.Bold ? u"\\b " : u"\\b0 ";
    if (format.Italic != was.Italic) out += format.Italic ? u"\\i " : u"\\i0 ";
    if (format.Underline != was.Underline) out += format.Underline ? u"\\ul " : u"\\ulnone ";
    if (format.Strike != was.Strike) out += format.Strike ? u"\\strike " : u"\\strike0 ";
    if (format.Position != was.Position)
      out += format.Position == 1 ? u"\\super " : format.Position == 2 ? u"\\sub " : u"\\nosupersub ";
    // The default size of RTF: 12 points.
    if (format.HalfPoints != was.HalfPoints)
      out += u"\\fs" + Number(format.HalfPoints ? format.HalfPoints : 24) + u' ';
    FFormat = format;
    return;
  }
  // HTML: the tags of the old run closed in reverse, those of the new one
  // opened; every tag nests inside the one before.
  const WideString oldSize = was.HalfPoints ? HtmlFontSize(was.HalfPoints / 2) : WideString();
  // Unchanged properties are closed and reopened too, or the tags would overlap. From bold at 12
  // points to bold italic at 14, this closes b, then opens font size 4, b and i; 12 points had no
  // font tag to close.
  if (was.Position) out += was.Position == 1 ? u"</sup>" : u"</sub>";
  if (was.Strike) out += u"</s>";
  if (was.Underline) out += u"</u>";
  if (was.Italic) out += u"</i>";
  if (was.Bold) out += u"</b>";
  if (!oldSize.empty()) out += u"</font>";
  // Half points are divided rounding down, so 27 counts as 13 points and gets no tag. The old size
  // above must be worked out in the same way, or a font tag would be closed that was never opened.
  const WideString size = format.HalfPoints ? HtmlFontSize(format.HalfPoints / 2) : WideString();
  if (!size.empty()) out += u"<font size=\"" + size + u"\">";
  if (format.Bold) out += u"<b>";
  if (format.Italic) out += u"<i>";
  if (format.Underline) out += u"<u>";
  if (format.Strike) out += u"<s>";
  if (format.Position) out += format.Position == 1 ? u"<sup>" : u"<sub>";
  FFormat = format;
}

}  // namespace scandroft
