#include "app/panes/load_errors.h"

#include "app/panes/html_text.h"
#include "foundations/xml_reader/xml_reader.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"

namespace scandroft {

std::string StoredFileLoadError(const std::exception& e, const std::string& fileName,
                                TLoadErrorOrder order) {
  const std::string message = EscapeHtml(e.what());
  if (dynamic_cast<const EScandroftFileException*>(&e)) return message;
  const std::string name = EscapeHtml(fileName.substr(fileName.rfind('/') + 1));
  std::string explanation;
  if (dynamic_cast<const EVXXMLReader*>(&e))
    explanation = "An error occurred while reading the XML structure of the file " + name +
                  ".  If this file was saved by Scandroft, it may have been truncated or "
                  "damaged.  If you created this file outside of Scandroft, make sure to validate "
                  "it against Scandroft's XML schema, as explained in the <A HREF=\"Help.xml\">help "
                  "file</A>.";
  else if (dynamic_cast<const EStreamError*>(&e))
    explanation = "Unable to read the file " + name + " from disk.";
  else
    explanation = "An unexpected error occured while reading " + name + ".";
  return order == leExplanationFirst ? explanation + "<BR><BR>" + message
                                     : message + "<BR><BR>" + explanation;
}

}  // namespace scandroft
