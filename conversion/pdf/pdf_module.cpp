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

// poppler reports through one process-wide function; the call in progress
// on this thread collects the last message there.
thread_local std::string* tMessages = nullptr;

void CollectMessage(const std::string& message, void*) {
  if (!tMessages) return;
  // "error (123): text" or "error: text": keep the text.
  std::size_t colon = message.find(": ");
  *tMessages = colon == std::string::npos ? message : message.substr(colon + 2);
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

int Convert(const char* source, const char* target, std::string& messages, int& error) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(source));
  if (!document) return prDamaged;
  // A locked document answers nothing else (pages() would crash).
  if (document->is_locked()) return prLocked;
  const int pages = document->pages();
  if (pages <= 0) {
    if (messages.empty()) messages = "The document has no pages.";
    return prDamaged;
  }
  TTarget out(target);
  if (!out.Ok()) {
    error = errno;
    return prCannotWrite;
  }
  bool anyText = false;
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) return prDamaged;
    // Reading order, as pdftotext gives it: right-to-left lines come out
    // in the order they are read, not in the order they were drawn.
    poppler::byte_array text =
        page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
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
                                                                         int* error) {
  using namespace scandroft;
  SilencePoppler();
  std::string messages;
  struct TCollect {
    explicit TCollect(std::string* to) { tMessages = to; }
    ~TCollect() { tMessages = nullptr; }
  } collect(&messages);
  int result = prFailed;
  int code = 0;
  try {
    result = Convert(source, target, messages, code);
  } catch (const std::exception& e) {
    result = prFailed;
    messages = e.what();
  }
  if (error) *error = code;
  if (detail && detailSize > 0) {
    const std::size_t n = std::min(messages.size(), detailSize - 1);
    std::memcpy(detail, messages.data(), n);
    detail[n] = '\0';
  }
  return result;
}
