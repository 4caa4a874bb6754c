// The user's special folders on the Linux desktop. Every path ends in "/";
// folders Linux has no counterpart of stay empty.
#pragma once

#include <string>

namespace scandroft {

class TSystemFolders {
 public:
  // Reads every folder now (user-dirs.dirs, the XDG base folders).
  TSystemFolders();

  std::string Windows;          // none on Linux
  std::string MyDocuments;      // XDG_DOCUMENTS_DIR
  std::string Desktop;          // XDG_DESKTOP_DIR
  std::string StartMenu;        // the user's applications folder
  std::string Programs;         // the same
  std::string StartUp;          // the user's autostart folder
  std::string SendTo;           // none
  std::string QuickLaunch;      // none
  std::string CommonDesktop;    // none
  std::string CommonStartMenu;  // none
  std::string CommonPrograms;   // none
  std::string CommonStartup;    // none
};

}  // namespace scandroft
