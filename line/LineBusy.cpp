/*
 * Each warning queues its explanatory line first, then shows the caption and headline with a
 * single Ok button.
 */
#include "line/LineBusy.h"

namespace tvx {

void ShowLineBusy(IMessageDialog& dialog) {
    dialog.QueueLine(busytext::BusyLine);
    dialog.Show(TIconKind::Warning, busytext::Caption, busytext::Busy, btn::Ok);
}

void ShowNotIdentified(IMessageDialog& dialog) {
    dialog.QueueLine(busytext::NotIdentifiedLine);
    dialog.Show(TIconKind::Warning, busytext::Caption, busytext::NotIdentified, btn::Ok);
}

} // namespace tvx
