/*
 * Checks the links that a TScandroftLinks composes from a settings store, and the version texts
 * shown for support. Each links test writes the keys it is about into an in-memory store, loads,
 * and compares the composed addresses. Keys that the store lacks get built-in values from Load,
 * and a change to the store shows in the object after the next Load.
 */
#include "ui/controls/about_info.h"

#include <gtest/gtest.h>

#include "platform/settings.h"

namespace scandroft {
namespace {

TEST(AboutInfo, AddressesComeFromTheSettingsAndTheMailLinkCarriesTheSubject) {
  TMemIniFile ini("");
  TScandroftLinks links;
  links.Load(ini);
  EXPECT_EQ(links.VersionPage(), "https://www.orvane.example/cgi-bin/version.pl?ver=110");
  EXPECT_EQ(links.SupportMailLink(), "mailto:support@orvane.example?Subject=Scandroft%20" + std::string(ProductVersion()));
  // Both trailing slashes go before the path is joined on, so exactly one stands before "cgi-bin".
  ini.WriteString("Links", "MakerSite", "https://maker.example//");
  // This value brings its own scheme and query: the link must not gain a second "mailto:", and the
  // subject has to join with "&" because "?" is taken. The bare address drops both parts.
  ini.WriteString("Links", "SupportMail", "mailto:help@maker.example?cc=desk@maker.example");
  ini.WriteString("Links", "HomePage", "https://product.example/");
  links.Load(ini);
  EXPECT_EQ(links.VersionPage(), "https://maker.example/cgi-bin/version.pl?ver=110");
  EXPECT_EQ(links.SupportMailLink(),
            "mailto:help@maker.example?cc=desk@maker.example&Subject=Scandroft%20" +
                std::string(ProductVersion()));
  EXPECT_EQ(links.SupportMailAddress(), "help@maker.example");
  EXPECT_EQ(links.HomePage, "https://product.example/");
}

TEST(AboutInfo, TheSupportLinesFollowTheVersionsAsTheSystemGivesThem) {
  EXPECT_EQ(SupportMemoLines({"Ubuntu 22.04.3 LTS", "5.15.0-91-generic"}),
            (std::vector<std::string>{"Scandroft version: " + std::string(ProductVersion()),
                                      "  Linux version: Ubuntu 22.04.3 LTS 5.15.0-91-generic"}));
  // Without a kernel release the line ends in a blank, as the format says.
  EXPECT_EQ(SupportMemoLines({"Linux", ""})[1], "  Linux version: Linux ");
  EXPECT_EQ(AboutVersionCaption(), "Version " + std::string(ProductVersion()) + ", released on " +
                                       ProductReleaseDate());
}

// An accepted address is kept as written, capitals in the scheme included. Other schemes, a blank
// or line break inside, a missing host or an overlong text (600 letters here) give the usual page
// instead.
TEST(AboutInfo, ThePackageAddressIsAWebAddressOfOneLineOrNone) {
  const std::string usual = "https://www.scandroft.example/download/";
  const struct {
    std::string Stored;
    std::string Want;
  } cases[] = {
      {"https://mirror.example/pkg/", "https://mirror.example/pkg/"},
      {"HTTP://mirror.example/", "HTTP://mirror.example/"},
      {"http://mirror.example/a?b=c", "http://mirror.example/a?b=c"},
      {"", ""},
      {"ftp://mirror.example/", usual},
      {"mailto:someone@example.com", usual},
      {"file:///usr/bin/rm", usual},
      {"javascript:alert(1)", usual},
      {"https://a.example/\nPlease run this", usual},
      {"https://a.example/ b", usual},
      {"https://", usual},
      {"https://" + std::string(600, 'a') + ".example/", usual},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TMemIniFile ini("");
    ini.WriteString("Links", "PackagePage", c.Stored);
    TScandroftLinks links;
    links.Load(ini);
    EXPECT_EQ(links.PackagePage, c.Want);
  }
  // A store without the key gives the same page that a refused address falls back to.
  TMemIniFile none("");
  TScandroftLinks links;
  links.Load(none);
  EXPECT_EQ(links.PackagePage, usual);
}

}  // namespace
}  // namespace scandroft
