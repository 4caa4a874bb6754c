// The text of a PDF document, through poppler (in a module of its own,
// loaded on the first call: pdf_module_internal.h).
#pragma once

#include <string>
#include <vector>

namespace scandroft {

enum TPdfResult {
  prConverted = 1,
  prFailed = 0,        // poppler could not read the document
  prLocked = -1,       // encrypted with a user password
  prCannotOpen = -2,   // the source cannot be opened (missing, unreadable, not a file)
  prNotPdf = -3,       // no "%PDF-" header near the start, and nothing poppler can read
  prDamaged = -4,      // a PDF that poppler cannot load, or a page it cannot read
  prCannotWrite = -5,  // the target cannot be opened or written
  prNoText = -6,       // read, but no page holds text (scanned pages, pictures)
};

// Writes the text of the PDF file source into the existing file target
// (emptied first, never created, so its owner and mode stay): every page
// in order, UTF-8, LF line ends, one form feed between two pages. A page
// that cannot be read stays empty and gets a sentence in *skipped; the
// document is prDamaged only when no page can be read. poppler's messages
// never reach the terminal; the first one of the step that failed, or the
// system's message for a file that cannot be opened or written, goes to
// *detail. A file without a header is read when poppler finds pages in
// it, with a notice first. Not thread-safe: callers serialise their calls.
TPdfResult convertPDF(const std::string& source, const std::string& target,
                      std::string* detail = nullptr, std::vector<std::string>* skipped = nullptr);

}  // namespace scandroft
