// The desktop's programs for a file type, with their icons: what the
// external-editors menu offers beside the configured editors.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scandroft {

// The program a registered command line starts: a quoted path up to the
// closing quote; an unquoted "X:\Program Files..." path word by word until
// a word starting with a quote, "%", "-" or "/"; else the text before the
// first blank. Nothing is appended: Linux programs have no extension.
std::string ExtractExecutable(const std::string& commandLine);
// Windows expands "%SystemRoot%" here; Linux command lines have nothing of
// the kind, so the command stays as it is.
void ExpandSystemRoot(std::string& command);

// The images the icons go into (a QImageList-like list of the Qt layer).
class IShellImages {
 public:
  virtual ~IShellImages() = default;
  // Adds the icon called iconName (a theme icon name, or an image file's
  // absolute path) and returns its image index; -1, adding nothing, when no
  // such icon exists. iconIndex picks one of several icons of a file.
  virtual int AddIcon(const std::string& iconName, int iconIndex) = 0;
};

// The desktop's commands for one file type.
class TFileAction {
 public:
  // The program of the type's open command, empty when none.
  std::string OpenCommand;
  // The desktop has no edit command: always empty.
  std::string EditCommand;
  bool OpenExists = false;
  bool EditExists = false;
  int OpenIcon = -1;
  int EditIcon = -1;
  // The desktop entry's name of the program ("Text Editor").
  std::string OpenName;
};

// The commands per extension, each asked of the desktop once: an extension
// without a usable association is cached as nil too.
class TFileActions {
 public:
  // images and iconCache are not owned and may be null (no icons then).
  TFileActions(IShellImages* images, std::vector<std::string>* iconCache);

  // Ext with its dot (".txt"); nullptr when the desktop has no program for
  // it. The result lives as long as this object.
  const TFileAction* GetFileAction(const std::string& ext);

  // The image index of an icon, through a cache of "index,name" keys kept
  // in step with images (so every image of that list is added here); -1
  // when there is no such icon, and nothing is cached then.
  static int GetIconIndex(const std::string& iconName, int iconIndex, IShellImages* images,
                          std::vector<std::string>* iconCache);

  // How many extensions were looked up on the desktop (not the cache).
  int Lookups() const { return FLookups; }

 private:
  std::unique_ptr<TFileAction> ReadFileAction(const std::string& ext);

  IShellImages* FImages;
  std::vector<std::string>* FIconCache;
  std::map<std::string, std::unique_ptr<TFileAction>> FActions;
  int FLookups = 0;
};

}  // namespace scandroft
