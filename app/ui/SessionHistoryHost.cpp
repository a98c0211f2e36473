/*
 * Adapts the desktop session to the history window's host interface. Store, Folders, Converter and
 * Commands pass straight through to the session and the main commands. ShowCompare runs the modal
 * comparison dialog and gives it a compare function. Only when comparing against the converter
 * does it also give a loader, which loads the ticked lines into the working set. After a load,
 * WorkingSetLoaded rebuilds the parameter rows so that the window shows the new set.
 */
#include "app/ui/SessionHistoryHost.h"

#include "app/ui/ChildWindows.h"
#include "app/ui/Form_MessageDialog.h"
#include "line/LineBusy.h"
#include "params/ParamCompare.h"
#include "params/ParamFileLoad.h"
#include "params/ui/Form_ParamCompare.h"
#include "params/ui/Form_Parameters.h"
#include "session/Session.h"

namespace tvx {

namespace {

class TSessionHistoryHost final : public IHistoryHost {
public:
    TSessionHistoryHost(TSession& session, IMainCommands& commands, TChildWindows& windows)
        : session_(session), commands_(commands), windows_(windows) {}

    THistoryStore* Store() override { return session_.History(); }
    TCacheFolders Folders() const override { return session_.CacheFolders(); }
    TFrequencyConverter& Converter() override { return session_.Converter(); }
    IMainCommands& Commands() override { return commands_; }

    void ShowCompare(TFrequencyConverter& set, const std::string& name, TFrequencyConverter& other,
                     const std::string& otherName, bool withConverter) override {
        TForm_ParamCompare::TLoader loader;
        // Without the converter the loader stays empty.
        if (withConverter) {
            // The lambda holds this and set by reference. That holds because the dialog using it
            // lives only until exec returns, inside this call.
            loader = [this, &set](const std::vector<std::size_t>& lines) -> std::optional<TFileLoadSummary> {
                // The list is modal, but the line's events run under it.
                if (commands_.LineBusy() || commands_.TablesReading()) {
                    ShowLineBusy(*windows_.messages);
                    return std::nullopt;
                }
                // Loads the chosen lines from set into the session's converter and reports to the
                // messages window. The rows are then rebuilt before the summary goes back.
                TParamFileLoad load(set, session_.Converter());
                const TFileLoadSummary summary = load.LoadLines(lines, *windows_.messages);
                WorkingSetLoaded();
                return summary;
            };
        }
        const QString nameA = QString::fromStdString(name);
        TForm_ParamCompare dialog(
            nameA, nameA, QString::fromStdString(otherName),
            [&set, &other, withConverter] {
                // Against the converter the rows pair as the load of the ticked ones will.
                return CompareSets(set, other, withConverter ? TComparePairing::FileLoad : TComparePairing::MenuNumber);
            },
            loader, windows_.area);
        // Blocks until the dialog closes; the stack references the lambdas hold end with this
        // call.
        dialog.exec();
    }

    void WorkingSetLoaded() override {
        // Rebuilds from row 0, and is skipped when there is no parameters window.
        if (windows_.parameters) windows_.parameters->BuildRows(0);
    }

private:
    TSession& session_;
    IMainCommands& commands_;
    TChildWindows& windows_;
};

} // namespace

std::unique_ptr<IHistoryHost> MakeSessionHistoryHost(TSession& session, IMainCommands& commands,
                                                     TChildWindows& windows) {
    return std::make_unique<TSessionHistoryHost>(session, commands, windows);
}

} // namespace tvx
