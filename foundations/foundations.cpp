#include "foundations/foundations.h"

namespace scandroft {

void InitFoundations() {
}

}  // namespace scandroft
