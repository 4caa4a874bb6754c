// The action pane's check before a run and the hand-over to the core, with
// the histories a passed action feeds: search texts of the three parts,
// their delimiters and the two locations.
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include "app/panes/action_check.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/form/form_scandroft.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/history/history_items.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "ui/qt/history_qt.h"

namespace scandroft {

namespace {

// A search-text history entry: the part's search definition.
class TSearchTextHistoryObject : public THistoryObject {
 public:
  explicit TSearchTextHistoryObject(THistorySearchTextItem item) : Item(std::move(item)) {}
  THistorySearchTextItem Item;
};

}  // namespace

// Runs the free CheckAction on the current action and reports its fault, if there is one. The
// scandroft:: qualifier is needed because the plain name would find this method again. The folder
// test goes in as a function, so the check asks about the disk through it.
bool TFrameAction::CheckAction() {
  const auto fault = scandroft::CheckAction(
      *FAction, FTargetLocations.Kind, FBackupLocations.Kind,
      [](const std::string& folder) { return DirectoryExists(folder); });
  if (!fault) return true;
  // A negative SelectPart means the fault belongs to no search list, and then just the message
  // shows.
  if (fault->SelectPart >= 0) {
    const TPart part = static_cast<TPart>(fault->SelectPart);
    TFrameSearchList& list = *PartList(part);
    // The row is compared with the list's count first, so a fault on an item the list does not
    // show selects nothing. ListClick follows the row change by hand, for the same part.
    if (fault->SelectItem < list.List->count()) {
      list.List->setCurrentRow(fault->SelectItem);
      ListClick(part);
    }
  }
  Form().FrameAssistant->ShowError(fault->Title, fault->Message);
  return false;
}

// The core receives the action after a passed check; on false it has not been touched and the user
// has seen the error.
bool TFrameAction::CommitAction(TScandroftCore& core) {
  if (!CheckAction()) return false;
  core.SetAction(*FAction);
  return true;
}

// Each part is stored under the conditions that make it count. A replace action with ExtraEnabled
// off and a scSplit section, for example, stores the main text with its replacement and the
// section text without one, and delimiters just for those of the two whose search type is
// delimited.
void TFrameAction::AddRunToHistories() {
  const TScandroftAction& a = *FAction;
  AddSearchTextHistory(ptMain, a.ActionType == atReplace || a.ActionType == atCollect);
  if (IsDelimitedSearchType(a.SearchType))
    for (THistoryComboBox* box : {ComboPrefixDelimiter, ComboReplaceDelimiter, ComboSearchDelimiter})
      box->AddToHistory();
  // ExtraEnabled may still be set under another action type, so the type is tested as well.
  if ((a.ActionType == atReplace || a.ActionType == atCollect) && a.ExtraEnabled) {
    AddSearchTextHistory(ptExtra, true);
    if (IsDelimitedSearchType(a.ExtraSearchType))
      for (THistoryComboBox* box :
           {ComboExtraPrefixDelimiter, ComboExtraSearchDelimiter, ComboExtraReplaceDelimiter})
        box->AddToHistory();
  }
  if (a.SectionType == scSplit || a.SectionType == scSection || a.SectionType == scSectionCollect) {
    AddSearchTextHistory(ptSection, a.SectionType == scSectionCollect);
    if (IsDelimitedSearchType(a.SectionSearchType))
      for (THistoryComboBox* box :
           {ComboSectionPrefixDelimiter, ComboSectionDelimiter, ComboSectionCollectDelimiter})
        box->AddToHistory();
  }
  {
    // The boxes' own change handlers would store the text again.
    const TFillingGuard filling(*this);
    // A hidden or disabled location box is passed over, so text left in it does not enter its
    // list.
    for (THistoryComboBox* box : {ComboTargetLocation, ComboBackupLocation})
      if (box->isVisible() && box->isEnabled()) box->AddToHistory();
  }
}

void TFrameAction::AddSearchTextHistory(TPart part, bool withReplacement) {
  THistorySearchTextItem item =
      THistorySearchTextItem::CreateFromAction(*FAction, static_cast<TActionPartKind>(part));
  // The caption has to be taken before the item is moved into the history object below. An empty
  // caption means there is nothing worth listing.
  const std::string caption = item.GetCaption(withReplacement);
  if (caption.empty()) return;
  SearchTextHistory(part).AddObject(caption,
                                    std::make_unique<TSearchTextHistoryObject>(std::move(item)));
}

THistoryMenu& TFrameAction::SearchTextHistory(TPart part) const {
  return *FSearchTextHistories[part];
}

// Must run before SearchTextHistory is called, which dereferences the pointers filled here. The
// names, buttons and histories are all indexed by TPart, so their order has to match it.
void TFrameAction::BuildSearchTextHistories() {
  static const char* const kMenus[] = {"PopupHistoryActionSearchText",
                                       "PopupHistoryActionExtraText",
                                       "PopupHistoryActionSectionText"};
  QToolButton* buttons[] = {BtnHistorySearchText, BtnHistoryExtraText, BtnHistorySectionText};
  for (TPart part : {ptMain, ptExtra, ptSection}) {
    auto history = std::make_unique<THistoryMenu>();
    history->SEmpty = "(no search texts used yet)";
    history->SClear = "&Clear List";
    history->SClearHint = "Clear List|Take every search text off the list.";
    history->SItemHint = "Search Text|Use this search text again.";
    history->MaxCaptionLength = 60;
    history->CaseSensitive = true;
    // The part is captured by value because the callback outlives the loop. An entry without an
    // object, such as a damaged one, leaves the action alone.
    history->OnHistory = [this, part](int index) {
      auto* object = dynamic_cast<TSearchTextHistoryObject*>(SearchTextHistory(part).Objects(index));
      if (!object) return;
      object->Item.AssignTo(*FAction, static_cast<TActionPartKind>(part));
      ActionToControls();
    };
    // Index 3 of a section named HistorySearchText is read from HistorySearchText3; saving builds
    // the name in the same way.
    history->OnLoadObjectFromIni = [](const TCustomIniFile& ini, const std::string& section,
                                      int index) -> std::unique_ptr<THistoryObject> {
      try {
        return std::make_unique<TSearchTextHistoryObject>(
            THistorySearchTextItem::LoadFromIni(ini, section + std::to_string(index)));
      } catch (const Exception&) {
        return nullptr;  // a damaged entry keeps its caption and does nothing
      }
    };
    history->OnSaveObjectToIni = [](TCustomIniFile& ini, const std::string& section, int index,
                                    const THistoryObject& object) {
      if (auto* item = dynamic_cast<const TSearchTextHistoryObject*>(&object))
        item->Item.SaveToIni(ini, section + std::to_string(index));
    };
    auto* menu = new QMenu(this);
    menu->setObjectName(kMenus[part]);
    AttachHistoryMenu(*menu, *history);
    FSearchTextMenus[part] = menu;
    QToolButton* button = buttons[part];
    QObject::connect(button, &QToolButton::clicked, this, [menu, button] {
      menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
    // Moving the pointer does not move the history itself, so what AttachHistoryMenu was given
    // stays valid.
    FSearchTextHistories[part] = std::move(history);
  }
}

}  // namespace scandroft
