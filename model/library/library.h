// The action library: a user-kept list of whole actions, each stamped with
// the date it was added, stored as a "libraryfile" element.
#pragma once

#include <memory>
#include <vector>

#include "model/action/action.h"
#include "platform/datetime.h"

namespace scandroft {

class TScandroftLibraryAction : public TScandroftAction {
 public:
  // Cleared, dated now; meant to be filled by Assign or the reader.
  TScandroftLibraryAction();

  // Reads an "action" element as TScandroftAction::CreateFromXML does.
  static std::unique_ptr<TScandroftLibraryAction> CreateFromXML(TVXXMLReader& reader);
  // A new library action holding a copy of Source, dated now.
  static std::unique_ptr<TScandroftLibraryAction> Clone(const TScandroftAction& source);
  using TScandroftAction::Clone;

  // Copies every action field of Source; DateAdded becomes now.
  void Assign(const TScandroftAction& source) override;

  TDateTime DateAdded;
};

class TScandroftLibrary {
 public:
  TScandroftLibrary() = default;
  TScandroftLibrary(const TScandroftLibrary&) = delete;
  TScandroftLibrary& operator=(const TScandroftLibrary&) = delete;

  // Reads a "libraryfile" element whose name the caller has read, up to and
  // including its end tag. Items read are not Modified. Errors are
  // EVXXMLReader (or EConvertError from an action).
  static std::unique_ptr<TScandroftLibrary> CreateFromXML(TVXXMLReader& reader);

  // Appends Action (the library owns it from then on); returns its index.
  int Add(std::unique_ptr<TScandroftLibraryAction> action);
  // Removes and frees Action; an action not in the library raises
  // EListError.
  void Delete(const TScandroftLibraryAction* action);
  // Removes and frees every action; Modified stays as it was.
  void Clear();

  int Count() const { return static_cast<int>(FItems.size()); }
  TScandroftLibraryAction& Items(int index) const;

  // Set by Add and Delete; whoever saves the library clears it.
  bool Modified = false;

 private:
  std::vector<std::unique_ptr<TScandroftLibraryAction>> FItems;
};

}  // namespace scandroft
