#pragma once
// Which system sound goes with a message icon.
#include "base/MessageDialog.h"

namespace tvx {

enum class TBeepKind { Asterisk, Exclamation, Hand };

constexpr TBeepKind BeepKindFor(TIconKind icon) {
    switch (icon) {
    case TIconKind::Warning: return TBeepKind::Exclamation;
    case TIconKind::Error: return TBeepKind::Hand;
    case TIconKind::Information:
    case TIconKind::Question: break;
    }
    return TBeepKind::Asterisk;
}

} // namespace tvx
