/*
 * Sets the user's folder paths at construction, each ending in a slash; StartMenu and Programs are
 * the same applications folder.
 */
#include "ui/shell/system_folders.h"

#include "platform/environment.h"
#include "platform/files.h"

namespace scandroft {

TSystemFolders::TSystemFolders() {
  MyDocuments = IncludeTrailingPathDelimiter(UserDocumentsFolder());
  Desktop = IncludeTrailingPathDelimiter(UserDesktopFolder());
  StartMenu = UserDataFolder() + "/applications/";
  Programs = StartMenu;
  StartUp = UserConfigFolder() + "/autostart/";
}

}  // namespace scandroft
