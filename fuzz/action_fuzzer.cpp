// Arbitrary bytes read as a document whose root is an "action" element. The
// reader must end with an EVXXMLReader (or the EConvertError of a
// "collectminimum" that is no integer) or succeed: no crash, no hang, no
// other exception.
//
// An action that reads is then described, labelled, taken apart into
// history entries, and written and read back twice: what the writer makes
// of it must read again, and the second write must be a fixed point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundations/foundations.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/action/description.h"
#include "model/history/history_items.h"
#include "model/model.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

std::unique_ptr<TScandroftAction> Read(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream stream(data, size);
  TVXXMLReader reader(stream);
  reader.TryReadHeader();
  if (!reader.NextElement() || reader.Name != "action") return nullptr;
  return TScandroftAction::CreateFromXML(reader);
}

std::string Write(const TScandroftAction& action) {
  TMemoryStream stream;
  TVXXMLWriter writer(stream, true);
  writer.WriteHeader();
  writer.OpenElement("action");
  action.SaveToXML(writer);
  writer.CloseElement("action");
  writer.Flush();
  return stream.ToString();
}

std::string Rewrite(const std::string& xml) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(xml.data());
  std::unique_ptr<TScandroftAction> action = Read(bytes, xml.size());
  if (!action) std::abort();
  return Write(*action);
}

void Use(const TScandroftAction& action) {
  GetDescription(action);
  GetDefaultLabel(action);
  for (TActionPartKind part : {apMain, apExtra, apSection}) {
    THistorySearchTextItem item = THistorySearchTextItem::CreateFromAction(action, part);
    item.GetCaption(true);
    TScandroftAction copy;
    item.AssignTo(copy, part);
  }
  action.LastEmptyEnabledItem();
  action.LastEmptyEnabledExtraItem();
  action.LastEmptyEnabledSectionItem();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  InitModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<TScandroftAction> action;
  try {
    action = Read(data, size);
  } catch (const EVXXMLReader&) {
    return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  if (!action) return 0;
  Use(*action);
  // What the writer makes of any action it reads again; one pass settles
  // what is not stored (an empty third delimiter reads back as "===").
  const std::string first = Write(*action);
  const std::string second = Rewrite(first);
  if (Rewrite(second) != second) std::abort();
  return 0;
}
