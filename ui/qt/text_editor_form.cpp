/*
 * Builds an information dialog in its constructor, from header picture to OK button, and runs it
 * modally. The text comes from TextEditorAdText and the address from the product links, which the
 * dialog keeps as its own copy. Child widgets belong to the dialog through Qt's parent links, so
 * nothing is freed by hand.
 */
#include "ui/qt/text_editor_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt/info_pictures.h"
#include "ui/qt/small_controls_qt.h"

namespace scandroft {

// links is moved from here, so the body has to read FLinks instead.
TFormQuillonProAd::TFormQuillonProAd(QWidget* parent, TProductLinks links)
    : QDialog(parent), FLinks(std::move(links)) {
  setObjectName("FormQuillonProAd");
  setWindowTitle(tr("Quillon Pro"));

  Image1 = new QLabel(this);
  Image1->setPixmap(InfoHeaderPicture(480, 80, tr("Quillon Pro"), tr("The text editor")));
  Image1->setFixedSize(480, 80);
  Image2 = new QLabel(this);
  Image2->setPixmap(TextEditorPicture(72));
  Image2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  // Together with the missing frame and the window-coloured base below, this makes the box look
  // and behave like plain text: Tab passes it by.
  Memo1->setFocusPolicy(Qt::NoFocus);
  QPalette palette = Memo1->palette();
  // The local palette hides the method of that name, hence this->.
  palette.setColor(QPalette::Base, this->palette().color(QPalette::Window));
  Memo1->setPalette(palette);
  QStringList lines;
  for (const WideString& line : TextEditorAdText()) lines << QString::fromStdU16String(line);
  Memo1->setPlainText(lines.join('\n'));
  Memo1->setMinimumHeight(150);

  URLLabel = new TURLLabel(this);
  URLLabel->URL = FLinks.TextEditorHomePage();
  URLLabel->setText(QString::fromStdString(URLLabel->URL));

  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  auto* body = new QHBoxLayout;
  body->setContentsMargins(14, 14, 14, 6);
  body->setSpacing(14);
  body->addWidget(Image2);
  auto* text = new QVBoxLayout;
  text->addWidget(Memo1, 1);
  text->addWidget(URLLabel);
  body->addLayout(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(14, 6, 14, 12);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Image1);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  // The width of the header picture, which reaches both edges because the outer layout has no
  // margins.
  setFixedWidth(480);

  BitBtn1->setFocus();
}

void ShowQuillonProAd(QWidget* parent, const TProductLinks& links) {
  TFormQuillonProAd form(parent, links);
  form.exec();
}

}  // namespace scandroft
