/*
 * Shows what path placeholders yield for an example file and lets the user pick or insert them. A
 * change of the example path runs UpdateExamples, which hands the trimmed path to the shared
 * FPathExtracter and then expands the placeholder of every line. The location dialog expands its
 * own text with that same extracter, so the path must have been set first. A double click accepts
 * the plain dialog, while the location dialog overrides it to insert into the text.
 */
#include "app/window/action/placeholder_forms.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/panes/action_placeholders.h"
#include "app/window/common/frame.h"
#include "platform/files.h"
#include "pattern/syntax/path_extracter.h"
#include "ui/messenger/file_chooser.h"
#include "ui/qt/history_qt.h"

namespace scandroft {

namespace {

// Blanks and control characters off both ends.
std::string TrimPath(const std::string& text) {
  // The range a to b shrinks from both ends: "  /a b" plus a line feed has 7 characters, ends with
  // a = 2 and b = 6, and gives "/a b". The unsigned cast keeps bytes from 128 up, as in UTF-8
  // text, from counting as control characters.
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  // For a text of blanks only, a meets b at the end and the result is empty.
  return text.substr(a, b - a);
}

}  // namespace

TFormPathPlaceholders::TFormPathPlaceholders(QWidget* parent)
    : QDialog(parent), FPathExtracter(std::make_unique<TPathExtracter>()) {
  setObjectName("FormPathPlaceholders");
  setWindowTitle("Path Placeholders");
  auto* layout = new QVBoxLayout(this);
  LabelPlaceholders = new QLabel("&Placeholders:");
  LabelPlaceholders->setObjectName("LabelPlaceholders");
  ListPlaceholders = new QTreeWidget;
  ListPlaceholders->setObjectName("ListPlaceholders");
  ListPlaceholders->setRootIsDecorated(false);
  ListPlaceholders->setHeaderLabels({"Placeholder", "Description", "Example"});
  ListPlaceholders->setAlternatingRowColors(true);
  LabelPlaceholders->setBuddy(ListPlaceholders);
  // Only the first two columns are filled here; UpdateExamples writes the third.
  for (const TPathPlaceholderEntry& entry : PathPlaceholderList())
    ListPlaceholders->addTopLevelItem(new QTreeWidgetItem({entry.Placeholder, entry.Description}));
  for (int column = 0; column < 2; ++column) ListPlaceholders->resizeColumnToContents(column);
  LabelExample = new QLabel("E&xample file:");
  LabelExample->setObjectName("LabelExample");
  EditExample = new QLineEdit;
  EditExample->setObjectName("EditExample");
  // Set before textChanged is connected, so it triggers nothing; the call at the constructor's end
  // fills the examples.
  EditExample->setText("/home/user/Documents/reports/2006/summary.final.txt");
  LabelExample->setBuddy(EditExample);
  BtnExample = new QPushButton("&Browse...");
  BtnExample->setObjectName("BtnExample");
  auto* example = new QHBoxLayout;
  example->addWidget(EditExample, 1);
  example->addWidget(BtnExample);
  FBody = new QWidget;
  FBody->setObjectName("PanelBody");
  auto* body = new QVBoxLayout(FBody);
  body->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QDialogButtonBox;
  BtnOK = buttons->addButton(QDialogButtonBox::Ok);
  BtnOK->setObjectName("BtnOK");
  BtnCancel = buttons->addButton(QDialogButtonBox::Cancel);
  BtnCancel->setObjectName("BtnCancel");
  BtnHelp = buttons->addButton(QDialogButtonBox::Help);
  BtnHelp->setObjectName("BtnHelp");
  layout->addWidget(LabelPlaceholders);
  layout->addWidget(ListPlaceholders, 1);
  layout->addWidget(LabelExample);
  layout->addLayout(example);
  layout->addWidget(FBody);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    if (OnHelp) RunGuarded(OnHelp);
  });
  // The lambda makes a virtual call, so once a derived dialog is built, a change of the path runs
  // its override.
  connect(EditExample, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { UpdateExamples(); }); });
  connect(BtnExample, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnExampleClick(); }); });
  connect(ListPlaceholders, &QTreeWidget::itemDoubleClicked, this,
          [this] { RunGuarded([this] { ListPlaceholdersDblClick(); }); });
  resize(760, 520);
  // During this constructor the call reaches this class's version even for a derived dialog, which
  // is why the derived constructor calls UpdateExamples again.
  UpdateExamples();
}

// Defined here because the header only declares TPathExtracter, and unique_ptr needs the complete
// type to delete it.
TFormPathPlaceholders::~TFormPathPlaceholders() = default;

// A line can stay current after it was deselected, so both are checked; otherwise the result is
// empty.
std::string TFormPathPlaceholders::SelectedPlaceholder() const {
  QTreeWidgetItem* item = ListPlaceholders->currentItem();
  return item && item->isSelected() ? item->text(0).toStdString() : std::string();
}

void TFormPathPlaceholders::UpdateExamples() {
  // Must precede the loop: each expansion uses the path set last.
  FPathExtracter->SetPath(TrimPath(EditExample->text().toStdString()));
  for (int i = ListPlaceholders->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* item = ListPlaceholders->topLevelItem(i);
    item->setText(2, QString::fromStdString(
                         FPathExtracter->ExpandPlaceholders(item->text(0).toStdString())));
  }
}

void TFormPathPlaceholders::ListPlaceholdersDblClick() { accept(); }

void TFormPathPlaceholders::BtnExampleClick() {
  TFileChoice choice;
  choice.Title = "Example File";
  const std::string path = TrimPath(EditExample->text().toStdString());
  choice.Folder = ExtractFilePath(path);
  choice.FileName = ExtractFileName(path);
  choice.Filters = {{"All files", "*"}};
  // Setting the text raises textChanged, which refreshes the examples; no direct call is needed.
  // Cancelling leaves the path as it was.
  if (ChooseFileToOpen(choice)) EditExample->setText(QString::fromStdString(choice.FileName));
}

TFormLocationPlaceholders::TFormLocationPlaceholders(QWidget* parent) : TFormPathPlaceholders(parent) {
  setObjectName("FormLocationPlaceholders");
  setWindowTitle("Location with Placeholders");
  auto* grid = new QGridLayout(FBody);
  grid->setContentsMargins(0, 8, 0, 0);
  auto* label1 = new QLabel("&Location:");
  label1->setObjectName("Label1");
  ComboLocation = new THistoryComboBox;
  ComboLocation->setObjectName("ComboLocation");
  label1->setBuddy(ComboLocation);
  auto* label2 = new QLabel("Result for the example file:");
  label2->setObjectName("Label2");
  EditResult = new QLineEdit;
  EditResult->setObjectName("EditResult");
  EditResult->setReadOnly(true);
  auto* label3 = new QLabel("Double-click a placeholder to insert it into the location.");
  label3->setObjectName("Label3");
  grid->addWidget(label1, 0, 0);
  grid->addWidget(ComboLocation, 0, 1);
  grid->addWidget(label2, 1, 0);
  grid->addWidget(EditResult, 1, 1);
  grid->addWidget(label3, 2, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  connect(ComboLocation, &QComboBox::editTextChanged, this,
          [this] { RunGuarded([this] { ComboLocationChange(); }); });
  // The location box exists now, so this run fills the result as well as the lines.
  UpdateExamples();
}

void TFormLocationPlaceholders::SetLocations(const std::vector<std::string>& items,
                                             const std::string& location) {
  ComboLocation->clear();
  for (const std::string& item : items) ComboLocation->addItem(QString::fromStdString(item));
  // Comes after the items, since the first item added to an empty editable box also becomes its
  // text.
  ComboLocation->setEditText(QString::fromStdString(location));
  // Called directly because setting a text equal to the present one raises no signal.
  ComboLocationChange();
}

std::string TFormLocationPlaceholders::Location() const {
  return ComboLocation->currentText().toStdString();
}

void TFormLocationPlaceholders::UpdateExamples() {
  // The base version sets the new example path, so it has to run before the location is expanded
  // against it.
  TFormPathPlaceholders::UpdateExamples();
  // The base constructor runs this before the location box exists.
  if (ComboLocation) ComboLocationChange();
}

void TFormLocationPlaceholders::ComboLocationChange() {
  // The location is expanded as typed, without trimming; only the example path is trimmed.
  EditResult->setText(QString::fromStdString(FPathExtracter->ExpandPlaceholders(Location())));
}

void TFormLocationPlaceholders::ListPlaceholdersDblClick() {
  const std::string placeholder = SelectedPlaceholder();
  if (placeholder.empty()) return;
  // lineEdit() is null for a combo box that isn't editable, so ComboLocation must stay editable.
  QLineEdit* edit = ComboLocation->lineEdit();
  edit->insert(QString::fromStdString(placeholder));  // replaces the selection
  ComboLocationChange();
}

}  // namespace scandroft
