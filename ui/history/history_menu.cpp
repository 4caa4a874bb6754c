/*
 * Keeps a most-recent-first list of texts, each with an optional object, and builds menu items
 * from it. Adding looks for an existing entry first and moves it to the front; only a new one
 * makes room and is inserted. Click handlers hold an entry's index rather than its text, so the
 * menu has to be built again after the list changes. The file variant differs in its defaults and
 * in dropping entries whose file no longer exists.
 */
#include "ui/history/history_menu.h"

#include <sys/stat.h>

#include <algorithm>

#include "model/types/file_names.h"
#include "platform/settings.h"
#include "ui/history/history_list.h"

namespace scandroft {

namespace {

// The UTF-8 characters of text, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

}  // namespace

// Trimming "/home/a/b.txt" to 5 from the left keeps "b.txt", and index 0 makes it "&0 ...b.txt".
// The dots and the prefix are not counted in maxLen, and a negative maxLen turns trimming off.
std::string MakeCaption(const std::string& text, int index, int maxLen, bool trimLeft) {
  std::vector<std::string> chars = Characters(text);
  const int length = static_cast<int>(chars.size());
  if (maxLen >= 0 && length > maxLen) {
    if (trimLeft)
      chars.erase(chars.begin(), chars.begin() + (length - maxLen));
    else
      chars.resize(maxLen);
  }
  std::string caption;
  if (maxLen >= 0 && length > maxLen && trimLeft) caption = "...";
  for (const std::string& c : chars) {
    if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 31) continue;
    // A single "&" marks a menu's access key, so one in the text is doubled. This comes after
    // trimming, so the doubling does not use up length.
    caption += c == "&" ? "&&" : c;
  }
  if (maxLen >= 0 && length > maxLen && !trimLeft) caption += "...";
  // The first 16 entries get a hexadecimal digit as access key, so index 10 shows "&A ".
  if (index >= 0 && index < 16) caption = std::string("&") + "0123456789ABCDEF"[index] + " " + caption;
  return caption;
}

int TCustomHistoryMenu::IndexOf(const std::string& text) const {
  for (std::size_t i = 0; i < FEntries.size(); ++i) {
    if (CaseSensitive ? FEntries[i].Text == text : SameFileNameIgnoringCase(FEntries[i].Text, text))
      return static_cast<int>(i);
  }
  return -1;
}

void TCustomHistoryMenu::MakeRoom() {
  // Leaves one place free for the insert that follows: with a limit of 5 and 5 entries, those from
  // index 4 on go and 4 remain. A limit of 0 or less keeps everything.
  while (MaxSavedCount > 0 && Count() >= MaxSavedCount)
    FEntries.erase(FEntries.begin() + (MaxSavedCount - 1), FEntries.end());
}

void TCustomHistoryMenu::Add(const std::string& text) {
  const int found = IndexOf(text);
  if (found == 0) return;
  if (found > 0) {
    // Moves one entry to the front and keeps the order of the rest: [a, b, c] with found = 2
    // becomes [c, a, b]. Its object moves with it.
    std::rotate(FEntries.begin(), FEntries.begin() + found, FEntries.begin() + found + 1);
    return;
  }
  MakeRoom();
  FEntries.insert(FEntries.begin(), Entry{text, nullptr});
}

void TCustomHistoryMenu::AddObject(const std::string& text, std::unique_ptr<THistoryObject> object) {
  int found = -1;
  // When set, OnCompare alone decides what is equal and the text is not looked at. It must cope
  // with null, since entries made by Add have no object.
  if (OnCompare) {
    for (std::size_t i = 0; i < FEntries.size() && found < 0; ++i)
      if (OnCompare(object.get(), FEntries[i].Object.get())) found = static_cast<int>(i);
  } else {
    found = IndexOf(text);
  }
  if (found >= 0) {
    std::rotate(FEntries.begin(), FEntries.begin() + found, FEntries.begin() + found + 1);
    // The entry found takes the new object but keeps its earlier text.
    if (FEntries[0].Object != object) FEntries[0].Object = std::move(object);
    return;
  }
  MakeRoom();
  FEntries.insert(FEntries.begin(), Entry{text, std::move(object)});
}

void TCustomHistoryMenu::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FEntries.erase(FEntries.begin() + index);
}

void TCustomHistoryMenu::Clear() { FEntries.clear(); }

int TCustomHistoryMenu::ImageIndex(int index) const {
  return OnGetImageIndex ? OnGetImageIndex(index) : -1;
}

void TCustomHistoryMenu::Freshen() {
  if (OnFreshen) OnFreshen();
}

void TCustomHistoryMenu::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  Clear();
  const int count = StoredHistoryCount(ini, section, MaxSavedCount);
  for (int i = 0; i < count; ++i) {
    std::string text = ini.ReadString(section, "Item" + std::to_string(i), "");
    if (text.empty()) continue;
    std::unique_ptr<THistoryObject> object;
    // i is the key number in the store, which runs ahead of the list position once a blank has
    // been skipped.
    if (OnLoadObjectFromIni) object = OnLoadObjectFromIni(ini, section, i);
    FEntries.push_back(Entry{std::move(text), std::move(object)});
  }
}

void TCustomHistoryMenu::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  std::vector<std::string> texts;
  for (const Entry& e : FEntries) texts.push_back(e.Text);
  // Has to come before the objects are saved, because it erases the whole section.
  WriteHistorySection(ini, section, texts);
  if (!OnSaveObjectToIni) return;
  for (std::size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Object) OnSaveObjectToIni(ini, section, static_cast<int>(i), *FEntries[i].Object);
}

std::vector<TMenuItem> TCustomHistoryMenu::MenuItems() {
  std::vector<TMenuItem> items;
  if (FEntries.empty()) {
    if (!SEmpty.empty()) items.push_back(TMenuItem{SEmpty, "", -1, 0, false});
    return items;
  }
  const int shown = std::min(Count(), MaxMenuCount);
  for (int i = 0; i < shown; ++i) {
    TMenuItem item;
    item.Caption = MakeCaption(FEntries[i].Text, i, MaxCaptionLength, TrimLeft);
    item.Hint = SItemHint;
    item.Tag = i;
    item.ImageIndex = ImageIndex(i);
    item.OnClick = [this, i] {
      if (OnHistory) OnHistory(i);
    };
    items.push_back(std::move(item));
  }
  auto command = [&](const std::string& caption, const std::string& hint,
                     std::function<void()> run) {
    if (caption.empty()) return;
    TMenuItem item;
    item.Caption = caption;
    item.Hint = hint;
    // True only for the first command added, while items still holds just the entries: with 8
    // shown, the command at size 8 starts the group and the one at 9 does not.
    item.BeginGroup = static_cast<int>(items.size()) == shown;
    item.OnClick = std::move(run);
    items.push_back(std::move(item));
  };
  command(SMaintain, SMaintainHint, [this] {
    if (OnMaintain) OnMaintain();
  });
  command(SFreshen, SFreshenHint, [this] { Freshen(); });
  command(SClear, SClearHint, [this] { Clear(); });
  return items;
}

TFileHistoryMenu::TFileHistoryMenu() {
  // Cutting on the left keeps the file name at the end of a long path visible.
  TrimLeft = true;
  CaseSensitive = true;
  FileExists = [](const std::string& fileName) {
    struct stat st;
    return ::stat(fileName.c_str(), &st) == 0;
  };
}

void TFileHistoryMenu::Freshen() {
  // Runs backwards so that Delete does not shift the entries still to be checked.
  for (int i = Count() - 1; i >= 0; --i)
    if (!FileExists(Items(i))) Delete(i);
}

}  // namespace scandroft
