// The information dialog shown when the regex-building tool cannot be
// reached: what the tool is, a link to its site, and a printout of the
// letter. Pressing the close square of the header picture closes it, as do
// Enter, Escape and OK.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QLabel>

#include "ui/print/text_printer.h"
#include "ui/regex_tool/product_info.h"

class QPlainTextEdit;
class QPrinter;
class QPushButton;

namespace scandroft {

class TQtPrintDevice;

// A picture that reports presses in its top-right close square.
class TCloseSquarePicture final : public QLabel {
 public:
  explicit TCloseSquarePicture(QWidget* parent = nullptr) : QLabel(parent) {}
  std::function<void()> OnClose;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class TFormZelmoraAd final : public QDialog {
 public:
  explicit TFormZelmoraAd(QWidget* parent = nullptr, TProductLinks links = {});
  ~TFormZelmoraAd() override;

  QPushButton* BtnWeb;
  QPushButton* BtnPrint;
  QPushButton* BtnOk;
  QPlainTextEdit* Memo;
  TCloseSquarePicture* ImageHeader;
  QLabel* ImageFooter;
  QLabel* ImageSignature;
  QLabel* LabelSincerely;
  QLabel* LabelVX;
  QLabel* LabelVXTitle;
  QWidget* ShapeWhite;
  TTextPrinter TextPrinter;

  // The printer the print dialog sets up (a PDF file when the system has
  // none).
  TQtPrintDevice& PrintDevice() { return *FDevice; }
  // Opens a web address; OpenWebLink unless replaced.
  std::function<void(const std::string& url)> OpenLink;
  // The print set-up dialog: true to print. A QPrintDialog unless replaced.
  std::function<bool(QPrinter& printer, QWidget* parent)> ConfirmPrint;

  void BtnWebClick();
  void BtnPrintClick();
  // What Print prints: the memo, the signature block and the invitation.
  std::vector<WideString> PrintLines() const;
  const TProductLinks& Links() const { return FLinks; }

 private:
  TProductLinks FLinks;
  WideString FInvitation;
  std::unique_ptr<TQtPrintDevice> FDevice;
};

// Shows the dialog modally and frees it.
void ShowZelmoraAd(QWidget* parent, const TProductLinks& links = {});

}  // namespace scandroft
