/*
 * Reads printed PDFs back for the tests, as page counts and text through poppler and as PNG images
 * through the pdftoppm program, and compares such images with stored references. Each call opens
 * the PDF afresh, so no state is shared between calls. Problems are recorded as test failures in
 * the running test, and callers still get a value back, such as -1 pages or an empty text.
 */
#include "tests/editor_controls/print/qt/print_qt_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <QImage>
#include <QString>

#include <poppler-document.h>
#include <poppler-page.h>

#include "tests/support/run_program.h"

namespace scandroft::test {

namespace {

// load_from_file hands over ownership and gives null for a file it cannot read. ADD_FAILURE does
// not leave the function, so callers must check for null.
std::unique_ptr<poppler::document> Load(const std::string& pdf) {
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(pdf));
  if (!doc) ADD_FAILURE() << "poppler cannot read " << pdf;
  return doc;
}

// Single quotes keep blanks in a path together in the shell; the path itself must not contain a
// single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int PdfPageCount(const std::string& pdf) {
  auto doc = Load(pdf);
  return doc ? doc->pages() : -1;
}

std::string PdfPageText(const std::string& pdf, int page) {
  auto doc = Load(pdf);
  if (!doc || page < 1 || page > doc->pages()) return {};
  // Poppler counts pages from 0, the callers from 1.
  std::unique_ptr<poppler::page> p(doc->create_page(page - 1));
  if (!p) return {};
  const poppler::byte_array utf8 = p->text().to_utf8();
  return std::string(utf8.begin(), utf8.end());
}

std::vector<std::string> RenderPdfPages(const std::string& pdf, const std::string& dir) {
  const TRun run =
      RunProgram("pdftoppm -r 60 -png " + Quoted(pdf) + " " + Quoted(dir + "/page") + " 2>&1");
  EXPECT_EQ(run.Status, 0) << run.Out;
  std::vector<std::string> pages;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // The filter lets dir hold other files, such as the PDF itself. Page images left there by an
    // earlier rendering would be counted too, so each PDF needs its own folder.
    if (name.starts_with("page-") && name.ends_with(".png")) pages.push_back(entry.path().string());
  }
  // page-1.png or page-01.png: one width within a run, so names sort.
  std::sort(pages.begin(), pages.end());
  return pages;
}

void ExpectPngMatches(const std::string& png, const std::string& name) {
  const std::string reference = std::string(SCANDROFT_PRINT_DATA_DIR) + "/" + name;
  const char* update = std::getenv("SCANDROFT_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(SCANDROFT_PRINT_DATA_DIR);
    std::filesystem::copy_file(png, reference, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  // Both images are brought to one format so that the pixels compare alike. A file that cannot be
  // loaded gives a null image, which the checks below reject.
  const QImage actual = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  const QImage expected =
      QImage(QString::fromStdString(reference)).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected.isNull()) << "no reference " << reference;
  ASSERT_EQ(actual.size(), expected.size()) << name;
  long off = 0;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
      if (std::abs(qRed(a) - qRed(e)) > 48 || std::abs(qGreen(a) - qGreen(e)) > 48 ||
          std::abs(qBlue(a) - qBlue(e)) > 48)
        ++off;
    }
  const long pixels = static_cast<long>(actual.width()) * actual.height();
  // The 0.5% limit in whole numbers: of 100,000 pixels, 500 may differ.
  EXPECT_LE(off * 1000, pixels * 5) << name << ": " << off << " of " << pixels
                                    << " pixels differ";
}

}  // namespace scandroft::test
