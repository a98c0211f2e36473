#pragma once
// The history window's host over the desktop program's session: its history
// store and table cache, the converter's working set, and the comparison window.
#include "history/ui/Form_History.h"

#include <memory>

namespace tvx {

class TSession;
struct TChildWindows;

std::unique_ptr<IHistoryHost> MakeSessionHistoryHost(TSession& session, IMainCommands& commands,
                                                     TChildWindows& windows);

} // namespace tvx
