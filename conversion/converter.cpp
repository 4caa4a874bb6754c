/*
 * Turns a document into editor text and keeps the result in a temporary file, so that an unchanged
 * document is answered from there next time. Convert and ConvertInto take the lock and go through
 * Run, which tries the history first, then sends a PDF to ConvertPdfFile and other kinds to the
 * reader stored in FReaders. PDF text is written to a temporary file and loaded back, while a
 * reader fills the data directly and StoreConversion saves a copy afterwards. The history, the
 * readers and the free-space query are shared state under FLock.
 */
#include "conversion/converter.h"

#include <algorithm>
#include <mutex>

#include "conversion/convert_errors.h"
#include "conversion/convert_history.h"
#include "conversion/document_readers.h"
#include "conversion/pdf/pdf_text.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/editor_file.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

using TGuard = std::lock_guard<TCriticalSection>;

// Each case throws, so ConvertPdfFile goes on after the call only with prConverted. For
// prCannotOpen the detail is the whole message; results without a case, such as prFailed, end in
// the general sentence.
[[noreturn]] void RaisePdfError(TPdfResult result, const std::string& detail) {
  switch (result) {
    case prLocked:
      throw EConvertPassword();
    case prCannotOpen:
      throw EConvertDocument(detail);
    case prNotPdf:
      throw EConvertDocument("The file is not a PDF document.");
    case prDamaged:
      if (detail.empty()) throw EConvertDocument("The PDF document is damaged and cannot be read.");
      throw EConvertDocument("The PDF document is damaged and cannot be read (%s).", {detail});
    case prNoText:
      throw EConvertDocument(
          "The PDF document holds no text: its pages may be pictures or scans, which cannot be "
          "searched.");
    case prCannotWrite:
      throw EConvertDocument(
          "The text of the PDF document cannot be written to a temporary file. %s", {detail});
    default:
      throw EConvertDocument("The PDF document cannot be read.");
  }
}

}  // namespace

TScandroftConverter::TScandroftConverter(const std::string& tempFolder)
    : FHistory(std::make_unique<TConvertHistory>()), FReaders(kConverterKindCount) {
  if (!tempFolder.empty()) {
    FTempFolder = IncludeTrailingPathDelimiter(tempFolder);
  } else {
    FTempFolder = GetTempPath();
    if (!DirectoryExists(FTempFolder)) FTempFolder = "/tmp/";
  }
  // Slots 0 and 1 (ckNone and ckPdf) stay empty: Run returns early for the first and sends the
  // second to ConvertPdfFile, so neither is called.
  for (int kind = ckWord; kind < kConverterKindCount; ++kind)
    FReaders[kind] = BuiltInReader(static_cast<TConverterKind>(kind));
  SetFreeSpaceQuery(nullptr);
}

TScandroftConverter::~TScandroftConverter() { DeleteTempFiles(); }

std::unique_ptr<TVXEditorData> TScandroftConverter::Convert(const std::string& fileName,
                                                            TConverterKind kind,
                                                            TConvertColumnHeaders* columnHeaders,
                                                            const TConvertOptions& options) {
  TGuard guard(FLock);
  bool converted = false;
  return Run(fileName, kind, columnHeaders, options, nullptr, converted);
}

bool TScandroftConverter::ConvertInto(const std::string& fileName, TConverterKind kind,
                                      TConvertColumnHeaders* columnHeaders, TVXEditorFile& target,
                                      const TConvertOptions& options) {
  TGuard guard(FLock);
  bool converted = false;
  Run(fileName, kind, columnHeaders, options, &target, converted);
  // Run returns null whenever a target is given, so the flag alone tells success from a refused
  // file.
  return converted;
}

std::unique_ptr<TVXEditorData> TScandroftConverter::Run(const std::string& fileName,
                                                        TConverterKind kind,
                                                        TConvertColumnHeaders* columnHeaders,
                                                        const TConvertOptions& options,
                                                        TVXEditorFile* target, bool& converted) {
  converted = false;
  if (kind == ckNone || kind >= kConverterKindCount) return nullptr;
  // Taken before the document is read: should the file change during the conversion, the stored
  // stamp is already out of date and the next request converts again.
  TSourceStamp stamp;
  const bool stamped = ReadSourceStamp(fileName, stamp);
  if (options.Keep) {
    if (TConvertHistoryItem* item = FHistory->Find(fileName)) {
      if (stamped && item->Stamp == stamp) {
        try {
          std::unique_ptr<TVXEditorData> data = OpenCached(*item, target);
          FHistory->MoveToEnd(*item);
          if (columnHeaders) *columnHeaders = item->ColumnHeaders;
          if (options.Notices) *options.Notices = item->Notices;
          converted = true;
          return data;
        } catch (const EStreamError&) {
          // The temporary file went missing: convert the document again.
        }
      }
      // Reached when the stamp differs, could not be read, or the temporary file would not open.
      // The old item has to go before a new one for the same name is added.
      FHistory->Drop(*item);
    }
  }
  // A file that cannot be examined now cannot be recognised later either.
  const TSourceStamp* keep = options.Keep && stamped ? &stamp : nullptr;
  // Counted before the attempt, so a refused or failed conversion counts too.
  ++FConversions;
  // Filled locally and moved out at the end, so the caller's headers and notices stay as they were
  // when the file is refused or an exception is raised.
  TConvertColumnHeaders headers;
  TConvertNotices notices;
  std::unique_ptr<TVXEditorData> data;
  if (kind == ckPdf) {
    data = ConvertPdfFile(fileName, keep, target, notices);
    converted = true;
  } else {
    data = ConvertDocument(fileName, kind, keep, target, headers, notices, converted);
  }
  if (converted && columnHeaders) *columnHeaders = std::move(headers);
  if (converted && options.Notices) *options.Notices = std::move(notices);
  return data;
}

std::unique_ptr<TVXEditorData> TScandroftConverter::OpenCached(const TConvertHistoryItem& item,
                                                               TVXEditorFile* target) {
  if (target) {
    target->LoadFromFile(item.TempFileName, TVXFileOpenOptions{}, item.Format);
    return nullptr;
  }
  TFileStream stream(item.TempFileName, fmOpenRead | fmShareDenyWrite);
  return TVXEditorDataBigBuffer::CreateFromStream(stream, stream.Size(), item.Format, true);
}

void TScandroftConverter::StoreConversion(const std::string& fileName, const TSourceStamp& stamp,
                                          TVXEditorDataBinary& data,
                                          const TConvertColumnHeaders& columnHeaders,
                                          const TConvertNotices& notices) {
  FreeTempSpace(data.Size);
  auto item = std::make_unique<TConvertHistoryItem>();
  item->SourceName = fileName;
  item->Stamp = stamp;
  item->Format = data.Format;
  item->ColumnHeaders = columnHeaders;
  item->Notices = notices;
  try {
    item->TempFileName = GetTempFileName();
    TFileStream stream(item->TempFileName, fmOpenWrite);
    data.SaveToStreamWithBOM(stream, true);
  } catch (const Exception&) {
    // A full disk costs the cache, not the conversion.
    if (!item->TempFileName.empty()) DeleteFile(item->TempFileName);
    return;
  }
  FHistory->Add(std::move(item));
}

std::unique_ptr<TVXEditorData> TScandroftConverter::ConvertPdfFile(const std::string& fileName,
                                                                   const TSourceStamp* stamp,
                                                                   TVXEditorFile* target,
                                                                   TConvertNotices& notices) {
  // The size of the text is unknown until convertPDF has run, so the spare amount stands in for
  // it: 20,000,000 free bytes are sought in all.
  FreeTempSpace(kSpareTempSpace);
  const std::string temp = GetTempFileName();
  try {
    std::string detail;
    TPdfResult result = convertPDF(fileName, temp, &detail, &notices);
    if (result != prConverted) RaisePdfError(result, detail);
    auto item = std::make_unique<TConvertHistoryItem>();
    item->SourceName = fileName;
    item->TempFileName = temp;
    item->Format = dfUTF8;
    item->Notices = notices;
    std::unique_ptr<TVXEditorData> data = OpenCached(*item, target);
    // With a stamp the history takes over the item and its file; without one the file serves this
    // request alone and is deleted once loaded.
    if (stamp) {
      item->Stamp = *stamp;
      FHistory->Add(std::move(item));
    } else {
      DeleteFile(temp);
    }
    return data;
  } catch (...) {
    DeleteFile(temp);
    throw;
  }
}

std::unique_ptr<TVXEditorData> TScandroftConverter::ConvertDocument(
    const std::string& fileName, TConverterKind kind, const TSourceStamp* stamp,
    TVXEditorFile* target, TConvertColumnHeaders& columnHeaders, TConvertNotices& notices,
    bool& converted) {
  std::unique_ptr<TVXEditorDataBuffered> data;
  // The reader writes straight into the target or the new data. Because the target is reset first,
  // it ends up empty when the reader returns false.
  TVXEditorDataBuffered* output = target;
  if (target) {
    target->Reset();
  } else {
    data = std::make_unique<TVXEditorDataBuffered>();
    output = data.get();
  }
  output->SetDataFormat(dfUTF16LE);
  converted = FReaders[kind](fileName, *output, columnHeaders, notices);
  if (!converted) return nullptr;
  if (stamp) StoreConversion(fileName, *stamp, *output, columnHeaders, notices);
  return data;
}

void TScandroftConverter::DeleteTempFiles() {
  TGuard guard(FLock);
  FHistory->Clear();
}

void TScandroftConverter::Release(const std::string& fileName) {
  TGuard guard(FLock);
  if (TConvertHistoryItem* item = FHistory->Find(fileName)) FHistory->Drop(*item);
}

// A running conversion calls this with FLock already held, so the lock has to be re-entrant;
// GetTempFileName relies on that too. With need 5,000,000 and 12,000,000 bytes free, 15,000,000 is
// more than 12,000,000, so the oldest item goes and the space is measured again; at exactly
// 15,000,000 the loop stops.
void TScandroftConverter::FreeTempSpace(std::int64_t need) {
  TGuard guard(FLock);
  std::int64_t free = FFreeSpace(FTempFolder);
  while (!FHistory->Empty() && free >= 0 && need + kSpareTempSpace > free) {
    FHistory->DropOldest();
    free = FFreeSpace(FTempFolder);
  }
}

// The file already exists when its name is returned, which reserves the name. The caller has to
// delete it or hand it to the history.
std::string TScandroftConverter::GetTempFileName() {
  TGuard guard(FLock);
  return CreateTempFile(FTempFolder, "mxr");
}

// A file shorter than eight bytes fails the count check before the comparison, so unread bytes of
// head are not looked at. One that cannot be opened gives false as well.
bool TScandroftConverter::IsOleFile(const std::string& fileName) {
  static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  try {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    unsigned char head[8];
    return stream.Read(head, sizeof head) == sizeof head &&
           std::equal(head, head + sizeof head, kSignature);
  } catch (const EStreamError&) {
    return false;
  }
}

std::int64_t TScandroftConverter::ConversionCount() const {
  TGuard guard(FLock);
  return FConversions;
}

std::vector<std::string> TScandroftConverter::CachedFileNames() const {
  TGuard guard(FLock);
  return FHistory->SourceNames();
}

void TScandroftConverter::SetReader(TConverterKind kind, TDocumentReader reader) {
  TGuard guard(FLock);
  // PDF is refused too, since Run does not look up a reader for it. Texts already in the history
  // stay, so a new reader affects a cached document only when it is next converted.
  if (kind < ckWord || kind >= kConverterKindCount) throw EArgumentError("No reader for this kind");
  FReaders[kind] = reader ? std::move(reader) : BuiltInReader(kind);
}

void TScandroftConverter::SetFreeSpaceQuery(
    std::function<std::int64_t(const std::string& folder)> query) {
  // FreeTempSpace calls FFreeSpace without checking it, so it must not be left empty; a null query
  // installs DiskFree instead.
  TGuard guard(FLock);
  FFreeSpace = query ? std::move(query)
                     : [](const std::string& folder) { return DiskFree(folder); };
}

}  // namespace scandroft
