// The information dialog shown when the maker's text editor cannot be
// found: a short text, a link to the editor's site and OK.
#pragma once

#include <QDialog>

#include "ui/regex_tool/product_info.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace scandroft {

class TURLLabel;

class TFormQuillonProAd final : public QDialog {
 public:
  explicit TFormQuillonProAd(QWidget* parent = nullptr, TProductLinks links = {});

  QPlainTextEdit* Memo1;
  TURLLabel* URLLabel;
  QPushButton* BitBtn1;
  QLabel* Image1;
  QLabel* Image2;

 private:
  TProductLinks FLinks;
};

// Shows the dialog modally and frees it.
void ShowQuillonProAd(QWidget* parent, const TProductLinks& links = {});

}  // namespace scandroft
