// The interface between TListedVCLZip and the module that links libzip
// (libscandroft_zip.so): libzip, and the crypto library it pulls in, are
// loaded with the first archive, not at the start of every run. The module
// hands over libzip's own functions.
#pragma once

#include <zip.h>

namespace scandroft {

inline constexpr const char* kZipModuleFile = "libscandroft_zip.so";
inline constexpr const char* kZipModuleEntry = "ScandroftZipFunctions";

struct TZipFunctions {
  decltype(&zip_open) Open;
  decltype(&zip_close) Close;
  decltype(&zip_discard) Discard;
  decltype(&zip_get_num_entries) GetNumEntries;
  decltype(&zip_get_name) GetName;
  decltype(&zip_stat_index) StatIndex;
  decltype(&zip_fopen_index) FopenIndex;
  decltype(&zip_fread) Fread;
  decltype(&zip_fclose) Fclose;
  decltype(&zip_source_buffer) SourceBuffer;
  decltype(&zip_source_file) SourceFile;
  decltype(&zip_source_free) SourceFree;
  decltype(&zip_file_add) FileAdd;
  decltype(&zip_file_replace) FileReplace;
  decltype(&zip_set_file_compression) SetFileCompression;
  decltype(&zip_file_set_mtime) FileSetMtime;
  decltype(&zip_delete) Delete;
  decltype(&zip_strerror) Strerror;
  decltype(&zip_file_strerror) FileStrerror;
  decltype(&zip_get_error) GetError;
  decltype(&zip_error_code_zip) ErrorCodeZip;
  decltype(&zip_error_clear) ErrorClear;
  decltype(&zip_error_init_with_code) ErrorInitWithCode;
  decltype(&zip_error_strerror) ErrorStrerror;
  decltype(&zip_error_fini) ErrorFini;
};

}  // namespace scandroft
