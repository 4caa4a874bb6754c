// One included file: its results record, placeholders and target names,
// reading it (from disk, an archive member's copy or the document
// converter), deciding its encoding, searching it and handing it to the
// writing of thread_targets.cpp. Every error of the file stays its result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "engine/matching/scandroft_matcher.h"
#include "engine/placeholders/path_placeholders.h"
#include "engine/run/data_format_cache.h"
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "engine/run/temp_output.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/offset_corrector.h"
#include "foundations/editdata/stream_reader_data.h"
#include "foundations/xml_reader/xml_reader.h"
#include "model/action/action.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/target/target_control.h"
#include "model/types/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "platform/walk_folder.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

// Applies to find actions: a file of up to this many bytes is read whole, and a larger one is
// searched through a stream reader.
constexpr std::int64_t kFindLimit = 262144;
constexpr std::int64_t kLeastInMemoryLimit = 20000000;
// What format detection looks at: a larger file that this much shows to
// be binary is skipped without reading the rest.
constexpr std::int64_t kDetectSpan = 65536;
// What the read buffer is given when it first grows.
constexpr std::int64_t kReadBufferRoom = 1 << 20;

// Removes a file when it goes out of scope (an archive member's copy).
struct TTempFileGuard {
  // Empty until a member's copy is created, so for an ordinary file the destructor removes
  // nothing.
  std::string Path;
  ~TTempFileGuard() {
    if (!Path.empty()) ::unlink(Path.c_str());
  }
};

}  // namespace

// The find limit is tested first, so the override has no effect on a find action. An override of 0
// counts as set; a negative one leaves the choice to the machine's value.
std::int64_t TScandroftThread::InMemoryLimit() const {
  if (A.ActionType == atFind) return kFindLimit;
  if (Core.InMemoryLimitOverride >= 0) return Core.InMemoryLimitOverride;
  // Worked out once, at the first call that gets this far, and shared by all threads after that.
  // The floor wins on a small machine: a computed 5000000 becomes 20000000.
  static const std::int64_t machine = std::max(scandroft::InMemoryLimit(3), kLeastInMemoryLimit);
  return machine;
}

// Core.WholeReadLimit can lower the limit but not raise it: with a limit of 262144, a setting of
// 1000 gives 1000 and a setting of 900000 still gives 262144. A negative setting means none.
std::int64_t TScandroftThread::WholeReadLimit() const {
  const std::int64_t limit = InMemoryLimit();
  return Core.WholeReadLimit >= 0 ? std::min(limit, Core.WholeReadLimit) : limit;
}

// Takes one file from its results record to its written target. The per-file fields are reset
// first, then the input is read and searched, and the target is written only when reading did not
// fail and the run is not aborting. Cleanup at the end is reached after recorded errors too, so an
// early return in the middle would leave temporary files and a stale FResultsFile behind.
void TScandroftThread::ProcessFile(TFSFile& file, const std::string& folderPath, TFSArchive* archive,
                                   TListedVCLZip* zip) {
  TScandroftResults& results = *Core.Results;
  // The room left under the run's cap on kept matches, taken afresh for each file. At zero or
  // below, OverLimit is set before the search starts.
  FKeepLeft = TScandroftResults::MaxKeptMatches - results.MatchCount();
  OverLimit = FKeepLeft <= 0;
  std::string path;
  path.reserve(folderPath.size() + file.Name().size());
  path += folderPath;
  path += file.Name();
  CurrentName = path;
  FileBytes = 0;
  LastProgressAt = 0;
  SyncProgressSearch();
  FResultsFile = results.AddFile(file, path);
  FFileNode = &file;
  FFileMatches = 0;
  FFileDecided = false;
  FSourceKnown = false;
  FLostCharacters = false;
  FEightBitText = -1;
  FCurrentArchive = archive;
  FCurrentZip = zip;
  // With a single target the output goes on from file to file, so its name, position and aborted
  // flag must survive this reset.
  if (!FSingleTarget) {
    FTargetName.clear();
    FTempNames[0].clear();
    FTempNames[1].clear();
    FOutputIndex = 0;
    FOutputPosition = 0;
    FOutputAborted = false;
  }
  TTempFileGuard memberCopy;
  bool readFailed = false;

  const bool writes = (A.ActionType == atReplace || A.ActionType == atCollect) && Core.TargetControl &&
                      A.TargetType != ttSingle;
  if (writes) {
    TTargetControl& target = *Core.TargetControl;
    target.PrepareTarget(path, FTargetName);
    // Replaced in the folder it is read from, whatever its path names later.
    if (A.TargetType == ttSame && FFolderHandle && !zip) target.UseHeldFolder(FFolderHandle->HeldPath());
    FTempCount = A.ActionType == atReplace && MultiPass() ? 2 : 1;
  }
  if (!Core.HasSearch) {
    results.CountFile(FResultsFile);
  } else {
    // The extracter needs the new path and its values before the matchers refresh their texts from
    // it. Done after the search, the matchers would still hold the previous file's path.
    if (TScandroftPathExtracter* paths = Core.CompileContext.PathExtracter()) {
      paths->SetFilePath(path);
      paths->FillValues();
      paths->FillValuesAnsi();
      for (TScandroftMatcher* m : {Core.MainMatcher.get(), Core.ExtraMatcher.get(), Core.SectionMatcher.get()})
        if (m) m->UpdatePathPlaceholderTexts();
    }
    std::string source = path;
    if (zip) {
      try {
        // Only the name is needed here, so the descriptor is closed and the stream opens the file
        // again. The path is stored in the guard, which removes the copy when ProcessFile ends,
        // even if unpacking throws.
        int fd = CreateExclusiveFile(GetTempPath(), "mxr", ".tmp", memberCopy.Path);
        ::close(fd);
        TFileStream out(memberCopy.Path, fmOpenWrite);
        // Bounded: a member that would fill the disk is an error of its own.
        if (!zip->UnZipToStream(out, file.GetRelativePath(archive, false), true))
          throw Exception(zip->LastError());
      } catch (const Exception& e) {
        FResultsFile->SetError(etUnzip, e.Message());
        readFailed = true;
      }
      // From here the copy is what gets read, while path stays the member's own name for results
      // and targets.
      source = memberCopy.Path;
    }
    if (!readFailed) {
      FSourcePath = source;
      ReadAndSearch(file, zip, source);
      // A document refused as read-only does not count as a failed read, so the target step below
      // still runs for it.
      readFailed = FResultsFile->ErrorType() != etNone && FResultsFile->ErrorType() != etConvertReadOnly;
      FreeInput();
      // A document's kept text serves the editor when a result of it is
      // opened; one without results, or any in a run that shows none,
      // would only fill the temporary folder.
      if (Core.Converter && !zip &&
          (!Core.KeepConvertedTexts || (!FResultsFile->Matched() && FResultsFile->MatchCount() == 0)))
        Core.Converter->Release(source);
      // The output is closed before WriteFileTarget takes over the finished content. A single
      // target stays open for the next file.
      if (!FSingleTarget) CloseOutput();
    }
  }

  if (!readFailed && !Aborting()) {
    if (A.ActionType == atFind) {
      if (FResultsFile->Matched() && Mode != emPreview) FindFileOperation(&file, nullptr, path);
    } else if ((A.ActionType == atReplace || A.ActionType == atCollect) && A.TargetType != ttNone &&
               A.TargetType != ttSingle) {
      WriteFileTarget();
    }
  }
  // Reached also by files that skipped the search or failed. Both calls may already have run for
  // this file, so they must stay harmless when repeated.
  if (!FSingleTarget) {
    CloseOutput();
    DeleteTempFiles();
  }
  // Uses the size as it stands now, which LearnFileFacts may have corrected since the file was
  // listed.
  DoneBytes += file.FileSize();
  // A pending entry holds a plain pointer to the record, so the record may go only when no list
  // refers to it.
  if (!StillReferenced(FResultsFile)) results.ReleaseIfEmpty(FResultsFile);
  FResultsFile = nullptr;
  FFileNode = nullptr;
  if (!Aborting()) {
    LastDoneName = path;
    ReportResults();
  }
}

// Looks at the last entries only, so the answer holds just for the file being processed; an older
// record further up a list would not be found.
bool TScandroftThread::StillReferenced(const TResultsFile* record) const {
  // The current file's entries, if any, are the last of each list.
  return (!FPending.empty() && FPending.back().Record == record) ||
         (!FPendingMembers.empty() && FPendingMembers.back().Record == record) ||
         (!FStagedBackups.empty() && FStagedBackups.back().Record == record);
}

// Fills FInput from the converter or, failing that, from an opened stream, then settles the format
// and searches. Ordinary exceptions become the record's error, and the caller learns of them from
// its ErrorType; only an overall exception is passed on deliberately.
void TScandroftThread::ReadAndSearch(TFSFile& file, TListedVCLZip* zip, const std::string& source) {
  const bool hex = IsHexSearchType(A.SearchType);
  const std::string name = ExtractFileName(file.Name());
  try {
    if (Core.Converter && !hex) {
      const TConverterKind kind = TScandroftConverter::ConverterKind(name);
      if (kind != ckNone) {
        if (A.ActionType == atReplace) {
          FResultsFile->SetError(etConvertReadOnly, kConvertReadOnlyMessage);
          return;
        }
        try {
          TConvertOptions options;
          // An archive member's copy is deleted when ProcessFile ends, so its converted text is
          // not kept, and the Release call there is skipped for it.
          options.Keep = !zip;
          TConvertNotices notices;
          options.Notices = &notices;
          if (!zip) LearnFileFacts(file);
          FInput = Core.Converter->Convert(source, kind, nullptr, options);
          for (const std::string& notice : notices) FResultsFile->AddNotice(notice);
        } catch (const EConvertPassword& e) {
          FResultsFile->SetError(etConvertPassword,
                                 e.Message().empty() ? kConvertPasswordMessage : e.Message());
          return;
        } catch (const Exception& e) {
          FResultsFile->SetError(etConvertError, e.Message());
          return;
        }
      }
    }
    std::unique_ptr<TFileStream> stream;
    if (!FInput) {
      try {
        // A member's copy lies in the temporary folder, not in the held one, so it has to be
        // opened by its path.
        if (FFolderHandle && !zip)
          stream = std::make_unique<TFileStream>(FFolderHandle->Handle(), file.Name(), source);
        else
          stream = std::make_unique<TFileStream>(source, fmOpenRead | fmShareDenyNone);
      } catch (const Exception& e) {
        FResultsFile->SetError(etFileOpen, e.Message());
        return;
      }
      if (!zip && !Core.FileSelection->RunListsDetails())
        LearnFileFacts(file, stream->SizeAtOpen(), stream->ModSecondsAtOpen(), stream->ModNanosecondsAtOpen());
      // What the file was, for the check before it is replaced.
      if (!zip && A.TargetType == ttSame && (A.ActionType == atReplace || A.ActionType == atCollect))
        RememberSourceState(stream->Handle());
    }
    TDataFormatChoice choice;
    if (hex) choice.DataFormat = dfBytes;
    else choice = FDataFormats->Get(name);
    if (stream) {
      const std::int64_t size = stream->SizeAtOpen();
      // An empty file still goes on without sections, since a search may match empty text. With
      // sections it is dropped here: FInput stays null and nothing is searched.
      if (size > 0 || !A.HasSections()) {
        FInputStream = std::move(stream);
        // The stream must already be in FInputStream, where the check reads it. With a whole-read
        // limit of 262144, a file of 100000 bytes is probed, while one of 65536 or 300000 goes
        // straight to loading.
        if (!hex && size > kDetectSpan && size <= WholeReadLimit() && SkippedByItsStart(choice)) return;
        LoadFileData(*FInputStream, size, choice.DataFormat, !hex);
      }
    }
    if (FInput && (FInput->Size > 0 || !A.HasSections())) {
      FLastCopied = 0;
      FInputFormat = FInput->Format;
      if (hex) DetectFileFormat(false, false, false);
      else DetectFileFormat(choice.DetectXML, choice.DetectBinary, choice.DetectUnicode);
      if (!FResultsFile->SkippedBinary()) {
        UseFileLineBreak();
        if (A.HasSections()) SearchSections();
        else SearchFile();
      }
    }
  } catch (const EScandroftOverallException& e) {
    // This error goes to the caller instead of staying with the file. One without a message is
    // given the file's path as its text and keeps its error type.
    if (e.Message().empty()) throw EScandroftOverallException(file.GetPath(false), e.ErrorType);
    throw;
  } catch (const EStreamError& e) {
    CloseOutput();
    DeleteTempFiles();
    FResultsFile->SetError(etFileRead, e.Message());
  } catch (const Exception& e) {
    CloseOutput();
    DeleteTempFiles();
    FResultsFile->SetError(etFileException, e.Message());
  } catch (const std::exception& e) {
    CloseOutput();
    DeleteTempFiles();
    FResultsFile->SetError(etFileException, e.what());
  }
}

// Must run after the format is settled and before the search. The input is scanned for its first
// line break only if some matcher has typed line breaks; then all of them get that style.
void TScandroftThread::UseFileLineBreak() {
  TScandroftMatcher* const matchers[] = {Core.MainMatcher.get(), Core.ExtraMatcher.get(),
                                         Core.SectionMatcher.get()};
  bool typed = false;
  for (TScandroftMatcher* m : matchers) typed = typed || (m && m->TypedLineBreaks());
  if (!typed) return;
  const TVXLineBreakStyle style = FirstLineBreak(*FInput);
  for (TScandroftMatcher* m : matchers)
    if (m) m->UseLineBreak(style);
}

void TScandroftThread::LearnFileFacts(TFSFile& file, std::int64_t size, std::int64_t seconds, long nanoseconds) {
  // Taken before SetFileSize overwrites the old value. A file listed with 1000 bytes that now has
  // 1500 adds 500 to its folder; one that shrank adds a negative amount.
  const std::int64_t grown = size - file.FileSize();
  file.SetFileSize(size);
  file.SetFileDate(UnixToDateTime(seconds, nanoseconds));
  // The folders' included sizes count what their files turned out to hold.
  if (grown && file.Included() && file.Parent()) file.Parent()->AddIncludedSize(grown);
}

// For documents given to the converter, where no stream is open to ask. If the lookup fails, the
// listed facts stay as they were.
void TScandroftThread::LearnFileFacts(TFSFile& file) {
  if (Core.FileSelection->RunListsDetails() || !FFolderHandle) return;
  struct stat st {};
  if (::fstatat(FFolderHandle->Handle(), file.Name().c_str(), &st, 0) == 0)
    LearnFileFacts(file, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void TScandroftThread::RememberSourceState(int handle) {
  // The file read, not whatever the name may meanwhile stand for.
  struct stat st {};
  if (::fstat(handle, &st) != 0) return;
  FSourceKnown = true;
  FSourceMode = st.st_mode;
  FSourceSize = st.st_size;
  // Seconds and nanoseconds are joined into one number, so 5 s and 7 ns become 5000000007.
  // SourceUnchanged must build its value the same way.
  FSourceMTimeNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  FSourceInode = st.st_ino;
}

// Looks the name up again and compares it with what RememberSourceState stored. The inode shows a
// file swapped for another of equal size and time. The message is set only when the answer is
// false.
bool TScandroftThread::SourceUnchanged(std::string& message) {
  if (!FSourceKnown || !FFileNode) return true;
  struct stat st {};
  const std::string path = FFileNode->GetPath(false);
  const int found = FFolderHandle ? ::fstatat(FFolderHandle->Handle(), FFileNode->Name().c_str(), &st, 0)
                                  : ::stat(path.c_str(), &st);
  // The lookup result comes first: a file that has vanished counts as changed.
  const bool same = found == 0 && st.st_size == FSourceSize && st.st_ino == FSourceInode &&
                    std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == FSourceMTimeNs;
  if (!same) message = "\"" + path + "\" changed during the run";
  return same;
}

// On true the record is marked skipped and FInput holds the start, for FreeInput to clear. On
// false FInput is empty, the buffer is back in FReadBuffer and the stream stands at 0, ready for
// LoadFileData.
bool TScandroftThread::SkippedByItsStart(const TDataFormatChoice& choice) {
  if (!choice.DetectBinary || Core.FileSelection->SearchBinary()) return false;
  TStream& stream = *FInputStream;
  auto start = TVXEditorDataBigBuffer::CreateFromStreamReusing(stream, kDetectSpan, choice.DataFormat, true,
                                                               std::move(FReadBuffer));
  // A mark makes text; an XML declaration could run past the span.
  const std::uint8_t first = start->Bytes().empty() ? 0 : start->Bytes()[0];
  // A first byte of 0 is included because "<" in big-endian UTF-16 is 00 3C. Such files are left
  // to the detection that sees all of the data.
  const bool candidate = !start->HasByteOrderMark && !(choice.DetectXML && (first == '<' || first == 0));
  FInput = std::move(start);
  if (candidate) {
    DetectFileFormat(choice.DetectXML, true, choice.DetectUnicode);
    if (FResultsFile->SkippedBinary()) return true;
  }
  // The cast holds because FInput was made as a big buffer just above. The buffer has to be taken
  // before the reset destroys its owner.
  FReadBuffer = static_cast<TVXEditorDataBigBuffer&>(*FInput).TakeBuffer();
  FInput.reset();
  stream.SetPosition(0);
  return false;
}

// A file of exactly the limit is still read whole. Above it, the reader goes on using the stream,
// so FInputStream must stay open until FreeInput.
void TScandroftThread::LoadFileData(TStream& stream, std::int64_t size, TVXDataFormat format, bool detectBom) {
  std::unique_ptr<TVXEditorDataBinary> data;
  const std::int64_t wholeLimit = WholeReadLimit();
  if (size > wholeLimit) {
    data = std::make_unique<TVXEditorDataStreamReader>(stream, 0, size, format, detectBom);
  } else {
    // Room for the largest whole read at once: growing step by step would
    // copy into fresh memory each time.
    if (FReadBuffer.capacity() < std::uint64_t(size)) {
      // Frees the old block before the new one is allocated, so the two are not held together and
      // no old bytes are copied.
      TBytes().swap(FReadBuffer);
      // With a limit of 20000000, a 3000-byte file reserves 1048576 and one of 5000000 reserves
      // 5000000. With a limit of 262144 the reserve is 262144.
      FReadBuffer.reserve(std::size_t(std::max(size, std::min(wholeLimit, kReadBufferRoom))));
    }
    data = TVXEditorDataBigBuffer::CreateFromStreamReusing(stream, size, format, detectBom, std::move(FReadBuffer));
    // The parameter stream refers to this object, so it must not be used after this line.
    FInputStream.reset();
  }
  FInputHadBOM = data->HasByteOrderMark;
  FInput = std::move(data);
}

// The first rule that applies decides: a hex search, a bytes format, an XML declaration, then
// detection from the content. Only the bytes format and detection can mark the file skipped, and
// only when binary files are not searched.
void TScandroftThread::DetectFileFormat(bool detectXML, bool detectBinary, bool detectUnicode) {
  const bool searchBinary = Core.FileSelection->SearchBinary();
  // Null for input that is not binary data, such as a converted text of another class; its format
  // is then left alone.
  auto* data = dynamic_cast<TVXEditorDataBinary*>(FInput.get());
  FBinary = false;
  if (IsHexSearchType(A.SearchType)) {
    FBinary = true;
  } else if (FInput->Format == dfBytes) {
    FBinary = true;
    FResultsFile->SetSkippedBinary(!searchBinary);
  } else if (data) {
    bool decided = false;
    if (detectXML) {
      const TVXDataFormat before = data->Format;
      // A byte order mark outranks the guess. Without one the declaration is read as UTF-8, and
      // the former format is put back if none is found.
      if (!IsBOMFormat(before)) data->SetDataFormat(dfUTF8);
      TVXDataCursor cursor(0);
      try {
        decided = ReadXMLDeclaration(*data, cursor, false);
      } catch (const Exception&) {
        // A declaration that cannot be read is no error of the file; the content checks below
        // decide instead.
        decided = false;
      }
      if (!decided) data->SetDataFormat(before);
    }
    if (!decided) {
      if (detectBinary) {
        FBinary = data->DetectDataFormat(true, detectUnicode);
        FResultsFile->SetSkippedBinary(FBinary && !searchBinary);
      } else if (detectUnicode) {
        data->DetectDataFormat(false, true);
      }
    }
  }
  FResultsFile->SetBinary(FBinary);
  FInputFormat = FInput->Format;
}

void TScandroftThread::FreeInput() {
  // The bytes of a file read whole serve the next one.
  if (auto* whole = dynamic_cast<TVXEditorDataBigBuffer*>(FInput.get())) FReadBuffer = whole->TakeBuffer();
  // The data goes before the stream, because a stream reader was built on that stream.
  FInput.reset();
  FInputStream.reset();
}

}  // namespace scandroft
