/*
 * Keeps one table of conversion hooks, created on first use, and calls through it; an empty hook
 * raises EInvalidOperation instead of calling a null pointer.
 */
#include "foundations/editdata/data_services.h"

#include "foundations/editdata/editor_data.h"
#include "platform/exceptions.h"

namespace scandroft {

TVXDataServices& DataServices() {
  static TVXDataServices services;
  return services;
}

AnsiString EncodeTextInFormat(WideStringView text, TVXDataFormat format) {
  // Looked up on each call, so nothing is cached here.
  auto encode = DataServices().EncodeText;
  if (!encode) throw EInvalidOperation("No text encoder is installed");
  return encode(text, format);
}

std::unique_ptr<TVXEditorData> CreateDataFromBytes(const AnsiString& bytes, TVXDataFormat format) {
  auto create = DataServices().CreateFromBytes;
  if (!create) throw EInvalidOperation("No editable data variant is installed");
  return create(bytes, format);
}

}  // namespace scandroft
