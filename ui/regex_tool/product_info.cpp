/*
 * Supplies the fixed texts and the web addresses for the two information dialogs about outside
 * programs. Load takes the site addresses from the settings and stores them without a trailing
 * slash, and the page methods rely on that when they append their paths. The print function puts
 * the dialog's separate texts into one list of lines.
 */
#include "ui/regex_tool/product_info.h"

#include "platform/settings.h"

namespace scandroft {

namespace {
// Removes every trailing slash, so "host//" becomes "host"; text made only of slashes becomes
// empty.
std::string WithoutTrailingSlash(std::string site) {
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}
}  // namespace

// The current value is passed as the fallback, so a missing key keeps the address already held.
// Load before asking for a page, since the pages are built from these members at each call.
void TProductLinks::Load(const TCustomIniFile& ini) {
  RegexToolSite = WithoutTrailingSlash(ini.ReadString("Links", "RegexToolSite", RegexToolSite));
  TextEditorSite = WithoutTrailingSlash(ini.ReadString("Links", "TextEditorSite", TextEditorSite));
}

std::string TProductLinks::RegexToolAdPage() const {
  // The path brings its own leading slash, which is why the site must be stored without one.
  return RegexToolSite + "/cgi-bin/adrefweak.pl?adref=scandroft-zelmora-ad";
}

std::string TProductLinks::RegexToolHomePage() const { return RegexToolSite + "/"; }

std::string TProductLinks::TextEditorHomePage() const { return TextEditorSite + "/"; }

TRegexToolAdText RegexToolAdText() {
  TRegexToolAdText text;
  // Seven entries: each paragraph is one entry, because adjacent literals join, and empty entries
  // separate them. A comma placed inside a paragraph's literals would split it into two lines.
  text.Memo = {
      u"Dear Scandroft user,",
      u"",
      u"You asked to edit this regular expression in Zelmora, the regex-building tool "
      u"of the makers of Scandroft. Zelmora is not available on this system: it is a "
      u"separate program, and no version of it runs here.",
      u"",
      u"With Zelmora you build a regular expression piece by piece, see at once what "
      u"each part matches in your own sample text, and hand the result back to "
      u"Scandroft with one click.",
      u"",
      u"Until then, the search boxes of Scandroft colour your regular expression as "
      u"you type and point out every error, and the Preview command shows what it "
      u"matches in your files without changing any of them.",
  };
  text.Sincerely = u"Sincerely,";
  text.Signer = u"The Scandroft team";
  text.SignerTitle = u"Makers of Scandroft and Zelmora";
  text.Invitation = u"For more information, and a free evaluation version download, please visit:";
  return text;
}

std::vector<WideString> TextEditorAdText() {
  return {
      u"You asked to edit a file in Quillon Pro, the text editor of the makers of "
      u"Scandroft.",
      u"",
      u"Quillon Pro is not available on this system: it is a separate program, and "
      u"no version of it runs here.",
      u"",
      u"You can open the file in the editor pane of Scandroft, in the program your "
      u"desktop opens such files with, or in an external editor of your choice "
      u"(Preferences, External editors).",
  };
}

// Takes the texts as arguments instead of calling RegexToolAdText, so the caller decides what is
// printed. Ten lines follow the memo: the seven-entry memo above gives 17 lines.
std::vector<WideString> RegexToolAdPrintLines(const std::vector<WideString>& memo,
                                              const WideString& sincerely, const WideString& signer,
                                              const WideString& signerTitle,
                                              const WideString& invitation,
                                              const std::string& homePage) {
  std::vector<WideString> lines = memo;
  lines.insert(lines.end(), {u"", u"", sincerely, u"", signer, signerTitle, u"", u"", invitation,
                             Utf8ToWide(homePage)});
  return lines;
}

}  // namespace scandroft
