/*
 * Routes finish events of an outside regex tool to the handlers set on the link, and provides a
 * link whose every call but Disconnect throws.
 */
#include "ui/regex_tool/regex_tool.h"

namespace scandroft {

const char* const kRegexToolUnavailable = "The regex-building tool is not available on this system.";

void IRegexTool::DispatchEvent(int id, std::vector<TToolValue>& args) {
  if (id == kRegexToolFinishRegex) {
    if (!OnFinishRegex) return;
    // Both arguments are converted before the handler runs, so a failed conversion throws without
    // calling it.
    const WideString regex = args.empty() ? WideString() : args[0].ToWideString();
    const std::uint32_t stringType = args.size() < 2 ? 0 : args[1].ToUInt32();
    OnFinishRegex(*this, regex, stringType);
  } else if (id == kRegexToolFinishAction) {
    if (!OnFinishAction) return;
    // The handler takes the value by reference, so one must exist; its changes stay in the
    // caller's args.
    if (args.empty()) args.emplace_back();
    OnFinishAction(*this, args[0]);
  }
}

namespace {

class TRegexToolUnavailable final : public IRegexTool {
 public:
  void Connect() override { throw ERegexToolError(kRegexToolUnavailable); }
  void Disconnect() override {}
  void IdentifyApp(const WideString&, std::int64_t) override { Connect(); }
  void SendRegex(const TToolValue&) override { Connect(); }
  std::int64_t GetWindowHandle() override {
    // Connect throws, so the return is never reached.
    Connect();
    return 0;
  }
};

}  // namespace

std::unique_ptr<IRegexTool> CreateRegexTool() { return std::make_unique<TRegexToolUnavailable>(); }

}  // namespace scandroft
