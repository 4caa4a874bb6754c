// The hints of the action pane's controls, keyed by component name: the
// short hint (tool tip) and the long one (shown in the assistant), as
// "short|long".
#pragma once

#include <string_view>

namespace scandroft {

// Empty when the control has no hint.
std::string_view ActionControlHint(std::string_view name);

}  // namespace scandroft
