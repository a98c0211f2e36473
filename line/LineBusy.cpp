#include "line/LineBusy.h"

#include "line/LinkEngine.h"

namespace tvx {

void ShowLineBusy(IMessageDialog& dialog) {
    dialog.QueueLine(busytext::BusyLine);
    dialog.Show(TIconKind::Warning, busytext::Caption, busytext::Busy, btn::Ok);
}

void ShowNotIdentified(IMessageDialog& dialog) {
    dialog.QueueLine(busytext::NotIdentifiedLine);
    dialog.Show(TIconKind::Warning, busytext::Caption, busytext::NotIdentified, btn::Ok);
}

bool RefuseWhileBusy(const TLinkEngine& engine, IMessageDialog& dialog) {
    if (!engine.LineBusy()) return false;
    ShowLineBusy(dialog);
    return true;
}

} // namespace tvx
