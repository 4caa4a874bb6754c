// Running actions over small folders in tests: a temporary folder, an
// action to fill, and a run through the batch runner on the test's thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/run/batch_runner.h"
#include "foundations/unicode/data_format.h"
#include "model/action/action.h"
#include "model/types/enums.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
class TResultsFile;
class TScandroftPrefs;
}

namespace scandroft::test {

class TRunTest : public ::testing::Test {
 protected:
  TRunTest();
  ~TRunTest() override;

  // Writes a file below the folder (subfolders made); its path.
  std::string Put(const std::string& name, const std::string& bytes);
  // Prepares the core with Action over the folder (or the given one) and
  // runs it to its end.
  TRunOutcome Run(TExecutionMode mode = emExecute, const std::string& folder = {});
  // The same over the folder, binary files searched or skipped.
  TRunOutcome RunSearchingBinary(TExecutionMode mode, bool searchBinary);
  // The record of the file name (below the folder), or nullptr.
  static TResultsFile* Record(const TRunOutcome& outcome, const std::string& path);
  // name -> match count of every record, names below the folder.
  std::map<std::string, int> Counts(const TRunOutcome& outcome) const;
  // The names of the matched files, below the folder, in order.
  std::string Matched(const TRunOutcome& outcome) const;
  // Paths below the folder whose name holds text (temporary leftovers).
  std::string Leftovers(const std::string& text = "Scandroft~Temp~") const;

  TTempDir Dir;
  TScandroftAction Action;
  TScandroftCore Core;
  std::unique_ptr<TScandroftPrefs> Preferences;
};

// The system's 8-bit format for one test (it is read, never written, by
// the code under test).
class TScopedSystemFormat {
 public:
  explicit TScopedSystemFormat(TVXDataFormat format) : FSaved(SystemDataFormat) { SystemDataFormat = format; }
  ~TScopedSystemFormat() { SystemDataFormat = FSaved; }

 private:
  TVXDataFormat FSaved;
};

// The content of an archive's member, or "(no archive)" / "(no member)".
std::string ArchiveMember(const std::string& archive, const std::string& name);

// A search action for a literal text (case-insensitive).
void SetLiteral(TScandroftAction& action, TActionType type, const std::string& search,
                const std::string& replacement = {});
void SetRegex(TScandroftAction& action, TActionType type, const std::string& search,
              const std::string& replacement = {});
// Literal list items (UTF-8), their replacements.
void SetList(TScandroftAction& action, TActionType type, const std::vector<std::string>& items,
             const std::vector<std::string>& replacements = {});

}  // namespace scandroft::test
