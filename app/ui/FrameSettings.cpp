/*
 * Converts between the main frame's geometry and the settings record. ApplyFrameSettings runs at
 * start and either maximises the frame or restores its client size and position.
 * StoreWindowSettings writes the frame's state back and asks each existing child window for its
 * own section. Both directions take the menu bar and status bar off the height in the same way, so
 * a stored client height comes back unchanged.
 */
#include "app/ui/FrameSettings.h"

#include "model/ui/Form_Entries.h"
#include "params/ui/Form_Parameters.h"
#include "reports/ui/Form_ParamExport.h"
#include "reports/ui/Form_ParamPrint.h"
#include "terminal/ui/Form_Terminal.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace tvx {

namespace {

// Clamps into the int16 range before narrowing, so 40000 is stored as 32767 and -40000 as -32768,
// rather than wrapping around.
std::int16_t ToField(int value) {
    return static_cast<std::int16_t>(std::clamp(value, int(std::numeric_limits<std::int16_t>::min()),
                                                int(std::numeric_limits<std::int16_t>::max())));
}

// Uses the bars' size hints, not their current geometry. Storing and applying subtract the same
// sum, so the two stay consistent while the hints do not change.
int BarsHeight(const QMainWindow& frame) {
    return frame.menuBar()->sizeHint().height() + frame.statusBar()->sizeHint().height();
}

} // namespace

QSize FrameClientSize(const QMainWindow& frame) {
    return {frame.width(), frame.height() - BarsHeight(frame)};
}

void SetFrameClientSize(QMainWindow& frame, int width, int height) {
    frame.resize(width, height + BarsHeight(frame));
}

void ApplyFrameSettings(QMainWindow& frame, const TMainWindowSettings& main) {
    // A maximised record applies none of the stored width, height or position. The maximised flag
    // is OR-ed into the current state so that other state flags stay set.
    if (main.Size) {
        frame.setWindowState(frame.windowState() | Qt::WindowMaximized);
        return;
    }
    SetFrameClientSize(frame, main.Width, main.Height);
    frame.move(main.Left, main.Top);
}

void StoreWindowSettings(const QMainWindow& frame, const TChildWindows& windows, TSettings& settings) {
    auto& main = settings.Tarvolinex;
    main.Size = frame.isMaximized();
    // While maximised, the four geometry fields keep whatever values the settings already held.
    if (!main.Size) {
        const QSize client = FrameClientSize(frame);
        main.Width = ToField(client.width());
        main.Height = ToField(client.height());
        main.Left = ToField(frame.x());
        main.Top = ToField(frame.y());
    }
    // A null window pointer leaves that window's section of the settings untouched.
    if (windows.terminal) windows.terminal->StoreSettings(settings.Terminal);
    if (windows.parameters) {
        settings.Parameters = windows.parameters->CurrentSettings();
        settings.Parameters.Visible = !windows.parameters->isHidden();
    }
    if (windows.exportDialog) settings.Export = windows.exportDialog->CurrentSettings();
    if (windows.print) settings.Print = windows.print->CurrentSettings();
    if (windows.entries) {
        settings.Entries = windows.entries->CurrentSettings();
        settings.Entries.Visible = !windows.entries->isHidden();
    }
}

} // namespace tvx
