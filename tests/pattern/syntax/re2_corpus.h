// Go's RE2 search test data (Debian package golang-1.19-src): a reader that
// hands each regex with each of its subjects to a callback.
#pragma once

#include <functional>
#include <string>

namespace scandroft::test {

inline const char* const kRe2SearchData = "/usr/share/go-1.19/src/regexp/testdata/re2-search.txt";

// A Go string literal ("..." with Go's escapes) to its bytes.
std::string UnquoteGo(const std::string& quoted);

// Calls visit(regex, subject) for every case, both as bytes. False when the
// file is missing.
bool ForEachRe2Case(const std::function<void(const std::string& regex, const std::string& subject)>& visit);

}  // namespace scandroft::test
