// Generated text with its styles made visible, for tests and tools: each
// piece of a style other than 0 as «style:text», line breaks as "\n" (a
// piece's leading and closing line breaks stand outside its mark). UTF-8.
#pragma once

#include <string>

namespace scandroft {

class TScandroftDataBase;

std::string MarkedText(TScandroftDataBase& data);

}  // namespace scandroft
