// Lists of file masks: which files a selection includes or excludes, which
// files the permanent exclusion skips, which encoding definition applies.
//
// The user types one text ("*.txt; *.htm, docs/*.md"); it is cut at ",",
// ";", ":", CR and LF outside double quotes.  Each mask is a wildcard
// (TFileMask) or, in regex mode, a regular expression (TRegexMask).  A mask
// that mentions "/" tests the whole path instead of the file name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/syntax/wildcard_mask.h"
#include "platform/strings.h"

namespace scandroft {

// One compiled mask of a list.
class TMaskItem {
 public:
  virtual ~TMaskItem() = default;
  virtual bool Matches(const TMaskName& path, const TMaskName& fileName) = 0;
  bool PathMode() const { return FPathMode; }

 protected:
  bool FPathMode = false;
};

class TFileMask : public TMaskItem {
 public:
  explicit TFileMask(std::string_view mask);
  bool Matches(const TMaskName& path, const TMaskName& fileName) override;

 private:
  TMask FMask;
};

struct TMaskListOptions {
  // An empty text gives an empty list (matching nothing) instead of "*.*".
  bool AllowEmpty = false;
  // The masks are regular expressions, matched anywhere in the name and
  // without regard to case.
  bool RegexMode = false;
};

class TFileMasks {
 public:
  TFileMasks() = default;
  TFileMasks(const WideString& text, TMaskListOptions options) { SetMasks(text, options); }
  ~TFileMasks();
  TFileMasks(const TFileMasks&) = delete;
  TFileMasks& operator=(const TFileMasks&) = delete;

  // Replaces the masks.  A mask that does not compile leaves the list empty
  // and not Valid, with the error's message (and, for a regex, the range of
  // the faulty text); nothing is raised.  Callers that hold exclusion lists
  // must refuse to run with an invalid list rather than treat it as empty.
  void SetMasks(const WideString& text, TMaskListOptions options);

  // True at the first mask, from the last line to the first, that matches.
  bool Matches(std::string_view path, std::string_view fileName);

  void Clear();

  bool RegexMode() const { return FRegexMode; }
  bool Valid() const { return FValid; }
  const std::string& ErrorMessage() const { return FErrorMessage; }
  int ErrorStart() const { return FErrorStart; }
  int ErrorEnd() const { return FErrorEnd; }
  // The text of the mask that did not compile.
  const std::string& ErrorMask() const { return FErrorMask; }

  // The mask texts in case-insensitive order, each once.
  int Count() const { return static_cast<int>(FLines.size()); }
  const std::string& Strings(int index) const { return FLines[index].Text; }

 private:
  struct Line {
    std::string Text;
    std::unique_ptr<TMaskItem> Mask;
  };
  // Adds text in order unless an equal line (ignoring case) is there.
  void AddLine(std::string text, bool regex);

  std::vector<Line> FLines;
  bool FRegexMode = false;
  bool FValid = true;
  std::string FErrorMessage;
  std::string FErrorMask;
  int FErrorStart = 0;
  int FErrorEnd = 0;
};

}  // namespace scandroft
