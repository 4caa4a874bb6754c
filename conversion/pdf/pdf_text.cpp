#include "conversion/pdf/pdf_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "platform/exceptions.h"
#include "platform/streams.h"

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

// A PDF may have bytes before its header, but the header lies in the first
// kilobyte.
TPdfResult CheckHeader(const std::string& source, std::string& detail) {
  try {
    TFileStream stream(source, fmOpenRead | fmShareDenyNone);
    char head[1024];
    std::size_t got = stream.Read(head, sizeof head);
    if (std::string_view(head, got).find("%PDF-") == std::string_view::npos) return prNotPdf;
    return prConverted;
  } catch (const Exception& e) {
    detail = e.Message();
    return prCannotOpen;
  }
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
  explicit TTarget(const std::string& path)
      : FHandle(open(KernelPath(path).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW)) {}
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

}  // namespace

TPdfResult convertPDF(const std::string& source, const std::string& target, std::string* detail) {
  SilencePoppler();
  std::string messages;
  struct TCollect {
    explicit TCollect(std::string* to) { tMessages = to; }
    ~TCollect() { tMessages = nullptr; }
  } collect(&messages);
  auto fail = [&](TPdfResult result, const std::string& why) {
    if (detail) *detail = why;
    return result;
  };

  std::string why;
  if (TPdfResult header = CheckHeader(source, why); header != prConverted) return fail(header, why);

  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_file(KernelPath(source)));
  if (!document) return fail(prDamaged, messages);
  // A locked document answers nothing else (pages() would crash).
  if (document->is_locked()) return fail(prLocked, messages);
  const int pages = document->pages();
  if (pages <= 0)
    return fail(prDamaged, messages.empty() ? "The document has no pages." : messages);

  TTarget out(target);
  if (!out.Ok()) return fail(prCannotWrite, SysErrorMessage(errno));
  for (int i = 0; i < pages; ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) return fail(prDamaged, messages);
    poppler::byte_array text =
        page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
    // poppler ends each page with a form feed of its own; the pages are
    // joined with exactly one.
    std::size_t size = text.size();
    if (size > 0 && text[size - 1] == '\f') --size;
    if ((i > 0 && !out.Write("\f", 1)) || !out.Write(text.data(), size))
      return fail(prCannotWrite, SysErrorMessage(errno));
  }
  if (!out.Close()) return fail(prCannotWrite, SysErrorMessage(errno));
  return prConverted;
}

}  // namespace scandroft
