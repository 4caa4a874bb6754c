// modeltool: reads and writes the model's stored elements, for tests,
// fuzzing seeds and checking files by hand.
//
//   modeltool action FILE
//
// Reads FILE, an XML document whose root element is "action" (the XML
// declaration may be missing), prints the action's description (lines ended
// by LF, carriage returns dropped), an empty line, and the action written
// back as a document of its own. Exit status: 0 on success, 2 for bad
// arguments or a file that cannot be read or does not hold a valid action
// (the message on standard error).
#include <cstdio>
#include <memory>
#include <string>

#include "foundations/foundations.h"
#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/action/description.h"
#include "model/model.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

int Usage() {
  std::fputs("usage: modeltool action FILE\n", stderr);
  return 2;
}

void Print(const std::string& Text) { std::fwrite(Text.data(), 1, Text.size(), stdout); }

std::unique_ptr<TScandroftAction> ReadActionDocument(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  TVXXMLReader reader(file);
  reader.TryReadHeader();
  if (!reader.NextElement() || reader.Name != "action")
    throw EVXXMLReader("The root element of \"" + FileName + "\" is \"" + reader.Name +
                       "\", not \"action\"");
  std::unique_ptr<TScandroftAction> action = TScandroftAction::CreateFromXML(reader);
  if (reader.Name != "action") RaiseXMLTagMismatch("action", reader.Name);
  return action;
}

int ActionCommand(const std::string& FileName) {
  const std::unique_ptr<TScandroftAction> action = ReadActionDocument(FileName);
  std::string description;
  for (char c : WideToUtf8(GetDescription(*action)))
    if (c != '\r') description += c;
  Print(description + "\n\n");
  TMemoryStream out;
  TVXXMLWriter writer(out, true);
  writer.WriteHeader();
  writer.OpenElement("action");
  action->SaveToXML(writer);
  writer.CloseElement("action");
  writer.Flush();
  Print(out.ToString());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitModel();
  if (argc != 3 || std::string(argv[1]) != "action") return Usage();
  try {
    return ActionCommand(argv[2]);
  } catch (const Exception& E) {
    std::fprintf(stderr, "modeltool: %s\n", E.Message().c_str());
    return 2;
  }
}
