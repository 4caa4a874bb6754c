// Faults found while an action's parts compile: each names the edit box of
// the action pane and the range of text the pane selects.
#pragma once

#include <cstdint>

#include "pattern/syntax/regex_parser.h"
#include "platform/exceptions.h"

namespace scandroft {

// What is wrong with a list or collect text.
enum TSearchTextError : std::uint8_t {
  steEmptyItem = 0,            // an empty item in a delimited list
  steNoReplaceDelimiter = 1,   // a delimited entry without a replacement delimiter
  steReplacementCount = 2,     // an entry with the wrong number of replacements
  steUnusableCollect = 3,      // a section collect text the engine cannot use
  steTooLong = 4,              // plain or hex search texts past the length limit
};

// Positions: byte offsets into the box's UTF-16 text (byte indexes counted
// from 1 in a hex delimited list). The message is empty: the main window
// words it by Kind.
class ESearchTextException : public Exception {
 public:
  ESearchTextException(TSearchTextError kind, std::uint8_t editIndex, std::int32_t startPos,
                       std::int32_t endPos)
      : Exception(std::string()), Kind(kind), EditIndex(editIndex), StartPos(startPos),
        EndPos(endPos) {}
  TSearchTextError Kind;
  std::uint8_t EditIndex;
  std::int32_t StartPos, EndPos;
};

// A regex or replacement fault, with the edit box that holds the text.
class EMXMRegexParser : public ERegexParser {
 public:
  EMXMRegexParser(const ERegexParser& e, std::uint8_t editIndex)
      : ERegexParser(e.Message(), e.HelpTopic, e.ErrorStart, e.ErrorEnd), EditIndex(editIndex) {}
  std::uint8_t EditIndex;
};

namespace placeholder_messages {
inline constexpr const char* kReplacementOnly =  // 64522
    "The placeholder %s is only available in the replacement texts of the main action and the "
    "extra processing.  You cannot use it in regular expressions.";
inline constexpr const char* kNotInSectioning =  // 64523
    "The placeholder %s is only available in regular expressions and replacement texts of the "
    "main action and the extra processing.  You cannot use it in the file sectioning.";
inline constexpr const char* kLinesOnly =  // 64524
    "The placeholder %s is only available when the file sectioning type is set to \"line by "
    "line\" or \"do not section; count line numbers\".";
inline constexpr const char* kSectionedOnly =
    "The placeholder %s is only available in the search text of the main action when the files "
    "are sectioned.  Without file sectioning, the line of a match is only known once the match "
    "is found.";
inline constexpr const char* kHelpTopic = "placeholders.html";
}  // namespace placeholder_messages

}  // namespace scandroft
