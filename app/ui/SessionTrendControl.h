#pragma once
// The trend window over the session's live trend. Made here, where the window is:
// session/ lies a row below the window and may not include it, and the window
// reaches the session only through ITrendControl, as trend/ is below the session.
#include "trend/ui/Form_Trend.h"

#include <memory>

namespace tvx {

class TSession;

// The session's live trend as the window sees it; opens it when made, closes it when gone.
std::unique_ptr<ITrendControl> MakeSessionTrendControl(TSession& session);

} // namespace tvx
