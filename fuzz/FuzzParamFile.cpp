// The parameter file reader, then the loaded set through the rows `show` lists, the
// parameter file window's grid and every export writer. A file that fails its check
// words is read a second time with them recomputed, so that mutations reach the
// tables behind the checks.
#include "files/ParamFile.h"
#include "files/ParamRows.h"
#include "fuzz/FuzzSupport.h"
#include "params/ParamGrid.h"
#include "reports/ExportJob.h"

namespace {

void UseSet(tvx::TFrequencyConverter& model, std::size_t pick) {
    using namespace tvx;
    (void)ParamFileRows(model);
    TParamGrid grid(model, TGridView::File);
    grid.BuildRows(0);
    for (std::size_t r = 0; r < grid.RowCount() && r < 4096; ++r)
        for (int c = 0; c < kColumnCount; ++c) (void)grid.CellLook(r, c, r);
    // One format and one set of choices a run, picked by the input's length: all of
    // them every time would make each run five times slower for the same code.
    static constexpr TExportFormat kFormats[] = {TExportFormat::Text, TExportFormat::Csv, TExportFormat::Worksheet,
                                                 TExportFormat::Html};
    TExportSettings choices;
    if ((pick / 4) % 2 == 1) {
        choices.SelectAll = false;
        choices.MenuPoints = false;
        choices.Default = false;
    }
    TExportState state;
    TStringSink sink;
    ExportParamSet(model, choices, kFormats[pick % 4], state, sink);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    TBytes bytes(data, data + size);
    for (int pass = 0; pass < 2; ++pass) {
        TFrequencyConverter model;
        const TParamReadResult result = DecodeParamFile(bytes, model);
        if (result == TParamReadResult::Ok) {
            UseSet(model, size);
            return 0;
        }
        if (result != TParamReadResult::CheckFailed) return 0;
        fuzz::ResealParamFile(bytes);
    }
    return 0;
}
