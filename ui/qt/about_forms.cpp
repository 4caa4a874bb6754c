/*
 * Builds two small dialogs and paints the about box's picture in code, so no image file is needed.
 * In the about box a press travels from the picture widget through its OnPress callback to the
 * dialog, which either opens the home page or closes itself. The support dialog has no such path:
 * its constructor fills in the mail link and the system facts once, and after that its OK button
 * just closes it. Child widgets are created with the dialog as parent, so Qt deletes them along
 * with it.
 */
#include "ui/qt/about_forms.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QApplication>

#include "editor_controls/qt/qt_errors.h"
#include "ui/controls/web_link.h"
#include "ui/qt/small_controls_qt.h"

namespace scandroft {

namespace {

// The picture's painting, its label's fixed size and the home-page corner are all worked out from
// these two numbers, but the title, the words and the magnifier sit at fixed pixels and do not
// follow a change.
constexpr int kPictureWidth = 420;
constexpr int kPictureHeight = 200;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Paints back to front: the gradient covers the whole pixmap first, because a new QPixmap holds
// undefined pixels. It needs a running QApplication, both for the pixmap and for the application
// font.
QPixmap AboutPicture() {
  QPixmap picture(kPictureWidth, kPictureHeight);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kPictureHeight);
  sky.setColorAt(0, QColor(0x1F, 0x3A, 0x68));
  sky.setColorAt(1, QColor(0x3C, 0x6E, 0xB4));
  p.fillRect(picture.rect(), sky);
  // A magnifier over lines of text: searching many files at once.
  p.setPen(QPen(QColor(0xC8, 0xDA, 0xF2), 3));
  for (int i = 0; i < 5; ++i) p.drawLine(24, 40 + i * 16, 24 + 70 - (i % 2) * 22, 40 + i * 16);
  p.setPen(QPen(QColor(0xFF, 0xC8, 0x5A), 6));
  p.drawEllipse(QPointF(70, 72), 26, 26);
  p.drawLine(QPointF(89, 91), QPointF(112, 114));
  QFont title = QApplication::font();
  title.setPointSize(30);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(130, 28, 280, 50), Qt::AlignLeft | Qt::AlignVCenter, "Scandroft");
  QFont words = QApplication::font();
  words.setPointSize(10);
  p.setFont(words);
  p.drawText(QRect(132, 78, 280, 44), Qt::AlignLeft | Qt::TextWordWrap,
             "Search, replace and collect in many files at once, and undo any of it later.");
  // The corner that opens the home page.
  const QRect corner(301, 151, kPictureWidth - 301, kPictureHeight - 151);
  // The corner measures 119 by 49 pixels (420 - 301 and 200 - 151). A press is judged by
  // AboutPressOpensHomePage, which receives just x and y, so moving this rectangle means changing
  // that test too.
  p.fillRect(corner, QColor(0xFF, 0xC8, 0x5A));
  QFont link = words;
  link.setBold(true);
  link.setUnderline(true);
  p.setFont(link);
  p.setPen(QColor(0x1F, 0x3A, 0x68));
  p.drawText(corner, Qt::AlignCenter, "Home page");
  return picture;
}

TAboutPicture::TAboutPicture(QWidget* parent) : QLabel(parent) {
  setObjectName("Image");
  setPixmap(AboutPicture());
  // The label is exactly as large as the pixmap, so a position in the widget is also a position in
  // the picture.
  setFixedSize(kPictureWidth, kPictureHeight);
  setCursor(Qt::PointingHandCursor);
}

// Any mouse button counts as a press, and without a handler in OnPress nothing happens.
void TAboutPicture::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  GuardQtEvent([&] {
    if (OnPress) OnPress(at.x(), at.y());
  });
}

// The links are kept in FLinks because the home page is needed at a later press, long after the
// constructor has returned.
TAboutBox::TAboutBox(TScandroftLinks links, QWidget* parent)
    : QDialog(parent), FLinks(std::move(links)) {
  setObjectName("AboutBox");
  setWindowTitle("About Scandroft");
  Image = new TAboutPicture(this);
  Image->setToolTip("Click the lower right corner to visit the Scandroft home page.");
  Image->OnPress = [this](int x, int y) { ImageMouseDown(x, y); };
  LabelVersion = new QLabel(Q(AboutVersionCaption()), this);
  LabelVersion->setObjectName("LabelVersion");
  auto* copyright = new QLabel("Copyright \u00A9 Orvane.  All rights reserved.", this);
  copyright->setObjectName("LabelCopyright");
  BtnThanks = new QPushButton("&Thanks", this);
  BtnThanks->setObjectName("BtnThanks");
  BtnThanks->setDefault(true);
  connect(BtnThanks, &QPushButton::clicked, this, [this] { accept(); });  // BtnThanksClick
  auto* bottom = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->addWidget(LabelVersion);
  texts->addWidget(copyright);
  bottom->addLayout(texts, 1);
  bottom->addWidget(BtnThanks, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Image);
  layout->addLayout(bottom);
  // The dialog takes the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::ImageMouseDown(int x, int y) {
  if (AboutPressOpensHomePage(x, y))
    OpenWebLink(FLinks.HomePage);
  else
    accept();
}

TFormTechSupport::TFormTechSupport(TScandroftLinks links, const TSystemVersion& system,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName("FormTechSupport");
  setWindowTitle("Scandroft Technical Support");
  // Makes a wrapping label owned by the dialog; the caller still has to put it into the layout.
  auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
  };
  Label1 = label("Label1",
                 "Technical support for Scandroft is given by e-mail.  Please write to:");
  URLLabel = new TURLLabel(this);
  URLLabel->setObjectName("URLLabel");
  // The link to open and the text to show are set separately: the URL is the mail link, the
  // visible text just the address.
  URLLabel->URL = links.SupportMailLink();
  URLLabel->setText(Q(links.SupportMailAddress()));
  QFont underlined = URLLabel->font();
  underlined.setUnderline(true);
  URLLabel->setFont(underlined);
  Label2 = label("Label2",
                 "Say what you did, what you expected and what happened instead.  When an "
                 "action, a file selection or a results file shows the problem, attach it.");
  Label3 = label("Label3",
                 "Most questions are answered by the hints of the assistant pane: point at a "
                 "control or give it the focus.");
  Label4 = label("Label4", "Please copy these lines into your message:");
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The fixed-width font has to be set before the height is computed below, since that uses the
  // memo's own font metrics.
  Memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Every line becomes a paragraph of its own; read-only stops the user's typing, not
  // appendPlainText.
  for (const std::string& line : SupportMemoLines(system)) Memo->appendPlainText(Q(line));
  Memo->setFixedHeight(Memo->fontMetrics().lineSpacing() * 4);
  BtnOK = new QPushButton("OK", this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  connect(BtnOK, &QPushButton::clicked, this, [this] { accept(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(URLLabel);
  layout->addSpacing(6);
  layout->addWidget(Label2);
  layout->addWidget(Label3);
  layout->addSpacing(6);
  layout->addWidget(Label4);
  layout->addWidget(Memo);
  layout->addWidget(BtnOK, 0, Qt::AlignRight);
  // The labels wrap, so they would accept a very narrow dialog; this keeps the text in wide lines.
  setMinimumWidth(540);
}

}  // namespace scandroft
