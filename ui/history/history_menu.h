// History menus: a most-recent-first list of texts, each with an object the
// menu owns, shown as entries of a pop-up menu with maintain, freshen and
// clear commands. TFileHistoryMenu holds file names (the panes' recent
// files): they compare exactly, so "a.txt" and "A.txt" are two entries.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu_items.h"

namespace scandroft {

class TCustomIniFile;

// What a history entry may carry besides its text.
class THistoryObject {
 public:
  virtual ~THistoryObject() = default;
};

// A row handed to the maintain dialog's open handler.
struct THistoryRow {
  std::string Text;
  const THistoryObject* Object = nullptr;
};

// The caption of entry `index`: shortened to maxLen characters ("..." at the
// cut side), control characters dropped, "&" doubled, and for the first
// sixteen entries an accelerator "&0 " to "&F ". Counts UTF-8 characters.
std::string MakeCaption(const std::string& text, int index, int maxLen, bool trimLeft);

class TCustomHistoryMenu {
 public:
  TCustomHistoryMenu() = default;
  virtual ~TCustomHistoryMenu() = default;
  TCustomHistoryMenu(const TCustomHistoryMenu&) = delete;
  TCustomHistoryMenu& operator=(const TCustomHistoryMenu&) = delete;

  // Leading items of the pop-up menu that belong to its owner.
  int MinMenuCount = 0;
  int MaxMenuCount = 16;
  int MaxSavedCount = 16;
  int MaxCaptionLength = 40;
  bool TrimLeft = false;
  // Lookups of Add and AddObject by text.
  bool CaseSensitive = false;
  std::string SItemHint, SEmpty, SClear, SClearHint, SFreshen, SFreshenHint, SMaintain,
      SMaintainHint;

  std::function<void(int index)> OnHistory;
  std::function<int(int index)> OnGetImageIndex;
  std::function<std::unique_ptr<THistoryObject>(const TCustomIniFile& ini,
                                                const std::string& section, int index)>
      OnLoadObjectFromIni;
  std::function<void(TCustomIniFile& ini, const std::string& section, int index,
                     const THistoryObject& object)>
      OnSaveObjectToIni;
  std::function<void()> OnFreshen;
  // Entry identity by object: true when newObject stands for stored.
  std::function<bool(const THistoryObject* newObject, const THistoryObject* stored)> OnCompare;
  std::function<void()> OnMaintain;
  std::function<void(const std::vector<THistoryRow>& rows)> OnMaintainOpen;
  std::function<std::unique_ptr<THistoryObject>(const THistoryObject& object)>
      OnMaintainCloneObject;

  void Add(const std::string& text);
  void AddObject(const std::string& text, std::unique_ptr<THistoryObject> object);
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::string& Items(int index) const { return FEntries.at(index).Text; }
  THistoryObject* Objects(int index) const { return FEntries.at(index).Object.get(); }
  int IndexOf(const std::string& text) const;
  int ImageIndex(int index) const;

  virtual void Freshen();
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;

  // The items the pop-up menu shows after its first MinMenuCount ones:
  // the entries (or the disabled SEmpty one), then maintain, freshen and
  // clear, each when it has a caption.
  std::vector<TMenuItem> MenuItems();

 private:
  struct Entry {
    std::string Text;
    std::unique_ptr<THistoryObject> Object;
  };
  void MakeRoom();
  std::vector<Entry> FEntries;
};

class THistoryMenu : public TCustomHistoryMenu {};

class TFileHistoryMenu : public TCustomHistoryMenu {
 public:
  TFileHistoryMenu();
  // Removes the entries whose file no longer exists.
  void Freshen() override;
  // Whether a file exists; the file system by default.
  std::function<bool(const std::string& fileName)> FileExists;
};

}  // namespace scandroft
