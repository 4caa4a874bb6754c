// The interface between the archive code and the module that links libzip
// (libscandroft_zip.so): libzip, and the crypto library it pulls in, are
// loaded with the first archive, not at the start of every run. The module
// hands over libzip's own functions.
#pragma once

#include <zip.h>

namespace scandroft {

inline constexpr const char* kZipModuleFile = "libscandroft_zip.so";
inline constexpr const char* kZipModuleEntry = "ScandroftZipFunctions";

struct TZipFunctions {
  decltype(&zip_close) Close;
  decltype(&zip_delete) Delete;
  decltype(&zip_discard) Discard;
  decltype(&zip_error_clear) ErrorClear;
  decltype(&zip_error_code_zip) ErrorCodeZip;
  decltype(&zip_error_fini) ErrorFini;
  decltype(&zip_error_init) ErrorInit;
  decltype(&zip_error_init_with_code) ErrorInitWithCode;
  decltype(&zip_error_set) ErrorSet;
  decltype(&zip_error_strerror) ErrorStrerror;
  decltype(&zip_error_to_data) ErrorToData;
  decltype(&zip_fclose) Fclose;
  decltype(&zip_file_add) FileAdd;
  decltype(&zip_file_extra_field_delete_by_id) FileExtraFieldDeleteById;
  decltype(&zip_file_extra_field_get_by_id) FileExtraFieldGetById;
  decltype(&zip_file_extra_field_set) FileExtraFieldSet;
  decltype(&zip_file_get_external_attributes) FileGetExternalAttributes;
  decltype(&zip_file_replace) FileReplace;
  decltype(&zip_file_set_external_attributes) FileSetExternalAttributes;
  decltype(&zip_file_set_mtime) FileSetMtime;
  decltype(&zip_file_strerror) FileStrerror;
  decltype(&zip_fopen_index) FopenIndex;
  decltype(&zip_fread) Fread;
  decltype(&zip_get_error) GetError;
  decltype(&zip_get_name) GetName;
  decltype(&zip_get_num_entries) GetNumEntries;
  decltype(&zip_open_from_source) OpenFromSource;
  decltype(&zip_register_cancel_callback_with_state) RegisterCancelCallbackWithState;
  decltype(&zip_set_file_compression) SetFileCompression;
  decltype(&zip_source_buffer) SourceBuffer;
  decltype(&zip_source_error) SourceError;
  decltype(&zip_source_file) SourceFile;
  decltype(&zip_source_free) SourceFree;
  decltype(&zip_source_function_create) SourceFunctionCreate;
  decltype(&zip_source_make_command_bitmap) SourceMakeCommandBitmap;
  decltype(&zip_source_open) SourceOpen;
  decltype(&zip_source_seek_compute_offset) SourceSeekComputeOffset;
  decltype(&zip_stat_index) StatIndex;
  decltype(&zip_stat_init) StatInit;
  decltype(&zip_strerror) Strerror;
};

// libzip's functions from the module, loaded with the first call and kept
// for the process's life; throws EZipError when the module cannot load.
const TZipFunctions& Zip();

}  // namespace scandroft
