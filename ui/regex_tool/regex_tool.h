// The link to an outside regex-building tool: the action pane hands it a
// regular expression and takes the edited one back from its finish events.
// No such tool exists on Linux; its one implementation says so.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/exceptions.h"
#include "ui/regex_tool/tool_value.h"

namespace scandroft {

// The tool cannot be reached, or refused a call.
class ERegexToolError : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr int kRegexToolFinishRegex = 201;
inline constexpr int kRegexToolFinishAction = 202;

class IRegexTool {
 public:
  using TFinishRegex = std::function<void(IRegexTool& sender, const WideString& regex, std::uint32_t stringType)>;
  using TFinishAction = std::function<void(IRegexTool& sender, TToolValue& action)>;

  virtual ~IRegexTool() = default;

  // Reaches the tool when not yet connected; ERegexToolError when it
  // cannot be reached.
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  // Each call connects first when needed; a refusal raises ERegexToolError.
  virtual void IdentifyApp(const WideString& caption, std::int64_t window) = 0;
  // The nine-value request array of the action pane.
  virtual void SendRegex(const TToolValue& data) = 0;
  virtual std::int64_t GetWindowHandle() = 0;

  TFinishRegex OnFinishRegex;
  TFinishAction OnFinishAction;

  // Hands one event of the tool to its handler: 201 (the regex as text and
  // its string type) to OnFinishRegex, 202 (the request array's layout) to
  // OnFinishAction; other ids, and events whose handler is not set, are
  // dropped. A missing argument counts as empty. EConvertError when 201's
  // arguments convert to no text or number.
  void DispatchEvent(int id, std::vector<TToolValue>& args);
};

// "The regex-building tool is not available on this system."
extern const char* const kRegexToolUnavailable;

// The tool of this system: Connect and every call raise ERegexToolError
// with kRegexToolUnavailable, so the action pane shows the information
// dialog.
std::unique_ptr<IRegexTool> CreateRegexTool();

}  // namespace scandroft
