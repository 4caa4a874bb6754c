/*
 * Turns one typed text into a list of compiled masks, sorted by case-folded text with repeats
 * dropped, and tests a file's names against it. SetMasks cuts the text and hands each piece to
 * AddLine, which compiles it and inserts it in order; Matches then asks the compiled masks. If a
 * piece throws while compiling, the masks already added go too, and the error fields tell what
 * happened.
 */
#include "pattern/syntax/file_masks.h"

#include <algorithm>

#include "foundations/unicode/string_tools.h"
#include "foundations/unicode/unicode_tables.h"
#include "pattern/syntax/regex_mask.h"

namespace scandroft {

namespace {

// Case-insensitive order of mask texts, bytes breaking ties of equal folds.
int CompareMaskText(const std::string& a, const std::string& b) {
  // Texts that differ only in case give 0, which AddLine takes for a repeat.
  WideString wa = Utf8ToWide(a);
  WideString wb = Utf8ToWide(b);
  for (auto& c : wa) c = UnicodeLowerTable[c];
  for (auto& c : wb) c = UnicodeLowerTable[c];
  return wa.compare(wb);
}

}  // namespace

TFileMask::TFileMask(std::string_view mask) : FMask(mask) {
  FPathMode = mask.find('/') != std::string_view::npos;
}

bool TFileMask::Matches(const TMaskName& path, const TMaskName& fileName) {
  return FMask.Matches(FPathMode ? path : fileName);
}

TFileMasks::~TFileMasks() { Clear(); }

void TFileMasks::Clear() {
  // Masks go last first.
  while (!FLines.empty()) FLines.pop_back();
}

void TFileMasks::AddLine(std::string text, bool regex) {
  auto pos = std::lower_bound(FLines.begin(), FLines.end(), text,
                              [](const Line& line, const std::string& t) { return CompareMaskText(line.Text, t) < 0; });
  // A repeat is dropped before it is compiled and the first spelling stays: after "*.txt", "*.TXT"
  // adds nothing.
  if (pos != FLines.end() && CompareMaskText(pos->Text, text) == 0) return;
  std::unique_ptr<TMaskItem> mask;
  if (regex)
    mask = CreateRegexMask(text);
  else
    mask = std::make_unique<TFileMask>(text);
  FLines.insert(pos, Line{std::move(text), std::move(mask)});
}

void TFileMasks::SetMasks(const WideString& text, TMaskListOptions options) {
  Clear();
  FRegexMode = options.RegexMode;
  FValid = true;
  FErrorMessage.clear();
  FErrorStart = FErrorEnd = 0;
  FErrorMask.clear();

  // Also true for a text of no characters. The default is added as a wildcard even in regex mode.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0x20; })) {
    if (!options.AllowEmpty) AddLine("*.*", false);
    return;
  }

  try {
    WideString item;
    bool quoted = false;
    auto finishItem = [&] {
      const WideString clean = TrimQuotes(item);
      item.clear();
      if (clean.empty()) return;
      // Set before compiling, so that it still names the mask if AddLine throws; Clear does not
      // touch it.
      FErrorMask = WideToUtf8(clean);
      AddLine(FErrorMask, options.RegexMode);
      FErrorMask.clear();
    };
    for (char16_t c : text) {
      // The quote stays in the item until TrimQuotes: "a,b";c is cut into "a,b" and c.
      if (c == u'"') quoted = !quoted;
      if (!quoted && (c == u'\n' || c == u'\r' || c == u',' || c == u':' || c == u';')) {
        finishItem();
      } else {
        item += c;
      }
    }
    finishItem();
  } catch (const ERegexMask& e) {
    Clear();
    FValid = false;
    FErrorMessage = e.Message();
    FErrorStart = e.ErrorStart;
    FErrorEnd = e.ErrorEnd;
  } catch (const Exception& e) {
    Clear();
    FValid = false;
    FErrorMessage = e.Message();
  }
}

bool TFileMasks::Matches(std::string_view path, std::string_view fileName) {
  // Each name is looked at once for all masks.
  const TMaskName pathName(path);
  // Compares address and length, not characters, so one view passed twice is analysed once.
  const bool same = path.data() == fileName.data() && path.size() == fileName.size();
  const TMaskName ownName(same ? std::string_view() : fileName);
  const TMaskName& name = same ? pathName : ownName;
  for (auto it = FLines.rbegin(); it != FLines.rend(); ++it)
    if (it->Mask->Matches(pathName, name)) return true;
  return false;
}

}  // namespace scandroft
