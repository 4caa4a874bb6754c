// What the two information dialogs say when an outside program of the
// same maker cannot be reached (the regex-building tool, the text editor),
// their web addresses (settings), and the regex tool dialog's printout.
#pragma once

#include <string>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TCustomIniFile;

// The sites of the two programs: settings of section "Links", keys
// "RegexToolSite" and "TextEditorSite" (scheme and host, no trailing "/").
struct TProductLinks {
  std::string RegexToolSite = "https://www.zelmora.example";
  std::string TextEditorSite = "https://www.quillon.example";

  void Load(const TCustomIniFile& ini);
  // The page the regex tool dialog's Web button opens.
  std::string RegexToolAdPage() const;
  std::string RegexToolHomePage() const;
  std::string TextEditorHomePage() const;
};

// The texts of the regex tool information dialog.
struct TRegexToolAdText {
  std::vector<WideString> Memo;
  WideString Sincerely;
  WideString Signer;
  WideString SignerTitle;
  WideString Invitation;
};
TRegexToolAdText RegexToolAdText();

// The text editor information dialog's text.
std::vector<WideString> TextEditorAdText();

// What the regex tool dialog prints: the memo, two empty lines, the closing
// words, an empty line, the signer and the signer's title, two empty lines,
// the invitation and the tool's home page.
std::vector<WideString> RegexToolAdPrintLines(const std::vector<WideString>& memo,
                                              const WideString& sincerely, const WideString& signer,
                                              const WideString& signerTitle,
                                              const WideString& invitation,
                                              const std::string& homePage);

}  // namespace scandroft

namespace scandroft {

// The regex tool dialog's header picture closes the dialog when pressed in
// the 40 x 40 square at its top-right corner.
inline constexpr int kCloseSquareSize = 40;
inline bool InCloseSquare(int x, int y, int pictureWidth) {
  return y < kCloseSquareSize && x > pictureWidth - kCloseSquareSize;
}

}  // namespace scandroft
