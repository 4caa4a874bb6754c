#include "pattern/syntax/regex_mask.h"
namespace scandroft {
std::unique_ptr<TMaskItem> CreateRegexMask(std::string_view) { throw ERegexMask("stub", 0, 0); }
}
