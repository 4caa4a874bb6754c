// The product's version, its web addresses (settings) and the words of the
// about box and the support dialog, without their widgets.
#pragma once

#include <string>
#include <vector>

#include "platform/system_version.h"
#include "ui/controls/product_version.h"

namespace scandroft {

class TCustomIniFile;

// Settings of section "Links": "HomePage", "MakerSite" (scheme and host,
// no trailing "/"), "SupportMail" (a mailto address) and "PackagePage"
// (where the program's package is downloaded; empty: named nowhere).
struct TScandroftLinks {
  std::string HomePage = "https://www.scandroft.example/";
  std::string MakerSite = "https://www.orvane.example";
  std::string SupportMail = "mailto:support@orvane.example";
  std::string PackagePage = "https://www.scandroft.example/download/";

  void Load(const TCustomIniFile& ini);
  // The maker's version check, told which version asks.
  std::string VersionPage() const;
  // The support address with the subject "Scandroft " and the version (the
  // blank written %20: a link with a blank in it is not opened).
  std::string SupportMailLink() const;
  // The support address as a person reads it, without "mailto:".
  std::string SupportMailAddress() const;
};

// The about box's version line: "Version 1.0.0, released on ...".
std::string AboutVersionCaption();
// A press on the about picture at (x, y), in picture pixels, opens the home
// page in its lower right corner; anywhere else it closes the box.
inline bool AboutPressOpensHomePage(int x, int y) { return x >= 301 && y >= 151; }

// The lines the support dialog adds to its memo: the program's version and
// the system's.
std::vector<std::string> SupportMemoLines(const TSystemVersion& system);

}  // namespace scandroft
