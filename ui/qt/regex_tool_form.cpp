/*
 * Lays out a letter between a header and a footer picture, with buttons to open a web page, print
 * the letter or close. The texts come from RegexToolAdText and go into widgets; PrintLines reads
 * them back from there, so the printout matches what the dialog holds. Opening a link and
 * confirming a print go through the OpenLink and ConfirmPrint hooks, which the constructor fills
 * with defaults and a caller may replace before the click. FDevice owns the printer that
 * ConfirmPrint sets up and TextPrinter prints on.
 */
#include "ui/qt/regex_tool_form.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_controls/qt/qt_errors.h"
#include "ui/controls/web_link.h"
#include "ui/qt/info_pictures.h"
#include "ui/qt/text_print_progress.h"

namespace scandroft {

namespace {
// Both pictures are drawn at this width and the form is fixed to it, so with the layout margins at
// zero they reach from edge to edge.
constexpr int kFormWidth = 600;
constexpr int kHeaderHeight = 110;

QString Q(const WideString& text) { return QString::fromStdU16String(text); }
}  // namespace

// Other buttons, presses outside the square and an unset OnClose fall through to QLabel. A press
// that closes stops here.
void TCloseSquarePicture::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && InCloseSquare(at.x(), at.y(), width()) && OnClose) {
    OnClose();
    return;
  }
  QLabel::mousePressEvent(event);
}

TFormZelmoraAd::TFormZelmoraAd(QWidget* parent, TProductLinks links)
    : QDialog(parent), FLinks(std::move(links)), FDevice(std::make_unique<TQtPrintDevice>()) {
  setObjectName("FormZelmoraAd");
  setWindowTitle(tr("Zelmora"));
  const TRegexToolAdText text = RegexToolAdText();
  // No widget shows the invitation, so it is kept for PrintLines.
  FInvitation = text.Invitation;

  ImageHeader = new TCloseSquarePicture(this);
  ImageHeader->setPixmap(InfoHeaderPicture(kFormWidth, kHeaderHeight, tr("Zelmora"),
                                           tr("Build regular expressions piece by piece")));
  // Label and picture have the same size, so the label coordinates tested in mousePressEvent match
  // the picture.
  ImageHeader->setFixedSize(kFormWidth, kHeaderHeight);
  ImageHeader->OnClose = [this] { reject(); };

  ShapeWhite = new QWidget(this);
  ShapeWhite->setAutoFillBackground(true);
  // The child widgets inherit this palette. Text colours are set along with the background because
  // a dark desktop theme would otherwise put light text on white.
  QPalette white = ShapeWhite->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  white.setColor(QPalette::Text, Qt::black);
  ShapeWhite->setPalette(white);

  Memo = new QPlainTextEdit(ShapeWhite);
  Memo->setReadOnly(true);
  Memo->setFrameShape(QFrame::NoFrame);
  // Without a focus stop in the memo, the keyboard stays with the buttons.
  Memo->setFocusPolicy(Qt::NoFocus);
  Memo->setMinimumHeight(230);
  QStringList lines;
  for (const WideString& line : text.Memo) lines << Q(line);
  Memo->setPlainText(lines.join('\n'));
  LabelSincerely = new QLabel(Q(text.Sincerely), ShapeWhite);
  ImageSignature = new QLabel(ShapeWhite);
  ImageSignature->setPixmap(SignaturePicture(150, 40));
  LabelVX = new QLabel(Q(text.Signer), ShapeWhite);
  QFont bold = LabelVX->font();
  bold.setBold(true);
  LabelVX->setFont(bold);
  LabelVXTitle = new QLabel(Q(text.SignerTitle), ShapeWhite);

  auto* letter = new QVBoxLayout(ShapeWhite);
  letter->setContentsMargins(20, 14, 20, 14);
  letter->setSpacing(4);
  letter->addWidget(Memo, 1);
  letter->addSpacing(8);
  letter->addWidget(LabelSincerely);
  letter->addWidget(ImageSignature);
  letter->addWidget(LabelVX);
  letter->addWidget(LabelVXTitle);

  ImageFooter = new QLabel(this);
  ImageFooter->setPixmap(InfoFooterPicture(kFormWidth, 14));
  ImageFooter->setFixedSize(kFormWidth, 14);

  BtnWeb = new QPushButton(tr("&Web site"), this);
  BtnPrint = new QPushButton(tr("&Print..."), this);
  BtnOk = new QPushButton(tr("OK"), this);
  BtnOk->setDefault(true);
  // Push buttons in a QDialog are auto-default, and one with the focus would take over Enter. With
  // this off, Enter means OK even while the focus is on Web site or Print.
  BtnWeb->setAutoDefault(false);
  BtnPrint->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(12, 8, 12, 10);
  buttons->addWidget(BtnWeb);
  buttons->addWidget(BtnPrint);
  buttons->addStretch(1);
  buttons->addWidget(BtnOk);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ImageHeader);
  layout->addWidget(ShapeWhite, 1);
  layout->addWidget(ImageFooter);
  layout->addLayout(buttons);
  setFixedWidth(kFormWidth);

  OpenLink = [](const std::string& url) { OpenWebLink(url); };
  ConfirmPrint = [](QPrinter& printer, QWidget* owner) {
    // The dialog works on the printer passed in, so the user's choices are already in FDevice's
    // printer when this returns.
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
  };
  connect(BtnWeb, &QPushButton::clicked, this, [this] { GuardQtEvent([this] { BtnWebClick(); }); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { GuardQtEvent([this] { BtnPrintClick(); }); });
  connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
  BtnOk->setFocus();
}

// Defined here because unique_ptr needs the complete TQtPrintDevice to delete it, and the header
// has just a forward declaration.
TFormZelmoraAd::~TFormZelmoraAd() = default;

void TFormZelmoraAd::BtnWebClick() {
  if (OpenLink) OpenLink(FLinks.RegexToolAdPage());
  accept();
}

std::vector<WideString> TFormZelmoraAd::PrintLines() const {
  std::vector<WideString> memo;
  // Undoes the join made in the constructor. Empty parts are kept, so "a", "", "b" comes back as
  // three lines and the blank line between paragraphs is printed.
  for (const QString& line : Memo->toPlainText().split('\n')) memo.push_back(line.toStdU16String());
  return RegexToolAdPrintLines(memo, LabelSincerely->text().toStdU16String(),
                               LabelVX->text().toStdU16String(), LabelVXTitle->text().toStdU16String(),
                               FInvitation, FLinks.RegexToolHomePage());
}

void TFormZelmoraAd::BtnPrintClick() {
  if (!ConfirmPrint || !ConfirmPrint(FDevice->Printer(), this)) return;
  // Has to follow the dialog, which may have altered the printer behind the device.
  FDevice->PrinterChanged();
  TextPrinter.Device = FDevice.get();
  PrintTextWithProgress(TextPrinter, PrintLines(), u"", this);
}

void ShowZelmoraAd(QWidget* parent, const TProductLinks& links) {
  TFormZelmoraAd form(parent, links);
  form.exec();
}

}  // namespace scandroft
