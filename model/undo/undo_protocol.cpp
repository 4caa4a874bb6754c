/*
 * Settles how the manager program is located and started, and turns a failed history read into
 * text for the user. The client builds the arguments from its window handle and the manager turns
 * them back into that handle, so the two functions must change together. The error text depends
 * only on the kind of exception and the file's name without its folder.
 */
#include "model/undo/undo_protocol.h"

#include "foundations/xml_reader/xml_reader.h"
#include "model/undo/undo_history.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/process.h"

namespace scandroft {

std::string FindUndoManagerProgram(const std::vector<std::string>& moreFolders) {
  std::vector<std::string> folders{ProgramFolder()};
  folders.insert(folders.end(), moreFolders.begin(), moreFolders.end());
  for (const std::string& folder : folders) {
    const std::string candidate = IncludeTrailingPathDelimiter(folder) + kUndoManagerProgram;
    if (FileExists(candidate)) return candidate;
  }
  return FindProgramOnPath(kUndoManagerProgram);
}

std::vector<std::string> UndoManagerArguments(TWindowHandle client) {
  return {"Scandroft", std::to_string(client)};
}

std::optional<TWindowHandle> ParseUndoManagerArguments(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "Scandroft") return std::nullopt;
  try {
    // Writing the number back and comparing catches other spellings of it: "007" reads as 7, which
    // is written "7", so it is refused.
    const std::int32_t handle = StrToInt(args[1]);
    // Only the digits of a positive handle, as we write them.
    if (handle <= 0 || std::to_string(handle) != args[1]) return std::nullopt;
    return handle;
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

std::string UndoReadErrorText(const std::exception_ptr& error, const std::string& fileName) {
  const std::string name = ExtractFileName(fileName);
  try {
    // The error must hold an exception, since rethrowing a null pointer is undefined. Handlers are
    // tried from the top, so the named kinds have to stay above std::exception, and the last one
    // takes whatever has no message to add.
    std::rethrow_exception(error);
  } catch (const EScandroftUndo& e) {
    return e.Message();
  } catch (const EVXXMLReader& e) {
    return Format(
               "An error occurred while reading the XML structure of the file %0:s.  If this file "
               "was saved by Scandroft, it may have been truncated or damaged.  If you created "
               "this file outside of Scandroft, make sure to validate it against Scandroft's XML "
               "schema, as explained in the help file.",
               {name}) +
           "\r\n\r\n" + e.Message();
  } catch (const EStreamError& e) {
    return Format("Unable to read the file %0:s from disk.", {name}) + "\r\n\r\n" + e.Message();
  } catch (const std::exception& e) {
    return Format("An unexpected error occured while reading %0:s.", {name}) + "\r\n\r\n" +
           e.what();
  } catch (...) {
    return Format("An unexpected error occured while reading %0:s.", {name});
  }
}

}  // namespace scandroft
