/*
 * Shows a fixed label, and answers a request to open a library with a message in the assistant and
 * false, changing nothing in the pane.
 */
#include "app/window/frame_library.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/panes/html_text.h"
#include "app/window/form_scandroft.h"
#include "app/window/frame_assistant.h"

namespace scandroft {

TFrameLibrary::TFrameLibrary(TFormScandroft& form) : TFrame(form, "FrameLibrary") {
  FLabel = new QLabel("No library is open.");
  FLabel->setObjectName("LabelLibrary");
  FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLabel->setMargin(6);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FLabel);
}

bool TFrameLibrary::OpenLibraryFile(const std::string& fileName) {
  // The name is escaped because the message is HTML: an "&" or "<" in a file name would otherwise
  // be read as markup.
  Form().FrameAssistant->ShowError(
      "Unable to Open Library",
      "This version of Scandroft cannot open libraries yet: " + EscapeHtml(fileName));
  return false;
}

void TFrameLibrary::ReloadIfChanged() {}

}  // namespace scandroft
