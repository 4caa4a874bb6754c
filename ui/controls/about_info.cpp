#include "ui/controls/about_info.h"

#include "platform/settings.h"
#include "ui/controls/web_link.h"

namespace scandroft {

void TScandroftLinks::Load(const TCustomIniFile& ini) {
  HomePage = ini.ReadString("Links", "HomePage", HomePage);
  MakerSite = ini.ReadString("Links", "MakerSite", MakerSite);
  while (!MakerSite.empty() && MakerSite.back() == '/') MakerSite.pop_back();
  SupportMail = ini.ReadString("Links", "SupportMail", SupportMail);
  // The address is shown to a user told to reinstall: only a web address
  // of one line and a sane length, never text that could pass for more of
  // the message or a local program.
  const std::string package = ini.ReadString("Links", "PackagePage", PackagePage);
  if (package.empty() || (package.size() <= 512 && IsWebPageLink(package))) PackagePage = package;
}

std::string TScandroftLinks::VersionPage() const {
  return MakerSite + "/cgi-bin/version.pl?ver=110";
}

std::string TScandroftLinks::SupportMailLink() const {
  // An address that already carries fields gets the subject as one more.
  const char* joint = SupportMail.find('?') == std::string::npos ? "?" : "&";
  return SupportMail + joint + "Subject=Scandroft%20" + ProductVersion();
}

std::string TScandroftLinks::SupportMailAddress() const {
  std::string address = SupportMail;
  if (address.compare(0, 7, "mailto:") == 0) address.erase(0, 7);
  return address.substr(0, address.find('?'));
}

std::string AboutVersionCaption() {
  return std::string("Version ") + ProductVersion() + ", released on " + ProductReleaseDate();
}

std::vector<std::string> SupportMemoLines(const TSystemVersion& system) {
  return {std::string("Scandroft version:") + " " + ProductVersion(),
          std::string("  Linux version:") + " " + system.Name + " " + system.KernelRelease};
}

}  // namespace scandroft
