// The placeholder dialogs: TFormPathPlaceholders lists the path
// placeholders with what each gives for an example file, and lets the user
// pick one; TFormLocationPlaceholders adds a location box whose expansion
// for the example file it shows. Each is made on first use and kept.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace scandroft {

class THistoryComboBox;
class TPathExtracter;

class TFormPathPlaceholders : public QDialog {
 public:
  explicit TFormPathPlaceholders(QWidget* parent = nullptr);
  ~TFormPathPlaceholders() override;

  QLabel* LabelPlaceholders;
  QTreeWidget* ListPlaceholders;
  QLabel* LabelExample;
  QLineEdit* EditExample;
  QPushButton* BtnExample;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnHelp;
  // Help: the help's page on path placeholders (set by the pane).
  std::function<void()> OnHelp;

  // The placeholder of the selected line; empty when none is.
  std::string SelectedPlaceholder() const;
  // Each line's example from the example path (trimmed of blanks and
  // control characters).
  virtual void UpdateExamples();
  // A double click on a line: OK.
  virtual void ListPlaceholdersDblClick();

 protected:
  // The body of the dialog: where a derived dialog adds its rows.
  QWidget* FBody;
  std::unique_ptr<TPathExtracter> FPathExtracter;

 private:
  void BtnExampleClick();
};

class TFormLocationPlaceholders : public TFormPathPlaceholders {
 public:
  explicit TFormLocationPlaceholders(QWidget* parent = nullptr);

  THistoryComboBox* ComboLocation = nullptr;
  QLineEdit* EditResult = nullptr;

  // The drop-down's earlier locations and the location being written.
  void SetLocations(const std::vector<std::string>& items, const std::string& location);
  std::string Location() const;
  void UpdateExamples() override;
  // Inserts the placeholder into the location, in place of its selection;
  // the dialog stays open.
  void ListPlaceholdersDblClick() override;

 private:
  void ComboLocationChange();
};

}  // namespace scandroft
