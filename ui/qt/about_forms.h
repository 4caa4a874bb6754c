// The Help menu's two small dialogs: the about box, whose picture links to
// the home page in its lower right corner, and the support dialog, which
// names the support address and lists the facts a request needs.
#pragma once

#include <QDialog>
#include <functional>
#include <QLabel>

#include "platform/system_version.h"
#include "ui/controls/about_info.h"

class QPlainTextEdit;
class QPushButton;

namespace scandroft {

class TURLLabel;

// The about box's picture; a press reports where, in picture pixels.
class TAboutPicture final : public QLabel {
 public:
  explicit TAboutPicture(QWidget* parent = nullptr);
  std::function<void(int x, int y)> OnPress;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class TAboutBox final : public QDialog {
 public:
  explicit TAboutBox(TScandroftLinks links = {}, QWidget* parent = nullptr);

  TAboutPicture* Image;
  QLabel* LabelVersion;
  QPushButton* BtnThanks;

  // A press on the picture: the home page from its corner, else closing.
  void ImageMouseDown(int x, int y);

 private:
  TScandroftLinks FLinks;
};

class TFormTechSupport final : public QDialog {
 public:
  explicit TFormTechSupport(TScandroftLinks links = {},
                            const TSystemVersion& system = ReadSystemVersion(),
                            QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  TURLLabel* URLLabel;
  QPlainTextEdit* Memo;
  QPushButton* BtnOK;
};

// The about box's picture: name, words and the home-page corner.
QPixmap AboutPicture();

}  // namespace scandroft
