// The converter's tables and RAM into the model's build, the parameters window's
// rows and every text the model forms. The input is what a table readout collects:
// the 32 directory words, the identity block (a word count, then the words), the
// table area (a word count, then the words) and the RAM (the rest).
#include "fuzz/FuzzSupport.h"
#include "params/ParamGrid.h"
#include "session/LineOutcomes.h"

namespace {

template <typename F>
void Try(F&& f) {
    try {
        f();
    } catch (const tvx::TRangeError&) {
        // A line the tables cannot describe: refused, as promised.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    fuzz::TInput in(data, size);
    TFrequencyConverter model;
    TParamGrid grid(model);
    const TWords directory = in.Words(32);
    const TWords identity = in.Words(in.Word());
    const TWords table = in.Words(in.Word() * 2u);
    TWords ram = in.Words(kRamLength);
    ram.resize(kRamLength);
    try {
        model.SetDirectory(directory);
    } catch (const TRangeError&) {
        return 0;
    }
    model.Identity.Store(identity);
    model.TableImage = table;
    model.RamImage = ram;
    Try([&] { model.Build(); });
    if (model.MenuCount == 0) return 0;

    // What the session and the parameters window do at the end of a re-read of the tables.
    MarkConverterChanges(model, ram);
    grid.BuildRows(0);
    for (std::size_t r = 0; r < grid.RowCount() && r < 4096; ++r) {
        (void)grid.Guards(r);
        for (int c = 0; c < kColumnCount; ++c) (void)grid.CellLook(r, c, r);
    }
    // One heading toggled and one macro filter, picked by the input's length: each
    // rebuilds the rows, and doing them all would slow every run down tenfold.
    grid.ToggleExpanded(size % grid.RowCount());
    grid.ApplyMacro(static_cast<int>(size % 9));
    fuzz::ReadEveryText(model);
    for (std::size_t m = 0; m < model.LineCount() && m < 256; ++m) Try([&] { (void)LineTitle(model, m); });
    Try([&] { model.ApplyAccessRules(); });
    Try([&] { model.CountTextSets(); });
    TNonDefaultSearch search;
    Try([&] { model.FindNextNonDefault(search); });
    return 0;
}
