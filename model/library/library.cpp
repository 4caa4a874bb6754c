/*
 * Reads a list of dated actions from XML and keeps it in memory, each action owned through FItems.
 * Reading runs from the outside in: the library's CreateFromXML loops over the children, ReadItem
 * checks the shape of each one, and the action's own reader takes the inner element. All of them
 * share one forward-moving reader, so each step must leave it on the tag that the next name check
 * expects. A breach of the format raises, and the partly built library is freed with its items.
 */
#include "model/library/library.h"

#include <algorithm>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "platform/exceptions.h"

namespace scandroft {

TScandroftLibraryAction::TScandroftLibraryAction() : DateAdded(Now()) {}

std::unique_ptr<TScandroftLibraryAction> TScandroftLibraryAction::CreateFromXML(TVXXMLReader& reader) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->ReadFromXML(reader);
  return action;
}

std::unique_ptr<TScandroftLibraryAction> TScandroftLibraryAction::Clone(const TScandroftAction& source) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->Assign(source);
  return action;
}

// Stamps the date after the base copy, on every call. A caller that wants to keep an older date
// must put it back afterwards, as ReadItem does after reading.
void TScandroftLibraryAction::Assign(const TScandroftAction& source) {
  TScandroftAction::Assign(source);
  DateAdded = Now();
}

namespace {

constexpr char kItemType[] = "libraryfile/item";

// One "item": its date and exactly one "action".
std::unique_ptr<TScandroftLibraryAction> ReadItem(TVXXMLReader& r) {
  if (r.Name != "item") RaiseXMLInvalidChild(r.Name, "libraryfile");
  if (!r.NextAttribute()) RaiseXMLMissingAttribute("added", kItemType);
  if (r.Name != "added") RaiseXMLInvalidAttribute(r.Name, kItemType);
  // Kept in a local because the action does not exist yet, and the next NextAttribute call moves
  // the reader on. That call also enforces that "added" is the sole attribute.
  const TDateTime added = r.ValueAsDateTime();
  if (r.NextAttribute()) RaiseXMLInvalidAttribute(r.Name, kItemType);
  if (!r.HasContent || !r.NextElement()) RaiseXMLMissingChild("action", kItemType);
  if (r.Name != "action") RaiseXMLInvalidChild(r.Name, kItemType);
  std::unique_ptr<TScandroftLibraryAction> action = TScandroftLibraryAction::CreateFromXML(r);
  // Must follow the read: the constructor has already stamped the action with the present time.
  action->DateAdded = added;
  if (r.Name != "action") RaiseXMLTagMismatch("action", r.Name);
  // A second child is refused here. When there is none, the reader stands on the end tag of the
  // item, which the next check confirms.
  if (r.NextElement()) RaiseXMLInvalidChild(r.Name, kItemType);
  if (r.Name != "item") RaiseXMLTagMismatch("item", r.Name);
  return action;
}

}  // namespace

std::unique_ptr<TScandroftLibrary> TScandroftLibrary::CreateFromXML(TVXXMLReader& reader) {
  if (reader.InStartTag) RaiseXMLNoAttributes("libraryfile");
  auto library = std::make_unique<TScandroftLibrary>();
  if (!reader.HasContent) return library;
  while (reader.NextElement()) library->FItems.push_back(ReadItem(reader));
  if (reader.Name != "libraryfile") RaiseXMLTagMismatch("libraryfile", reader.Name);
  return library;
}

int TScandroftLibrary::Add(std::unique_ptr<TScandroftLibraryAction> action) {
  FItems.push_back(std::move(action));
  Modified = true;
  return Count() - 1;
}

// Looks the action up by address, so an equal copy is not found. Afterwards the pointer passed in
// dangles and the indexes of later items drop by one.
void TScandroftLibrary::Delete(const TScandroftLibraryAction* action) {
  auto it = std::find_if(FItems.begin(), FItems.end(),
                         [action](const auto& item) { return item.get() == action; });
  if (it == FItems.end()) throw EListError("List index out of bounds (-1)");
  FItems.erase(it);
  Modified = true;
}

void TScandroftLibrary::Clear() { FItems.clear(); }

// The reference stays good while Add grows the list, because the vector moves pointers, not
// actions. Changes made through it do not set Modified.
TScandroftLibraryAction& TScandroftLibrary::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError("List index out of bounds (%d)", {index});
  return *FItems[static_cast<std::size_t>(index)];
}

}  // namespace scandroft
