// A results file read back, summed up as text for comparing in tests.
#pragma once

#include <string>
#include <vector>

namespace scandroft::e2e {

// The sections of one file of a results file as
// "sectionStart-sectionStop:matchStart-matchStop,...|..." in byte offsets
// of the file; empty when the file has none, "missing" when the results do
// not hold it, the error when the results file does not load.
std::string SectionLines(const std::string& resultsFile, const std::string& path);
// The paths of the files the results mark as matched, in results order;
// the load error as the only entry when the file does not load.
std::vector<std::string> MatchedFiles(const std::string& resultsFile);

}  // namespace scandroft::e2e
