// The temporary outputs of a file or of the run's single target: opening
// them (after the main thread confirmed the write), the delimiter between
// collected texts, copying unchanged input, and the passes of a replacement
// that hand their output to the next pass as its input.
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "engine/run/temp_output.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/write_bom.h"
#include "model/action/action.h"
#include "model/target/target_control.h"
#include "platform/exceptions.h"
#include "platform/streams.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

bool TScandroftThread::NextOutputFile() {
  FOutputIndex = FOutputIndex == 1 ? 2 : 1;
  // The editor may hold the file being replaced: it is asked by that name.
  if (!SyncConfirmActionWrite(FTargetName) || Aborting()) {
    FOutputAborted = true;
    return false;
  }
  TTargetControl* target = Core.TargetControl.get();
  // The temporary files are made when first needed, so files without
  // matches cost nothing and a new target folder exists first.
  if (target && FTempNames[0].empty()) {
    if (!target->InArchive()) target->ForceTargetFolder();
    target->MakeTempName(FTempCount, FTempNames[0], FTempNames[1]);
  }
  const std::string& temp = FTempNames[FOutputIndex - 1];
  if (temp.empty())
    throw EFCreateError("Unable to create a temporary file for \"" + FTargetName + "\"" +
                        (target && !target->ErrorMessage().empty() ? ": " + target->ErrorMessage() : ""));
  FOutput = std::make_unique<TTempOutput>(temp);
  FOutputPosition = 0;
  const bool replace = A.ActionType == atReplace;
  if (replace) {
    // A replacement keeps the source's mark: a script never gains one.
    if (FInputHadBOM) WriteBOM(*FOutput, FInputFormat);
  } else {
    TVXDataFormat format = A.TargetEncoding != dfBytes ? A.TargetEncoding : FInputFormat;
    if (IsHexSearchType(A.SearchType)) format = dfBytes;
    if (Core.GetPrefs().GetWriteBOM(FTargetName, format)) WriteBOM(*FOutput, format);
  }
  return true;
}

void TScandroftThread::PrepareDelimiter() {
  FDelimiterData.reset();
  if (A.TargetDelimiter.empty()) return;
  WideString text = Utf8ToWide(A.TargetDelimiter);
  if (text == u"\r\n") {
    switch (A.TargetLineBreakStyle) {
      case lbLF: text = u"\n"; break;
      case lbCR: text = u"\r"; break;
      default: break;
    }
  }
  TVXDataFormat format = A.TargetEncoding != dfBytes ? A.TargetEncoding : FInputFormat;
  if (IsHexSearchType(A.SearchType)) format = dfBytes;
  if (format == dfBytes)
    FDelimiterData = TVXEditorDataBuffered::CreateFromBytes(WideToUtf8(text), dfBytes);
  else
    FDelimiterData = TVXEditorDataBuffered::CreateFromText(text, format);
}

void TScandroftThread::WriteOutput(TVXEditorData& data) {
  if (FOutput) data.SaveToStream(*FOutput);
  FOutputPosition += data.Size;
}

void TScandroftThread::CopyInputTo(std::int64_t position) {
  if (position <= FLastCopied) return;
  if (FOutput) {
    TVXDataCursor from(FLastCopied);
    FInput->LocateCursor(from);
    FInput->SaveRangeToStream(*FOutput, from, position);
  }
  FOutputPosition += position - FLastCopied;
  FLastCopied = position;
}

void TScandroftThread::WriteCollected(TVXEditorData& text) {
  if (!FOutput) {
    if (!NextOutputFile()) return;
    PrepareDelimiter();
  } else if (FDelimiterData) {
    WriteOutput(*FDelimiterData);
  }
  WriteOutput(text);
}

void TScandroftThread::FlushOutput(bool morePasses) {
  if (FOutput && FInput && FLastCopied < FInput->Size) CopyInputTo(FInput->Size);
  if (morePasses && FOutput) {
    const std::string name = FOutput->FileName();
    FOutput->WriteOut();
    FOutput.reset();
    FreeInput();
    FInputStream = std::make_unique<TFileStream>(name, fmOpenRead);
    LoadFileData(*FInputStream, FInputStream->Size(), FInputFormat, FInputHadBOM);
    if (FInput->Format != FInputFormat) static_cast<TVXEditorDataBinary&>(*FInput).SetDataFormat(FInputFormat);
    FLastCopied = 0;
  } else if (!morePasses) {
    CloseOutput();
  }
  FOutputPosition = 0;
}

void TScandroftThread::CloseOutput() {
  if (!FOutput) return;
  if (PlacementDeferrable()) {
    CloseDeferredOutput();
    return;
  }
  // The content must be on disk before it replaces anything.
  if (Mode != emPreview) FOutput->Flush();
  else FOutput->WriteOut();
  FOutput.reset();
}

void TScandroftThread::DeleteTempFiles() {
  FOutput.reset();
  FClosedOutput.reset();
  if (Core.TargetControl) Core.TargetControl->DeleteTempFiles();
  FTempNames[0].clear();
  FTempNames[1].clear();
}

}  // namespace scandroft
