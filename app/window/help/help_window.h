// The help window: the help's pages beside their contents, with back and
// forward and a search in the page. A window of its own beside the main
// form, made on first use and kept; it never blocks the main window.
#pragma once

#include <string>

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QUrl;

namespace scandroft {

class TFormHelp : public QWidget {
 public:
  // folder: where the pages stand, with a trailing "/"; empty when they
  // could not be found (the window then says so).
  explicit TFormHelp(const std::string& folder, QWidget* parent = nullptr);

  // Opens page ("repeat.html#limit") and brings the window forward.
  void ShowTopic(const std::string& page);
  // The page shown, with its "#" part ("" before the first one).
  std::string CurrentPage() const;
  // Selects the next (or previous) place of EditFind's text in the page,
  // going round at its end; false when the page does not hold it.
  bool FindInPage(bool backward);

  QToolButton* BtnBack;
  QToolButton* BtnForward;
  QToolButton* BtnContents;
  QTreeWidget* Contents;
  QTextBrowser* Browser;
  QLineEdit* EditFind;
  QToolButton* BtnFindPrevious;
  QToolButton* BtnFindNext;
  QLabel* LabelFind;

 private:
  void OpenLink(const QUrl& url);
  void PageShown(const QUrl& url);
  void ShowMissingFolder();

  std::string FFolder;
};

}  // namespace scandroft
