// Golden logs: expected paint and host logs kept as files under
// tests/editor_model/golden/, compared line by line. With
// SCANDROFT_UPDATE_GOLDEN=1 in the environment the files are rewritten from
// what the test produced; review them as diffs before committing.
#pragma once

#include <string>

namespace scandroft::test {

// Compares `actual` with golden/<name>.log (or rewrites that file).
void ExpectGolden(const std::string& name, const std::string& actual);

}  // namespace scandroft::test
