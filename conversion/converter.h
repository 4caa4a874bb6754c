// The document converter: turns PDF files, word-processor documents and
// spreadsheets into text that can be searched and shown, and keeps every
// conversion in a temporary file so that the same document is read once.
//
// One converter serves the whole program; the action engine's worker and
// the editor on the main thread share it. Every public operation runs under
// one lock, so the readers and poppler only ever run one at a time.
//
// Temporary files: "mxr….tmp" in the temporary folder, created exclusively
// with mode 0600 (they hold the text of the user's documents). A failed
// conversion leaves none behind; DeleteTempFiles and the destructor remove
// the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/column_headers.h"
#include "conversion/converter_kind.h"
#include "platform/threads.h"

namespace scandroft {

class TVXEditorData;
class TVXEditorDataBinary;
class TVXEditorFile;
class TConvertHistory;
struct TConvertHistoryItem;
struct TSourceStamp;

// What a reader passed over in a document it could read (a damaged cell),
// one sentence each.
using TConvertNotices = std::vector<std::string>;

// Reads one kind of document into Output (empty data in UTF-16 LE) and, for
// spreadsheets, fills ColumnHeaders; notices receives what was passed
// over. False when the file is not of the kind's format at all: the caller
// then reads it as an ordinary file. Raises EConvertPassword for a
// password-protected document and any other exception for one that cannot
// be read.
using TDocumentReader =
    std::function<bool(const std::string& fileName, TVXEditorData& output,
                       TConvertColumnHeaders& columnHeaders, TConvertNotices& notices)>;

struct TConvertOptions {
  // Keep the text for later requests. Off for a temporary copy that is
  // deleted right after (an archive member): its text would only fill the
  // temporary folder and could answer for a later file of the same name.
  bool Keep = true;
  // Receives the conversion's notices (also when the text comes from the
  // cache); null: not wanted.
  TConvertNotices* Notices = nullptr;
};

class TScandroftConverter {
 public:
  // Free space beyond a conversion's own need that is kept on the
  // temporary folder's file system.
  static constexpr std::int64_t kSpareTempSpace = 10000000;

  // tempFolder: where the temporary files go; empty for the system's
  // ($TMPDIR, else /tmp).
  explicit TScandroftConverter(const std::string& tempFolder = {});
  ~TScandroftConverter();
  TScandroftConverter(const TScandroftConverter&) = delete;
  TScandroftConverter& operator=(const TScandroftConverter&) = delete;

  static TConverterKind ConverterKind(const std::string& fileName) {
    return ConverterKindOf(fileName);
  }

  // The text of a document as new data (read-only, owned by the caller):
  // from the cache while the file is unchanged on disk (same size,
  // modification time and inode), else converted by kind. Null for ckNone
  // and for a file that is not of its kind's format (a ".doc" that is no
  // compound file): the caller reads it as an ordinary file. columnHeaders
  // (when given) receives the document's headers, empty for all but
  // spreadsheets. Raises EConvertPassword, EConvertDocument or a reader's
  // error; nothing is kept then.
  std::unique_ptr<TVXEditorData> Convert(const std::string& fileName, TConverterKind kind,
                                         TConvertColumnHeaders* columnHeaders = nullptr,
                                         const TConvertOptions& options = {});
  // The same into Target (the editor's data), whose content the text
  // replaces; false where Convert gives null. Target is then untouched for
  // ckNone and emptied for a file its reader did not take.
  bool ConvertInto(const std::string& fileName, TConverterKind kind,
                   TConvertColumnHeaders* columnHeaders, TVXEditorFile& target,
                   const TConvertOptions& options = {});

  // Deletes every temporary file and empties the cache.
  void DeleteTempFiles();
  // Gives up the kept text of one document (a run that is done with it
  // and will not read it again); nothing when none is kept.
  void Release(const std::string& fileName);
  // Gives up the least recently used conversions until the temporary
  // folder's file system has need + kSpareTempSpace bytes free, or none is
  // left. Nothing is given up while the free space cannot be measured.
  void FreeTempSpace(std::int64_t need);
  // A new, empty, exclusive "mxr…" file in the temporary folder (mode 0600).
  std::string GetTempFileName();
  // The eight-byte signature of a compound file (OLE structured storage).
  static bool IsOleFile(const std::string& fileName);

  const std::string& TempFolder() const { return FTempFolder; }
  // How many documents were read from their source (not from the cache).
  std::int64_t ConversionCount() const;
  // The converted documents in the cache, least recently used first.
  std::vector<std::string> CachedFileNames() const;

  // The reader of a kind from ckWord to ckLotus (a null reader restores
  // the built-in one).
  void SetReader(TConverterKind kind, TDocumentReader reader);
  // How FreeTempSpace measures the free bytes of a folder's file system
  // (-1: unknown); null restores the real query.
  void SetFreeSpaceQuery(std::function<std::int64_t(const std::string& folder)> query);

 private:
  // Convert and ConvertInto; target is null for Convert.
  std::unique_ptr<TVXEditorData> Run(const std::string& fileName, TConverterKind kind,
                                     TConvertColumnHeaders* columnHeaders,
                                     const TConvertOptions& options, TVXEditorFile* target,
                                     bool& converted);
  // The item's text, into the target or as new data.
  std::unique_ptr<TVXEditorData> OpenCached(const TConvertHistoryItem& item,
                                            TVXEditorFile* target);
  // Keeps data's text in a new temporary file; a failure keeps nothing.
  void StoreConversion(const std::string& fileName, const TSourceStamp& stamp,
                       TVXEditorDataBinary& data, const TConvertColumnHeaders& columnHeaders,
                       const TConvertNotices& notices);
  // The pages that cannot be read go to notices.
  std::unique_ptr<TVXEditorData> ConvertPdfFile(const std::string& fileName,
                                                const TSourceStamp* stamp, TVXEditorFile* target,
                                                TConvertNotices& notices);
  std::unique_ptr<TVXEditorData> ConvertDocument(const std::string& fileName, TConverterKind kind,
                                                 const TSourceStamp* stamp, TVXEditorFile* target,
                                                 TConvertColumnHeaders& columnHeaders,
                                                 TConvertNotices& notices, bool& converted);

  mutable TCriticalSection FLock;
  std::string FTempFolder;
  std::unique_ptr<TConvertHistory> FHistory;
  std::vector<TDocumentReader> FReaders;  // by kind
  std::function<std::int64_t(const std::string&)> FFreeSpace;
  std::int64_t FConversions = 0;
};

}  // namespace scandroft
