#include "model/library/library.h"

#include <algorithm>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "platform/exceptions.h"

namespace scandroft {

TScandroftLibraryAction::TScandroftLibraryAction() : DateAdded(Now()) {}

std::unique_ptr<TScandroftLibraryAction> TScandroftLibraryAction::CreateFromXML(TVXXMLReader& Reader) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->ReadFromXML(Reader);
  return action;
}

std::unique_ptr<TScandroftLibraryAction> TScandroftLibraryAction::Clone(const TScandroftAction& Source) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->Assign(Source);
  return action;
}

void TScandroftLibraryAction::Assign(const TScandroftAction& Source) {
  TScandroftAction::Assign(Source);
  DateAdded = Now();
}

namespace {

constexpr char kItemType[] = "libraryfile/item";

// One "item": its date and exactly one "action".
std::unique_ptr<TScandroftLibraryAction> ReadItem(TVXXMLReader& R) {
  if (R.Name != "item") RaiseXMLInvalidChild(R.Name, "libraryfile");
  if (!R.NextAttribute()) RaiseXMLMissingAttribute("added", kItemType);
  if (R.Name != "added") RaiseXMLInvalidAttribute(R.Name, kItemType);
  const TDateTime added = R.ValueAsDateTime();
  if (R.NextAttribute()) RaiseXMLInvalidAttribute(R.Name, kItemType);
  if (!R.HasContent || !R.NextElement()) RaiseXMLMissingChild("action", kItemType);
  if (R.Name != "action") RaiseXMLInvalidChild(R.Name, kItemType);
  std::unique_ptr<TScandroftLibraryAction> action = TScandroftLibraryAction::CreateFromXML(R);
  action->DateAdded = added;
  if (R.Name != "action") RaiseXMLTagMismatch("action", R.Name);
  if (R.NextElement()) RaiseXMLInvalidChild(R.Name, kItemType);
  if (R.Name != "item") RaiseXMLTagMismatch("item", R.Name);
  return action;
}

}  // namespace

std::unique_ptr<TScandroftLibrary> TScandroftLibrary::CreateFromXML(TVXXMLReader& Reader) {
  if (Reader.InStartTag) RaiseXMLNoAttributes("libraryfile");
  auto library = std::make_unique<TScandroftLibrary>();
  if (!Reader.HasContent) return library;
  while (Reader.NextElement()) library->FItems.push_back(ReadItem(Reader));
  if (Reader.Name != "libraryfile") RaiseXMLTagMismatch("libraryfile", Reader.Name);
  return library;
}

int TScandroftLibrary::Add(std::unique_ptr<TScandroftLibraryAction> Action) {
  FItems.push_back(std::move(Action));
  Modified = true;
  return Count() - 1;
}

void TScandroftLibrary::Delete(const TScandroftLibraryAction* Action) {
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [Action](const auto& Item) { return Item.get() == Action; });
  if (it == FItems.end()) throw EListError("List index out of bounds (-1)");
  FItems.erase(it);
  Modified = true;
}

void TScandroftLibrary::Clear() { FItems.clear(); }

TScandroftLibraryAction& TScandroftLibrary::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("List index out of bounds (%d)", {Index});
  return *FItems[static_cast<std::size_t>(Index)];
}

}  // namespace scandroft
