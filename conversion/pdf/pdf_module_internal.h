// The interface between convertPDF and the module that holds poppler
// (libscandroft_pdf.so). poppler and the libraries it pulls in (some thirty)
// are loaded the first time a PDF is read, not at the start of every
// program. Plain C across it: only char arrays and ints.
#pragma once

#include <cstddef>

namespace scandroft {

inline constexpr const char* kPdfModuleFile = "libscandroft_pdf.so";
inline constexpr const char* kPdfModuleEntry = "ScandroftPdfToText";

// Told of each page that cannot be read (numbered from 1) with poppler's
// first message while reading it (empty when it gave none).
using TPdfSkippedPage = void (*)(void* context, int page, const char* reason);

// Writes the text of the PDF file at source into the existing file at
// target (both kernel paths; the target is opened only once the document
// has loaded and is not locked, and never created). Returns a TPdfResult;
// the first message poppler gave in the step that failed goes to detail
// (cut to detailSize, NUL-ended), and for prCannotWrite the system's error
// number to *error. Pages that cannot be read are left empty and reported
// to skipped (may be null); the document fails only when none can be read.
using TPdfToText = int (*)(const char* source, const char* target, char* detail, std::size_t detailSize,
                           int* error, TPdfSkippedPage skipped, void* context);

}  // namespace scandroft
