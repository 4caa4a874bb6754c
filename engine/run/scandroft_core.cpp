/*
 * Takes one action through its life: Prepare turns the action into matchers, controls and an empty
 * results object, Start hands them to a worker thread, and DoFinish passes what the run leaves to
 * the owner. The main, extra and section parts differ only in which action fields they use, so
 * each lists its fields in a TPartSource and one routine copies them into its matcher. SetAction
 * must come before Prepare, and Start refuses to run without results and a file selection. Since
 * DoFinish moves both out, each run needs a new selection and a new Prepare.
 */
#include "engine/run/scandroft_core.h"

#include "engine/matching/scandroft_matcher.h"
#include "engine/run/scandroft_thread.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/target/backup_control.h"
#include "model/target/target_control.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_run_record.h"
#include "platform/exceptions.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

namespace {

// A list's flags, as long as its items: missing entries are enabled.
std::vector<bool> EnabledFor(const std::vector<bool>& enabled, std::size_t count) {
  // The flags may also be longer than the list; the surplus is cut off. With three items, flags
  // {false} become {false, true, true}.
  std::vector<bool> result = enabled;
  result.resize(count, true);
  return result;
}

// What one part hands its matcher, whichever part it is.
struct TPartSource {
  TSearchType SearchType;
  // The pointers refer to the action's own fields, so a TPartSource is good only while the action
  // stands unchanged. The replacement slots and their lists may be null for a part with fewer than
  // three; the other pointers are dereferenced without a check.
  const WideString* SearchText;
  std::array<const WideString*, 3> Replacement;
  const AnsiString* SearchBytes;
  std::array<const AnsiString*, 3> ReplacementBytes;
  const AnsiString* Prefix;
  const AnsiString* SearchDelimiter;
  const AnsiString* ReplaceDelimiter;
  const std::vector<bool>* TextEnabled;
  const std::vector<bool>* BytesEnabled;
  const std::vector<AnsiString>* TextLabels;
  const std::vector<AnsiString>* BytesLabels;
  const std::vector<WideString>* SearchTexts;
  std::array<const std::vector<WideString>*, 3> Replacements;
  const std::vector<AnsiString>* SearchBytesList;
  std::array<const std::vector<AnsiString>*, 3> ReplacementBytesList;
  int ReplacementCount;
  bool SingleReplacement;
};

// Matchers are reused from one Prepare to the next, so every list is cleared before the search
// type decides which to fill; otherwise a list of the last action could remain in a part that now
// has a single text.
void Configure(TScandroftMatcher& m, const TPartSource& s) {
  m.SearchType = s.SearchType;
  m.SearchText = *s.SearchText;
  m.SearchData = *s.SearchBytes;
  for (int k = 0; k < 3; ++k) {
    m.ReplacementText[k] = s.Replacement[k] ? *s.Replacement[k] : WideString();
    m.ReplacementData[k] = s.ReplacementBytes[k] ? *s.ReplacementBytes[k] : AnsiString();
    m.ReplacementList[k].clear();
    m.ReplacementDataList[k].clear();
  }
  m.PrefixDelimiter = *s.Prefix;
  m.SearchDelimiter = *s.SearchDelimiter;
  m.ReplaceDelimiter = *s.ReplaceDelimiter;
  m.SearchList.clear();
  m.SearchDataList.clear();
  m.Enabled.clear();
  m.ItemLabels.clear();
  // Tested before the general list check, so a hex list always takes the byte lists and the byte
  // flags, not the text ones.
  if (s.SearchType == stHexList) {
    m.SearchDataList = *s.SearchBytesList;
    m.Enabled = EnabledFor(*s.BytesEnabled, m.SearchDataList.size());
    m.ItemLabels = *s.BytesLabels;
    // Labels are brought to the length of the items, as the flags are, so one index serves all
    // three; items without a label get an empty one.
    m.ItemLabels.resize(m.SearchDataList.size());
    if (!s.SingleReplacement)
      for (int k = 0; k < 3; ++k)
        if (s.ReplacementBytesList[k]) m.ReplacementDataList[k] = *s.ReplacementBytesList[k];
  } else if (IsListSearchType(s.SearchType)) {
    m.SearchList = *s.SearchTexts;
    m.Enabled = EnabledFor(*s.TextEnabled, m.SearchList.size());
    m.ItemLabels = *s.TextLabels;
    m.ItemLabels.resize(m.SearchList.size());
    // With a single replacement the lists stay empty, and the only replacement is the one in
    // ReplacementText and ReplacementData.
    if (!s.SingleReplacement)
      for (int k = 0; k < 3; ++k)
        if (s.Replacements[k]) m.ReplacementList[k] = *s.Replacements[k];
  }
  m.ReplacementCount = static_cast<std::uint8_t>(s.ReplacementCount);
  m.SingleReplacement = s.SingleReplacement;
}

}  // namespace

// Defaulted here and not in the header, which only forward-declares the types held by unique_ptr;
// destroying them needs the full types.
TRunOutcome::TRunOutcome() = default;
TRunOutcome::~TRunOutcome() = default;
TRunOutcome::TRunOutcome(TRunOutcome&&) noexcept = default;
TRunOutcome& TRunOutcome::operator=(TRunOutcome&&) noexcept = default;

TScandroftCore::TScandroftCore() : Action(std::make_unique<TScandroftAction>()) {}

// The worker holds a reference to this core, so it must have ended before any member goes.
TScandroftCore::~TScandroftCore() { JoinThread(); }

TScandroftPrefs& TScandroftCore::GetPrefs() const {
  // Preferences set on the core win over the global ones.
  if (Preferences) return *Preferences;
  if (TScandroftPrefs* prefs = Prefs()) return *prefs;
  throw EInvalidOperation("The preferences were not set up");
}

void TScandroftCore::SetAction(const TScandroftAction& source) { Action->Assign(source); }

void TScandroftCore::SetFileSelection(const TScandroftFileSelection& source) {
  FileSelection = TScandroftFileSelection::CreateCopy(source, 3);
}

void TScandroftCore::Prepare() {
  if (Running) throw EInvalidOperation("An action is running");
  // Cleared here and not in Start, so an Abort between the two still counts for the coming run.
  Aborting = false;
  const TScandroftAction& a = *Action;
  CompileContext.BeginPrepare(GetPrefs().ExpandPlaceholders, a.SectionsAreLines(), !a.HasSections());
  PrepareSection();
  PrepareMain();
  PrepareExtra();
  PrepareControls();
  // MainMatcher exists even without a search text; the other two are null when the action does not
  // use their part. None is finished before all parts are compiled into the shared context.
  MainMatcher->FinishCompile();
  if (ExtraMatcher) ExtraMatcher->FinishCompile();
  if (SectionMatcher) SectionMatcher->FinishCompile();
  CompileContext.EndPrepare();
  UndoRecord.reset();
  RunRecord.reset();
  Results = std::make_unique<TScandroftResults>();
  Results->SetAction(a);
  Results->SetKeepFilesWithoutResults(KeepFilesWithoutResults);
}

void TScandroftCore::PrepareSection() {
  const TScandroftAction& a = *Action;
  if (a.SectionType != scSplit && a.SectionType != scSection && a.SectionType != scSectionCollect) {
    SectionMatcher.reset();
    return;
  }
  if (!SectionMatcher) SectionMatcher = std::make_unique<TScandroftMatcher>(pkSectionPart);
  else SectionMatcher->Reset();
  TScandroftMatcher& m = *SectionMatcher;
  // The collect text takes the first replacement slot. It is copied for all three section types
  // but counts as a replacement only for scSectionCollect.
  Configure(m, {a.SectionSearchType, &a.SectionSearchText, {&a.SectionCollectText, nullptr, nullptr},
                &a.SectionSearchBytes, {&a.SectionCollectBytes, nullptr, nullptr},
                &a.SectionPrefixDelimiter, &a.SectionSearchDelimiter, &a.SectionCollectDelimiter,
                &a.SectionTextEnabled, &a.SectionBytesEnabled, &a.SectionTextLabels,
                &a.SectionBytesLabels, &a.SectionSearchTexts, {&a.SectionCollectTexts, nullptr, nullptr},
                &a.SectionSearchBytesList, {&a.SectionCollectBytesList, nullptr, nullptr},
                a.SectionType == scSectionCollect ? 1 : 0, false});
  m.WholeWords = a.SectionWholeWords;
  m.Concurrent = a.SectionConcurrent;
  m.DotAll = a.SectionDotAll;
  m.CaseSensitive = a.SectionCaseSensitive;
  m.CaseAdaptive = false;
  m.WholeSections = false;
  // Edit indexes do not overlap between parts: main has 0 and 1 to 3, extra 4 and 5, section 6 and
  // 7. A part with one replacement repeats its index in all three slots.
  m.SearchEditIndex = 6;
  m.ReplacementEditIndex = {7, 7, 7};
  m.Compile(CompileContext);
}

void TScandroftCore::PrepareMain() {
  const TScandroftAction& a = *Action;
  if (!MainMatcher) MainMatcher = std::make_unique<TScandroftMatcher>(pkMainPart);
  else MainMatcher->Reset();
  HasSearch = a.HasSearchText();
  // The matcher is then left reset and not compiled; HasSearch tells this case apart.
  if (!HasSearch) return;
  TScandroftMatcher& m = *MainMatcher;
  const bool single = a.SingleReplacementApplies();
  Configure(m, {a.SearchType, &a.SearchText, {&a.Replacement, &a.Replacement2, &a.Replacement3},
                &a.SearchBytes, {&a.ReplacementBytes, &a.ReplacementBytes2, &a.ReplacementBytes3},
                &a.PrefixDelimiter, &a.SearchDelimiter, &a.ReplaceDelimiter, &a.TextEnabled,
                &a.BytesEnabled, &a.TextLabels, &a.BytesLabels, &a.SearchTexts,
                {&a.Replacements, &a.Replacements2, &a.Replacements3}, &a.SearchBytesList,
                {&a.ReplacementBytesList, &a.ReplacementBytesList2, &a.ReplacementBytesList3},
                a.HasReplacePart(), single});
  m.WholeWords = a.WholeWords;
  m.Concurrent = a.Concurrent;
  m.DotAll = a.DotAll;
  m.CaseSensitive = a.CaseSensitive;
  m.CaseAdaptive = a.CaseAdaptive;
  m.WholeSections = a.HasSections() && a.WholeSections;
  m.SearchEditIndex = 0;
  m.ReplacementEditIndex = {1, 2, 3};
  m.Compile(CompileContext);
}

void TScandroftCore::PrepareExtra() {
  const TScandroftAction& a = *Action;
  if (!a.ExtraEnabled || !a.AllowsExtraProcessing()) {
    ExtraMatcher.reset();
    return;
  }
  if (!ExtraMatcher) ExtraMatcher = std::make_unique<TScandroftMatcher>(pkExtraPart);
  else ExtraMatcher->Reset();
  TScandroftMatcher& m = *ExtraMatcher;
  Configure(m, {a.ExtraSearchType, &a.ExtraSearchText, {&a.ExtraReplacement, nullptr, nullptr},
                &a.ExtraSearchBytes, {&a.ExtraReplacementBytes, nullptr, nullptr},
                &a.ExtraPrefixDelimiter, &a.ExtraSearchDelimiter, &a.ExtraReplaceDelimiter,
                &a.ExtraTextEnabled, &a.ExtraBytesEnabled, &a.ExtraTextLabels, &a.ExtraBytesLabels,
                &a.ExtraSearchTexts, {&a.ExtraReplacements, nullptr, nullptr},
                &a.ExtraSearchBytesList, {&a.ExtraReplacementBytesList, nullptr, nullptr}, 1, false});
  m.WholeWords = a.ExtraWholeWords;
  m.Concurrent = a.ExtraConcurrent;
  m.DotAll = a.ExtraDotAll;
  m.CaseSensitive = a.ExtraCaseSensitive;
  m.CaseAdaptive = a.ExtraCaseAdaptive;
  m.WholeSections = false;
  m.SearchEditIndex = 4;
  m.ReplacementEditIndex = {5, 5, 5};
  m.Compile(CompileContext);
}

void TScandroftCore::PrepareControls() {
  const TScandroftAction& a = *Action;
  // Both go first, so an early return leaves none from the last action. A backup control is never
  // made without a target control: with ttDelete, for example, there is neither, whatever
  // BackupType says.
  BackupControl.reset();
  TargetControl.reset();
  const bool writes = a.ActionType == atReplace || a.ActionType == atCollect || a.ActionType == atFind;
  if (!writes || a.TargetType == ttNone || a.TargetType == ttDelete) return;
  TargetControl = std::make_unique<TTargetControl>(a.TargetType, a.TargetDest, a.TargetLocation);
  if (a.BackupType != btNone)
    BackupControl = std::make_unique<TBackupControl>(a.BackupType, a.BackupDest, a.BackupLocation);
}

void TScandroftCore::Start(TExecutionMode mode) {
  if (Running) throw EInvalidOperation("An action is running");
  if (!Results || !FileSelection) throw EInvalidOperation("The action was not prepared");
  // The last worker may still be ending although Running is already false, because DoFinish clears
  // it while that thread exists.
  JoinThread();
  Results->SetMode(mode);
  FThread = std::make_unique<TScandroftThread>(*this, mode);
  RunStart = Now();
  // Set before the handler and the worker run, so a handler that calls Prepare or Start gets the
  // exception.
  Running = true;
  if (OnProgressStart) OnProgressStart();
  FThread->Start();
}

// Does not wait: the run is over only when DoFinish has been called.
void TScandroftCore::Abort() {
  Aborting = true;
  if (MainMatcher) MainMatcher->Abort();
  if (ExtraMatcher) ExtraMatcher->Abort();
  if (SectionMatcher) SectionMatcher->Abort();
}

void TScandroftCore::DoFinish() {
  // Read once, so OnProgressDone and the outcome agree even if Abort arrives from another thread
  // in between.
  const bool aborted = Aborting;
  if (OnProgressDone) OnProgressDone(aborted);
  // OnProgressDone still sees a running core, ActionFinished an idle one.
  Running = false;
  TRunOutcome outcome;
  outcome.FileSelection = std::move(FileSelection);
  outcome.Results = std::move(Results);
  outcome.UndoRecord = std::move(UndoRecord);
  outcome.RunRecord = std::move(RunRecord);
  outcome.Aborted = aborted;
  // Without a receiver the outcome, results and undo record included, is destroyed on return.
  // Matchers and controls stay in the core until the next Prepare or its end.
  if (ActionFinished) ActionFinished(std::move(outcome));
}

void TScandroftCore::JoinThread() {
  if (!FThread) return;
  FThread->WaitFor();
  FThread.reset();
}

}  // namespace scandroft
