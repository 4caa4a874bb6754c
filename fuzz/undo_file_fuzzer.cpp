// Arbitrary bytes read as an undo file. The reader must end with an
// EScandroftUndo, an EVXXMLReader or the EConvertError of a number that is
// none, or succeed: no crash, no hang, no other exception. A history that
// reads is written, read and written again: the second write must equal
// the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundations/foundations.h"
#include "foundations/xml_reader/xml_reader.h"
#include "model/model.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

std::string Write(const TScandroftUndo& history) {
  TMemoryStream stream;
  history.SaveToStream(stream);
  return stream.ToString();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  InitModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<TScandroftUndo> history;
  try {
    TCustomMemoryStream stream(data, size);
    history = TScandroftUndo::CreateFromStream("/fuzz/input.mxu", stream);
  } catch (const EScandroftUndo&) {
    return 0;
  } catch (const EVXXMLReader&) {
    return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  for (int i = 0; i < history->Count(); ++i) history->Actions(i).GetCaption();
  const std::string first = Write(*history);
  TCustomMemoryStream again(first.data(), first.size());
  if (Write(*TScandroftUndo::CreateFromStream("again.mxu", again)) != first) std::abort();
  return 0;
}
