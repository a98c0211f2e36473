#include "fuzz/LineRig.h"

#include "model/DataCache.h"

#include <filesystem>

namespace tvx::fuzz {
namespace {

// The sample converter's table cache, so that a session with it reads only its
// RAM (short seeds, fast runs); a converter of another identity reads its tables
// from the line. The data folder cannot exist (a folder below a plain file), so a
// readout saves into the fallback, where RemoveOtherCaches clears it again: every
// run starts from the same folder.
const std::string& SampleCacheName() {
    static const std::string name = SampleModel().CacheFileName();
    return name;
}

TCacheFolders SampleCache() {
    static const TCacheFolders folders = [] {
        const TCacheFolders f{"/dev/null/tvx-fuzz", ScratchFolder() / "line-cache"};
        std::filesystem::create_directories(f.fallback);
        SaveCache(SampleModel(), f);
        return f;
    }();
    return folders;
}

void RemoveOtherCaches() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SampleCache().fallback, ec))
        if (entry.path().filename() != SampleCacheName()) std::filesystem::remove(entry.path(), ec);
}

} // namespace

TLineRig::TLineRig(std::deque<std::uint8_t> actions)
    : actions_(std::move(actions)),
      readout_(converter_, engine_, journal_, dialog_, outcomes_, nullptr, SampleCache()),
      transfer_(converter_, engine_, outcomes_, nullptr) {
    outcomes_.Attach(engine_, readout_, transfer_);
    outcomes_.Subscribe(*this);
    engine_.SetClock(this);
    engine_.SetReadoutJob(&readout_);
    engine_.SetTransferJob(&transfer_);
}

void TLineRig::Replay(TInput& in) {
    std::deque<std::uint8_t> actions;
    for (int n = in.Byte() % 5; n > 0; --n) actions.push_back(in.Byte());
    TLineRig rig(std::move(actions));
    while (in.Left() > 0) {
        rig.AdvanceMs(in.Byte());
        const std::size_t length = in.Word();
        rig.Deliver(in.Take(length));
    }
    // The line falls silent: the poll timer's lost-connection paths.
    rig.AdvanceMs(3000);
    RemoveOtherCaches();
}

bool TLineRig::Idle() const {
    return !readout_.Running() && !transfer_.Open() && engine_.BusyMode() == TBusyMode::Dispatcher &&
           readoutsClosed_ > 0;
}

void TLineRig::Act() {
    if (transfer_.Open() && transfer_.Finished()) transfer_.Close();
    if (actions_.empty() || !Idle()) return;
    const std::uint8_t action = actions_.front();
    actions_.pop_front();
    switch (action % 8) {
    case 0: readout_.StartReadout(TReadoutMode::Memories); break;
    case 1: readout_.StartReadout(TReadoutMode::EventLog); break;
    case 2: readout_.StartReadout(TReadoutMode::ErrorLog); break;
    case 3:
        transfer_.StartTransfer(TSelectionCode::FullAll, true, 0);
        break;
    case 4:
        transfer_.StartTransfer(TSelectionCode::FullAll, false, 0);
        break;
    case 5:
        transfer_.StartTransfer(TSelectionCode::FullChanged, true, 0);
        break;
    case 6: readout_.StartReadout(TReadoutMode::Tables); break;
    case 7:
        readout_.StartReadout(TReadoutMode::Memories);
        stopAtNextChunk_ = true;
        break;
    }
}

void TLineRig::AdvanceMs(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; ++i) {
        ++now_;
        if (now_ % 100 == 0) engine_.OnTimerTick();
        Act();
    }
}

void TLineRig::Deliver(const TBytes& chunk) {
    if (stopAtNextChunk_) {
        stopAtNextChunk_ = false;
        readout_.Stop();
    }
    engine_.OnChunk(chunk);
    Act();
}

bool TLineRig::Write(const TBytes& frame) {
    if (forward) forward(frame);
    return true;
}

void TLineRig::TablesChanged(TTablesChange change) {
    if (change != TTablesChange::Built && change != TTablesChange::Reread) return;
    grid_.BuildRows(0);
    for (std::size_t r = 0; r < grid_.RowCount(); ++r)
        for (int c = 0; c < kColumnCount; ++c) (void)grid_.CellLook(r, c, 0);
}

} // namespace tvx::fuzz
