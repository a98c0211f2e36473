#pragma once
// The words of the line's news (TLinkNews): which journal lines and status bar
// panels each one shows. The engine only says what happened; this is the one place
// that knows the texts, for both programs.
#include "base/Reports.h"
#include "line/LinkInterfaces.h"

namespace tvx {

// The journal and status bar texts of the line.
namespace linktext {
inline constexpr const char* ConverterConnected = "Frekvenciaváltó csatlakoztatva";
inline constexpr const char* ProgConnected = "Programozó terminál csatlakoztatva";
inline constexpr const char* ProgDisconnected = "Programozó terminál lecsatlakoztatva";
inline constexpr const char* OperConnected = "Kezelői terminál csatlakoztatva";
inline constexpr const char* OperDisconnected = "Kezelői terminál lecsatlakoztatva";
inline constexpr const char* BothTerminals =
    "Programozó terminál és Kezelői terminál együttes használata mellett a Tarvolinex program nem tud "
    "kommunikálni a frekvenciaváltóval!";
inline constexpr const char* ConnectionLost = "Megszakadt a kapcsolat a frekvenciaváltóval";
inline constexpr const char* NoConnection = "Nincs kapcsolat";
inline constexpr const char* ConnectionOk = "Kapcsolat rendben";
inline constexpr const char* ConverterPrefix = "Frekvenciaváltó: ";
// A check after a break (or at a job's end) found another converter on the line.
inline constexpr const char* ConverterChanged = "A frekvenciaváltó megváltozott";
} // namespace linktext

class TLinkJournal final : public ILinkNews {
public:
    TLinkJournal(IJournal& journal, IStatusBar& statusBar) : journal_(journal), statusBar_(statusBar) {}

    void Tell(TLinkNews news) override;
    void ShowConverter(const TFrequencyConverter& converter) override;

private:
    IJournal& journal_;
    IStatusBar& statusBar_;
};

} // namespace tvx
