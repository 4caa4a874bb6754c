// modeltool action FILE: the action's description, an empty line, and the
// action written back.
#include <memory>
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/action/description.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

// Expects the reader to stand on the "action" tag before loading and again afterwards; any other
// name afterwards means the content ended at the wrong tag. Both cases throw, which main turns
// into status 2.
std::unique_ptr<TScandroftAction> ReadActionDocument(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  TVXXMLReader reader(file);
  reader.TryReadHeader();
  if (!reader.NextElement() || reader.Name != "action")
    throw EVXXMLReader("The root element of \"" + fileName + "\" is \"" + reader.Name +
                       "\", not \"action\"");
  std::unique_ptr<TScandroftAction> action = TScandroftAction::CreateFromXML(reader);
  if (reader.Name != "action") RaiseXMLTagMismatch("action", reader.Name);
  return action;
}

}  // namespace

// The description is printed before the action is written, so it still appears if writing throws.
int ActionCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  const std::unique_ptr<TScandroftAction> action = ReadActionDocument(args[0]);
  std::string description;
  for (char c : WideToUtf8(GetDescription(*action)))
    if (c != '\r') description += c;
  Print(description + "\n\n");
  TMemoryStream out;
  TVXXMLWriter writer(out, true);
  writer.WriteHeader();
  // The caller writes the enclosing element, just as ReadActionDocument checks it on the way in;
  // SaveToXML is called between the two tags.
  writer.OpenElement("action");
  action->SaveToXML(writer);
  writer.CloseElement("action");
  // Flushed before out is read, so that nothing is left in the writer.
  writer.Flush();
  Print(out.ToString());
  return 0;
}

}  // namespace scandroft::modeltool
