#pragma once
// The windows the frame holds, shared by the pieces that make, show and redraw
// them: the ones that live as long as the frame, and the ones made on demand
// (null while closed).
#include "history/ui/Form_History.h"
#include "logs/ui/Form_Log.h"
#include "params/ui/Form_ParamMemory.h"
#include "trend/ui/Form_Trend.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tvx {

class TForm_Entries;
class TForm_MessageDialog;
class TForm_ParamDlRo;
class TForm_ParamExport;
class TForm_ParamModify;
class TForm_ParamPrint;
class TForm_ParamSave;
class TForm_ParamSelect;
class TForm_Parameters;
class TForm_Readout;
class TForm_Terminal;

struct TChildWindows {
    QMdiArea* area = nullptr;
    TForm_MessageDialog* messages = nullptr;
    TForm_Terminal* terminal = nullptr;
    TForm_Entries* entries = nullptr;
    TForm_ParamSelect* select = nullptr;
    TForm_ParamModify* modify = nullptr;
    TForm_Parameters* parameters = nullptr;
    TForm_Readout* readout = nullptr;
    TForm_ParamDlRo* transfer = nullptr;
    TForm_ParamSave* save = nullptr;
    TForm_ParamExport* exportDialog = nullptr;
    TForm_ParamPrint* print = nullptr;
    QPointer<TForm_ParamMemory> memory;
    QPointer<TForm_Trend> trend;
    QPointer<TForm_History> history;
    QPointer<TForm_Log> eventLog;
    QPointer<TForm_Log> errorLog;

    // The converter's event (2) or error (3) log window; null while closed.
    TForm_Log* Log(int tag) const {
        if (tag == TForm_Log::kEventTag) return eventLog.data();
        if (tag == TForm_Log::kErrorTag) return errorLog.data();
        return nullptr;
    }
    // Shown, restored when minimised, the active window, on top.
    void BringForward(QMdiSubWindow* window) const {
        if (!window) return;
        window->show();
        area->setActiveSubWindow(window);
        window->raise();
    }
};

} // namespace tvx
