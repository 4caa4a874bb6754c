/*
 * Checks the editor's clipboard over the application's QClipboard from both sides: copies made
 * with SetEditorData are read as QMimeData, the way other programs see them, and foreign QMimeData
 * is read through the editor's own calls. Tests that touch the clipboard open a TQtClipboardScope,
 * which installs a new clipboard object and backend until the scope ends. The backend's render
 * count tells whether a read produced text or found it ready. The QClipboard itself is shared, so
 * its content can outlast a scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "editor_controls/qt/mime_formats.h"
#include "editor_controls/qt/qt_clipboard.h"
#include "editor_model/clipboard/clip_text.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/unicode/data_format.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft {
namespace {

std::string AllBytes(TVXEditorData& data) {
  AnsiString bytes;
  data.GetAllBytes(dfBytes, bytes);
  return bytes;
}

std::string Data(const char* type) {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data ? data->data(type).toStdString() : "<none>";
}

// Another program's copy.
void ForeignCopy(QMimeData* data) { QGuiApplication::clipboard()->setMimeData(data); }

// Holds a two-byte letter and a four-byte character, which is a surrogate pair in UTF-16, so a
// conversion that loses either shows up in the byte comparison.
const std::string kUtf8 = "caf\xc3\xa9 \xf0\x9f\x98\x80\nline 2\n";

TEST(QtClipboardTest, ACopyListsItsTypesAtOnceAndRendersTextOnlyWhenRead) {
  test::TQtClipboardScope scope;
  scope.Clipboard().SetEditorData(TVXEditorDataBuffered::CreateFromBytes(kUtf8, dfUTF8), false,
                                  copyText, lbsLF);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->formats(), (QStringList{"application/x-orvane-editor-data",
                                          kMimeUtf8Text, kMimePlainText}));
  EXPECT_EQ(scope.Backend->RenderCount(), 0);
  EXPECT_TRUE(scope.Clipboard().IsOwner());

  EXPECT_EQ(Data(kMimeUtf8Text), kUtf8);
  EXPECT_EQ(data->text().toStdString(), kUtf8);
  // Two reads, by the UTF-8 type and by text(), share one rendering.
  EXPECT_EQ(scope.Backend->RenderCount(), 1) << "rendered once, then kept";
}

TEST(QtClipboardTest, APasteInsideTheProgramGetsTheCopiedBytesAndFormatBack) {
  test::TQtClipboardScope scope;
  // Five Cyrillic letters of one byte each and a CR LF, 7 bytes. Read as UTF-8 after the loop they
  // are 10 bytes and a single LF.
  const std::string win1251 = "\xe6\xe8\xe7\xed\xfc\r\n";
  // The win1251 case has to stay last: the check after the loop reads what the final pass left on
  // the clipboard.
  for (auto [bytes, format] : {std::pair{kUtf8, dfUTF8}, std::pair{win1251, dfWin1251}}) {
    SCOPED_TRACE(format);
    scope.Clipboard().SetEditorData(TVXEditorDataBuffered::CreateFromBytes(bytes, format),
                                    false, copyText, 0);
    std::unique_ptr<TVXEditorData> pasted = scope.Clipboard().GetEditorData(false, 0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(AllBytes(*pasted), bytes);
    EXPECT_EQ(pasted->Format, format);
  }
  // Other programs read the win1251 text as UTF-8 with LF breaks.
  EXPECT_EQ(Data(kMimeUtf8Text), "\xd0\xb6\xd0\xb8\xd0\xb7\xd0\xbd\xd1\x8c\n");
}

TEST(QtClipboardTest, AnotherProgramsCopyEndsOwnershipAndPastesInTheAskedBreaks) {
  test::TQtClipboardScope scope;
  scope.Clipboard().SetEditorData(TVXEditorDataBuffered::CreateFromBytes(kUtf8, dfUTF8), false,
                                  copyText, lbsLF);
  // Not deleted here, since QClipboard::setMimeData takes ownership.
  auto* foreign = new QMimeData;
  foreign->setText(QString::fromUtf8("one\r\ntwo \xe2\x82\xac\nthree"));
  ForeignCopy(foreign);
  EXPECT_FALSE(scope.Clipboard().IsOwner());
  EXPECT_TRUE(scope.Clipboard().CanPaste());
  EXPECT_FALSE(scope.Clipboard().HasEditorData());
  // The source mixes CR LF and a lone LF. Asking for CRLF adds a CR to the second break without
  // doubling the first; asking for LF drops the CR.
  EXPECT_EQ(scope.Clipboard().GetUnicodeText(lbsCRLF), u"one\r\ntwo \u20ac\r\nthree");
  EXPECT_EQ(scope.Clipboard().GetUnicodeText(lbsLF), u"one\ntwo \u20ac\nthree");
}

TEST(QtClipboardTest, MarkersAreListedWithTheirBytes) {
  test::TQtClipboardScope scope;
  // Set before the copy, because the marker types are expected in the list that this copy puts up.
  scope.Clipboard().IgnoreClipboardViewers = true;
  scope.Clipboard().SetEditorData(TVXEditorDataBuffered::CreateFromBytes("ab\ncd\n", dfUTF8),
                                  false, copyColumn, lbsLF);
  const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();
  EXPECT_TRUE(formats.contains("application/x-orvane-column-selection"));
  EXPECT_TRUE(formats.contains("application/x-clipboard-viewer-ignore"));
  EXPECT_EQ(Data(kMimeKdePasswordHint), "secret");
  EXPECT_TRUE(scope.Clipboard().HasColumnText());
  scope.Clipboard().IgnoreClipboardViewers = false;
}

TEST(QtClipboardTest, EverythingIsRenderedBeforeTheProgramQuitsAndOutlivesIt) {
  // Held by pointer so that the test can destroy the clipboard and its backend halfway through.
  auto scope = std::make_unique<test::TQtClipboardScope>();
  scope->Clipboard().SetEditorData(TVXEditorDataBuffered::CreateFromBytes(kUtf8, dfUTF8), false,
                                   copyText, lbsLF);
  scope->Backend->RenderAllForExit();
  // Nothing is left for the owner to render.
  EXPECT_FALSE(scope->Clipboard().IsOwner());
  // Counted after RenderAllForExit, so an unchanged count shows that the next read was served from
  // stored bytes.
  const int rendered = scope->Backend->RenderCount();
  EXPECT_EQ(Data(kMimeUtf8Text), kUtf8);
  EXPECT_EQ(scope->Backend->RenderCount(), rendered);
  scope.reset();  // the program's clipboard and its backend are gone
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data(kMimeUtf8Text).toStdString(), kUtf8);
  EXPECT_TRUE(data->formats().contains("application/x-orvane-editor-data"));
  EXPECT_FALSE(data->data("application/x-orvane-editor-data").isEmpty());
}

TEST(QtClipboardTest, HtmlFromABrowserGivesItsPageAddress) {
  test::TQtClipboardScope scope;
  struct TCase {
    const char* type;
    // Raw bytes, because the first type carries UTF-16: 25 units make 50 bytes. The length is
    // explicit since a plain char string would end at the first zero byte.
    QByteArray address;
  } cases[] = {
      {"text/x-moz-url-priv",
       QByteArray(reinterpret_cast<const char*>(u"https://example.org/a?b=1"), 50)},
      {"chromium/x-source-url", "https://example.org/c\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.type);
    auto* foreign = new QMimeData;
    foreign->setHtml("<b>hi</b>");
    foreign->setText("hi");
    foreign->setData(c.type, c.address);
    ForeignCopy(foreign);
    const std::string url = scope.Clipboard().GetHTMLSourceURL();
    // The two addresses differ after the host, so only their common first 20 characters are
    // compared.
    EXPECT_EQ(url.substr(0, 20), "https://example.org/");
  }
  EXPECT_EQ(HTMLSourceURL(HtmlFormatBlock("", "<p>x</p>")), "");
  const AnsiString block = HtmlFormatBlock("http://x/", "<p>x</p>");
  EXPECT_EQ(HTMLSourceURL(block), "http://x/");
  EXPECT_EQ(block.substr(block.size() - 8), "<p>x</p>");
}

TEST(QtClipboardTest, NamesMapToTheirMimeTypes) {
  struct TCase {
    TClipFormat format;
    const char* name;
    QStringList types;
  } cases[] = {
      {cfText, "", {kMimeUtf8Text, kMimePlainText}},
      {cfUnicodeText, "", {kMimeUtf8Text, kMimePlainText}},
      {0xC000, "Orvane Editor Data", {"application/x-orvane-editor-data"}},
      {0xC001, "Tessaly Collection", {"application/x-tessaly-collection"}},
      {0xC002, "My Format 2.0", {"application/x-my-format-2-0"}},
  };
  // The lists compare in order, so the UTF-8 type must precede plain text. Other names are
  // lowercased and their spaces and dots become dashes: "My Format 2.0" gives my-format-2-0.
  for (const TCase& c : cases) EXPECT_EQ(MimeTypesOf(c.format, c.name), c.types) << c.name;
}

}  // namespace
}  // namespace scandroft
