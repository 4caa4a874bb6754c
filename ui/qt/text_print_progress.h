// Printing plain text with a progress window: its Cancel stops the print
// after the page being drawn and drops the job.
#pragma once

#include <vector>

#include "platform/strings.h"

class QWidget;

namespace scandroft {

class TTextPrinter;

// Prints lines with printer (its Device set). False when the print was
// cancelled (in the progress window or by OnConfirm); errors propagate.
bool PrintTextWithProgress(TTextPrinter& printer, const std::vector<WideString>& lines,
                           const WideString& title, QWidget* parent);

}  // namespace scandroft
