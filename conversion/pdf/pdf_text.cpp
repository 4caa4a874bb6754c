/*
 * Turns a PDF into text by looking for a header in the file's first bytes, fetching the entry
 * point of the poppler module and calling it with plain buffers. A source that cannot be opened
 * ends the call at once, while a missing header is only remembered and weighed against the
 * module's own result. Failures leave through one lambda that fills the caller's detail, and page
 * notices gather in a local list that reaches the caller only on success.
 */
#include "conversion/pdf/pdf_text.h"

#include <type_traits>

#include "conversion/pdf/pdf_module_internal.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/program_module.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// A PDF may have bytes before its header, but the header lies in the first
// kilobyte.
TPdfResult CheckHeader(const std::string& source, std::string& detail) {
  try {
    TFileStream stream(source, fmOpenRead | fmShareDenyNone);
    char head[1024];
    std::size_t got = stream.Read(head, sizeof head);
    // Only the bytes actually read are searched, so an empty or very short file never matches on
    // uninitialised parts of head.
    if (std::string_view(head, got).find("%PDF-") == std::string_view::npos) return prNotPdf;
    return prConverted;
  } catch (const Exception& e) {
    detail = e.Message();
    return prCannotOpen;
  }
}

// The module beside the program, else where the build put it.
TPdfToText PdfModule(std::string& why) {
  std::string failure;
  TPdfToText entry = ProgramModuleEntry<std::remove_pointer_t<TPdfToText>>(
      kPdfModuleFile, [] { return std::vector<std::string>{ProgramFolder(), SCANDROFT_MODULE_DIR}; }, kPdfModuleEntry,
      failure);
  if (!entry) why = "The PDF reader cannot be loaded: " + failure;
  return entry;
}

// The context must be the vector of strings that convertPDF passes; the cast cannot check it.
void SkippedPage(void* context, int page, const char* reason) {
  std::string notice = "Page " + std::to_string(page) + " of the PDF document cannot be read and was skipped";
  notice += *reason ? std::string(" (") + reason + ")." : std::string(".");
  static_cast<std::vector<std::string>*>(context)->push_back(std::move(notice));
}

}  // namespace

TPdfResult convertPDF(const std::string& source, const std::string& target, std::string* detail,
                      std::vector<std::string>* skipped) {
  auto fail = [&](TPdfResult result, const std::string& why) {
    if (detail) *detail = why;
    return result;
  };
  std::string why;
  const TPdfResult header = CheckHeader(source, why);
  if (header == prCannotOpen) return fail(header, why);
  TPdfToText toText = PdfModule(why);
  if (!toText) return fail(prFailed, why);

  char message[1024] = {};
  int error = 0;
  std::vector<std::string> pages;
  auto result = static_cast<TPdfResult>(toText(KernelPath(source).c_str(), KernelPath(target).c_str(), message,
                                               sizeof message, &error, SkippedPage, &pages));
  // poppler reads on past a damaged header, as pdftotext does; a file it
  // finds nothing in is still "not a PDF".
  if (header == prNotPdf) {
    // Without a header only these two results become prNotPdf, with an empty detail; prLocked,
    // prCannotWrite and prNoText keep their own meaning.
    if (result == prDamaged || result == prFailed) return fail(prNotPdf, "");
    if (result == prConverted)
      pages.insert(pages.begin(), "The PDF document has no valid header; its pages were read all the same.");
  }
  // Replaces the caller's list rather than adding to it; on failure the list stays as it was.
  if (skipped && result == prConverted) *skipped = std::move(pages);
  if (result == prCannotWrite) return fail(result, SysErrorMessage(error));
  if (result != prConverted) return fail(result, message);
  return result;
}

}  // namespace scandroft
