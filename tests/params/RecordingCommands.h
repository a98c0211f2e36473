#pragma once
// The main window's commands as the parameter windows' tests see them: records
// what was asked for.
#include "model/FrequencyConverter.h"
#include "params/MainCommands.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tvx::testing {

class RecordingCommands : public IMainCommands {
public:
    struct TTransfer {
        int selection = 0;
        bool download = false;
        std::uint16_t menuIndex = 0;
        bool operator==(const TTransfer&) const = default;
    };

    bool enabled = true;
    bool tablesReading = false;
    bool lineBusy = false;
    // Asked instead of `lineBusy` when set: a test with a real line answers from it.
    std::function<bool()> lineBusyQuery;
    bool tablesIn = true;
    std::vector<TMainCommand> run;
    int holdoff = 0;
    std::vector<TTransfer> transfers;
    // A copy of every set handed to the export dialog, as it was then.
    std::vector<TFrequencyConverter> exports;
    std::vector<TFrequencyConverter> prints;

    bool CommandEnabled(TMainCommand) const override { return enabled; }
    bool TablesReading() const override { return tablesReading; }
    bool LineBusy() const override { return lineBusyQuery ? lineBusyQuery() : lineBusy; }
    bool TablesIn() const override { return tablesIn; }
    void RunCommand(TMainCommand command) override { run.push_back(command); }
    void SetSendHoldoff(int frames) override { holdoff = frames; }
    void StartTransfer(TSelectionCode selection, bool download, std::uint16_t menuIndex) override {
        transfers.push_back({CodeNumber(selection), download, menuIndex});
    }
    void ShowExport(TFrequencyConverter& model) override { exports.push_back(model); }
    void ShowPrint(TFrequencyConverter& model) override { prints.push_back(model); }
};

} // namespace tvx::testing
