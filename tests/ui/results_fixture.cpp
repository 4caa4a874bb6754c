/*
 * Builds two small sets of results by hand, one for a replace action and one for a collect action,
 * so that tests can show known content without running a search. Both builders set up the action
 * first, hand it to a new results object in preview mode, and then add files one at a time with
 * their sections, matches and replacement texts. A file is counted only after its matches are
 * complete, and the callback runs after that, so a caller sees the results grow file by file.
 */
#include "tests/ui/results_fixture.h"

#include "foundations/editdata/big_buffer.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"

namespace scandroft {

namespace {

TFSFile* FileAt(TScandroftFileSelection& selection, const std::string& path) {
  return dynamic_cast<TFSFile*>(selection.Root()->FindOrCreateChild(path, false, true, false));
}

std::unique_ptr<TVXEditorData> Text(const std::string& s, TVXDataFormat format = dfUTF8) {
  return TVXEditorDataBigBuffer::CreateFromString(s, format);
}

// Calling an empty std::function throws, and the builders' default argument is an empty one.
void Done(const std::function<void()>& afterFile) {
  if (afterFile) afterFile();
}

}  // namespace

void BuildReplaceSample(TResultsSample& sample, const std::function<void()>& afterFile) {
  sample.Action.ActionType = atReplace;
  sample.Action.SearchText = u"alpha|two";
  sample.Action.Replacement = u"ALPHA";
  sample.Results = std::make_unique<TScandroftResults>();
  TScandroftResults& results = *sample.Results;
  results.SetAction(sample.Action);
  results.SetMode(emPreview);

  TResultsFile* bad = results.AddFile(FileAt(sample.Selection, "/data/bad.txt"));
  bad->SetError(etFileOpen, "Permission denied");
  Done(afterFile);

  TResultsFile* blob = results.AddFile(FileAt(sample.Selection, "/data/blob.bin"));
  blob->SetBinary(true);
  std::string bytes;
  // Bytes 0 to 3 are control values and the rest run on from 'A', so the match at 4 to 24 covers
  // 'A' to 'T'.
  for (int i = 0; i < 32; ++i) bytes += static_cast<char>(i < 4 ? i : 'A' + i - 4);
  TResultsSection* section = blob->AddSection(Text(bytes, dfBytes), 1, 0, 32, -1, u"");
  section->AddMatch(-1, u"", 4, 24, 4, 24)->SetTarget(0, u"xyz", 4, 7);
  results.CountFile(blob);
  Done(afterFile);

  results.AddFile(FileAt(sample.Selection, "/data/empty.txt"));
  Done(afterFile);

  TResultsFile* notes = results.AddFile(FileAt(sample.Selection, "/data/notes.txt"));
  // The line has 18 bytes, hence 100 to 118. Each match gives its place in the file and then in
  // the section: 111 - 100 = 11.
  section = notes->AddSection(Text("alpha beta alpha\r\n"), 3, 100, 118, -1, u"");
  section->AddMatch(-1, u"", 100, 105, 0, 5)->SetTarget(0, u"ALPHA", 100, 105);
  section->AddMatch(-1, u"", 111, 116, 11, 16)->SetTarget(0, u"ALPHA", 111, 116);
  section = notes->AddSection(Text("gamma alpha\r\n"), 7, 200, 213, -1, u"");
  section->AddMatch(-1, u"", 206, 211, 6, 11)->SetTarget(0, u"ALPHA", 206, 211);
  notes->SetTargetFile(FileAt(sample.Selection, "/out/notes.txt"));
  notes->SetBackupFile(FileAt(sample.Selection, "/out/notes.~txt"));
  results.CountFile(notes);
  Done(afterFile);

  // Two passes over one section: the second searched the first's output.
  TResultsFile* steps = results.AddFile(FileAt(sample.Selection, "/data/steps.txt"));
  section = steps->AddSection(Text("one two three\r\n"), 2, 0, 15, -1, u"");
  // The first step has no text of its own. The second holds the first's output, so its match finds
  // "TWO" where the first found "two".
  section->AddStep(nullptr, 0, u"first");
  section->AddStep(Text("one TWO three\r\n"), 1, u"second");
  section->AddMatch(0, u"first", 4, 7, 4, 7)->SetTarget(0, u"TWO", 4, 7);
  section->AddMatch(1, u"second", 4, 7, 4, 7)->SetTarget(0, u"2", 4, 5);
  results.CountFile(steps);
  Done(afterFile);
}

void BuildCollectSample(TResultsSample& sample, const std::function<void()>& afterFile) {
  sample.Action.ActionType = atCollect;
  sample.Action.SearchText = u"[a-z]";
  sample.Action.Replacement = u"<\\0>";
  sample.Action.GroupMatches = true;
  sample.Action.CaseSensitive = true;
  sample.Action.CollectMinimum = 2;
  sample.Results = std::make_unique<TScandroftResults>();
  TScandroftResults& results = *sample.Results;
  results.SetAction(sample.Action);
  results.SetMode(emPreview);

  auto add = [&](const std::string& path, const std::string& line) {
    TResultsFile* file = results.AddFile(FileAt(sample.Selection, path));
    TResultsSection* section =
        file->AddSection(Text(line + "\r\n"), 1, 0, static_cast<std::int64_t>(line.size()) + 2,
                         -1, u"");
    for (std::size_t i = 0; i < line.size(); i += 2) {
      const auto at = static_cast<std::int64_t>(i);
      section->AddMatch(-1, u"", at, at + 1, at, at + 1)
          ->SetTarget(0, u"<" + WideString(1, static_cast<WideChar>(line[i])) + u">", at, at + 3);
    }
    // Grouping must come first, as the minimum applies to groups: "x x y" keeps x with two matches
    // and loses y, "z z x z" keeps z and loses x.
    file->GroupUniqueMatches(true, false);
    file->DropRareUniqueMatches(2);
    if (file->UniqueMatchCount() > 0) results.CountFile(file);
    Done(afterFile);
  };
  add("/c/a.txt", "x x y");
  add("/c/b.txt", "z z x z");
}

}  // namespace scandroft
