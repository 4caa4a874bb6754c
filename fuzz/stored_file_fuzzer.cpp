// Arbitrary bytes through the stored-file readers: files of versions 1 and
// 2 (the header, a file list, an action and its conversion), the envelope,
// and a document whose root is a "results" element. Readers must end with
// their own errors (EVXXMLReader, EConvertError, the stream's read error or
// the old format's messages) or succeed: no crash, no hang, no huge
// allocation.
//
// Results that read are written, read and written again: the second write
// must give the bytes of the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundations/foundations.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/stored/old_files.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

void OldFile(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream stream(data, size);
  if (!IsOldBinaryFile(stream)) return;
  try {
    TStoreFileList list;
    list.Load(stream);
  } catch (const Exception&) {
  }
  stream.SetPosition(10);
  try {
    TStoreAction store;
    store.Load(stream);
    std::unique_ptr<TScandroftAction> action = ToAction(store);
    TMemoryStream out;
    TVXXMLWriter writer(out, true);
    writer.OpenElement("action");
    action->SaveToXML(writer);
    writer.CloseElement("action");
    writer.Flush();
  } catch (const Exception&) {
  }
}

std::unique_ptr<TScandroftResults> ReadResults(const std::string& xml,
                                               TScandroftFileSelection& selection) {
  TCustomMemoryStream stream(xml.data(), xml.size());
  TVXXMLReader reader(stream);
  reader.TryReadHeader();
  if (!reader.NextElement() || reader.Name != "results") return nullptr;
  TResultsOptions options;
  return TScandroftResults::CreateFromXML(reader, options, selection);
}

std::string WriteResults(TScandroftResults& results) {
  TMemoryStream stream;
  TVXXMLWriter writer(stream, true);
  writer.WriteHeader();
  results.SaveToXML(writer, TResultsOptions());
  writer.Flush();
  return stream.ToString();
}

void ResultsElement(const std::uint8_t* data, std::size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  TScandroftFileSelection selection;
  std::unique_ptr<TScandroftResults> results;
  try {
    results = ReadResults(xml, selection);
  } catch (const EVXXMLReader&) {
    return;
  } catch (const EConvertError&) {
    return;
  }
  if (!results) return;
  results->SortFilesByCount();
  results->SortFilesByDate();
  const std::string first = WriteResults(*results);
  TScandroftFileSelection again;
  std::unique_ptr<TScandroftResults> reread = ReadResults(first, again);
  if (!reread || WriteResults(*reread) != first) std::abort();
  // Tree and results part in the other order too.
  results.reset();
}

void Envelope(const std::uint8_t* data, std::size_t size) {
  TCustomMemoryStream stream(data, size);
  try {
    TVXXMLReader reader(stream);
    ReadStoredFileEnvelope(reader, "fuzz.mxr");
  } catch (const EVXXMLReader&) {
  } catch (const EScandroftFileException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFoundations();
  InitModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OldFile(data, size);
  Envelope(data, size);
  ResultsElement(data, size);
  return 0;
}
