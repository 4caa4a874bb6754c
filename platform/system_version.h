// What the system says about itself for a support request: the
// distribution's name from os-release and the kernel's release.
#pragma once

#include <string>

namespace scandroft {

struct TSystemVersion {
  // PRETTY_NAME of os-release, else NAME and VERSION, else "Linux".
  std::string Name;
  // uname's release ("6.1.0-13-amd64"); empty when unknown.
  std::string KernelRelease;
};

// The name an os-release text gives (its quoting and escapes undone).
std::string OsReleaseName(const std::string& osReleaseText);

// /etc/os-release, else /usr/lib/os-release; the running kernel.
TSystemVersion ReadSystemVersion();

}  // namespace scandroft
