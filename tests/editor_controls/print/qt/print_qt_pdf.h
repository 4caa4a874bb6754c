// Reading printed PDF files back: pages and their text through poppler,
// page images through pdftoppm, compared with committed references under
// tests/editor_controls/data/print/. With SCANDROFT_UPDATE_GOLDEN=1 the
// references are written from what the test produced instead; look at
// them before committing.
#pragma once

#include <string>
#include <vector>

namespace scandroft::test {

int PdfPageCount(const std::string& pdf);
// The text of a page (1-based), as UTF-8.
std::string PdfPageText(const std::string& pdf, int page);
// Renders every page at 60 dpi into dir; the PNG files in page order.
std::vector<std::string> RenderPdfPages(const std::string& pdf, const std::string& dir);
// Checks png against the reference data/print/<name>: same size, and each
// channel within 48 on all but 0.5% of the pixels.
void ExpectPngMatches(const std::string& png, const std::string& name);

}  // namespace scandroft::test
