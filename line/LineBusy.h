#pragma once
// One job holds the line at a time: the refusal every command shows when it would
// start a readout or a transfer while another one runs, or a transfer while no
// identified converter is there to take it.
#include "base/MessageDialog.h"

namespace tvx {

namespace busytext {
inline constexpr const char* Caption = "Figyelem!";
inline constexpr const char* Busy = "Kiolvasás folyamatban!";
inline constexpr const char* BusyLine = "A kiválasztott feladat nem hajtható végre.";
inline constexpr const char* NotIdentified = "Nincs kapcsolat a frekvenciaváltóval!";
inline constexpr const char* NotIdentifiedLine =
    "A paraméterek csak azonosított frekvenciaváltóval cserélhetők.";
} // namespace busytext

// The "Kiolvasás folyamatban!" warning.
void ShowLineBusy(IMessageDialog& dialog);
// The warning of a transfer refused because no identified converter is on the line.
void ShowNotIdentified(IMessageDialog& dialog);

} // namespace tvx
