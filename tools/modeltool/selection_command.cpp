// modeltool selection FILE [--level N]: reads the selection element that is
// FILE's root ("fileselection", or "fileselectionfile" as selection files
// wrap it) and writes it back under the same name, at level 0 (what stored
// files hold) unless asked.
#include <memory>
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/selection/file_selection.h"
#include "platform/streams.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

int SelectionCommand(const std::vector<std::string>& args) {
  std::string fileName;
  int level = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--level" && i + 1 < args.size() && args[i + 1].size() == 1 &&
        args[i + 1][0] >= '0' && args[i + 1][0] <= '3')
      level = args[++i][0] - '0';
    else if (fileName.empty() && args[i].rfind("--", 0) != 0)
      fileName = args[i];
    else
      return Usage();
  }
  if (fileName.empty()) return Usage();
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  TVXXMLReader reader(file);
  reader.TryReadHeader();
  const bool found = reader.NextElement();
  const std::string root = reader.Name;
  if (!found || (root != "fileselection" && root != "fileselectionfile"))
    throw EVXXMLReader("The root element of \"" + fileName + "\" is \"" + root +
                       "\", not \"fileselection\"");
  const std::unique_ptr<TScandroftFileSelection> selection =
      TScandroftFileSelection::CreateFromXML(reader);
  if (!reader.Name.empty() && reader.Name != root) RaiseXMLTagMismatch(root, reader.Name);
  TMemoryStream out;
  TVXXMLWriter writer(out, true);
  writer.WriteHeader();
  writer.OpenElement(root);
  selection->SaveToXML(writer, level);
  writer.CloseElement(root);
  writer.Flush();
  Print(out.ToString());
  return 0;
}

}  // namespace scandroft::modeltool
