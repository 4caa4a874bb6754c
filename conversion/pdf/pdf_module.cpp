// The module side of convertPDF: everything that needs poppler.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <string>

#include "conversion/pdf/pdf_module_internal.h"
#include "conversion/pdf/pdf_text.h"

namespace scandroft {
namespace {

// poppler reports through one process-wide function. A conversion runs in
// steps (loading, counting the pages, each page); the first message of the
// step under way is kept, since a later one is often only a consequence,
// or a complaint about something else that was read on.
thread_local std::string* tFirstMessage = nullptr;

void CollectMessage(const std::string& message, void*) {
  if (!tFirstMessage || !tFirstMessage->empty()) return;
  // "error (123): text" or "error: text": keep the text.
  std::size_t colon = message.find(": ");
  std::string text = colon == std::string::npos ? message : message.substr(colon + 2);
  // Some messages end in a line break that poppler writes as "<0a>".
  while (text.size() >= 4 && text.compare(text.size() - 4, 4, "<0a>") == 0) text.resize(text.size() - 4);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  *tFirstMessage = text;
}

// Collects the first message from here to the next step.
void StartStep(std::string& message) {
  message.clear();
  tFirstMessage = &message;
}

void SilencePoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(CollectMessage, nullptr); });
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class TTarget {
 public:
  explicit TTarget(const char* path) : FHandle(open(path, O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW)) {}
  ~TTarget() {
    if (FHandle >= 0) close(FHandle);
  }
  bool Ok() const { return FHandle >= 0; }
  bool Write(const char* data, std::size_t size) { return WriteAll(FHandle, data, size); }
  bool Close() {
    int fd = FHandle;
    FHandle = -1;
    return close(fd) == 0;
  }

 private:
  int FHandle;
};

struct TSkipReport {
  TPdfSkippedPage Report;
  void* Context;
};

// The text of one page, or false when poppler cannot read the page.
bool PageText(const poppler::document& document, int index, poppler::byte_array& text) {
  try {
    std::unique_ptr<poppler::page> page(document.create_page(index));
    if (!page) return false;
    // Reading order, as pdftotext gives it: right-to-left lines come out
    // in the order they are read, not in the order they were drawn.
    text = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

int Convert(const char* source, const char* target, std::string& message, int& error,
            const TSkipReport& skip) {
  StartStep(message);
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(source));
  if (!document) return prDamaged;
  // A locked document answers nothing else (pages() would crash).
  if (document->is_locked()) return prLocked;
  StartStep(message);
  const int pages = document->pages();
  if (pages <= 0) {
    if (message.empty()) message = "The document has no pages.";
    return prDamaged;
  }
  TTarget out(target);
  if (!out.Ok()) {
    error = errno;
    return prCannotWrite;
  }
  bool anyText = false, anyPage = false;
  std::string firstFailure;
  for (int i = 0; i < pages; ++i) {
    StartStep(message);
    poppler::byte_array text;
    // A page that cannot be read is left empty and the rest is read on:
    // one broken page object must not hide every other page. The form
    // feeds stay, so later pages keep their numbers.
    if (!PageText(*document, i, text)) {
      if (!anyPage && firstFailure.empty()) firstFailure = message.empty() ? " " : message;
      if (skip.Report) skip.Report(skip.Context, i + 1, message.c_str());
      text.clear();
    } else {
      anyPage = true;
    }
    // poppler ends each page with a form feed of its own; the pages are
    // joined with exactly one.
    std::size_t size = text.size();
    if (size > 0 && text[size - 1] == '\f') --size;
    anyText = anyText || std::any_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size),
                                     [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    if ((i > 0 && !out.Write("\f", 1)) || !out.Write(text.data(), size)) {
      error = errno;
      return prCannotWrite;
    }
  }
  if (!anyPage) {
    // The reason is the first page's: the others most likely share it.
    message = firstFailure == " " ? std::string() : firstFailure;
    if (message.empty()) message = "No page can be read.";
    return prDamaged;
  }
  if (!out.Close()) {
    error = errno;
    return prCannotWrite;
  }
  return anyText ? prConverted : prNoText;
}

}  // namespace
}  // namespace scandroft

extern "C" __attribute__((visibility("default"))) int ScandroftPdfToText(const char* source, const char* target,
                                                                         char* detail, std::size_t detailSize,
                                                                         int* error,
                                                                         scandroft::TPdfSkippedPage skipped,
                                                                         void* context) {
  using namespace scandroft;
  SilencePoppler();
  std::string messages;
  struct TCollect {
    ~TCollect() { tFirstMessage = nullptr; }
  } collect;
  int result = prFailed;
  int code = 0;
  try {
    result = Convert(source, target, messages, code, TSkipReport{skipped, context});
  } catch (const std::exception& e) {
    result = prFailed;
    messages = e.what();
  }
  tFirstMessage = nullptr;
  if (error) *error = code;
  if (detail && detailSize > 0) {
    const std::size_t n = std::min(messages.size(), detailSize - 1);
    std::memcpy(detail, messages.data(), n);
    detail[n] = '\0';
  }
  return result;
}
