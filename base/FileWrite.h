#pragma once
// The program's one way of writing a file it keeps (settings, parameter files,
// logs, the terminal memory, the table cache, exports): the bytes go to a new
// file in the same folder, which is renamed over the old one only once it is
// completely on disk. A failure at any point leaves the old file as it was and
// no temporary file behind.
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tvx {

// The points at which a write can fail, in the order they are passed.
enum class TWriteStep {
    Inspect,     // the target is no regular file, is read-only, or its folder is not writable
    Create,      // the temporary file cannot be made
    Write,       // one write of a piece (a piece may take several)
    Permissions, // the old file's permissions cannot be given to the new one
    Sync,        // the bytes do not reach the disk
    Close,
    Rename,
};

struct TWriteFailure {
    TWriteStep step = TWriteStep::Inspect;
    std::string why;
};

// Writes `pieces` one after the other; `afterPiece` (optional) is told after each
// piece is written, for a progress bar. An existing file without any write
// permission bit counts as read-only and is refused, even for a user whom the
// system would let write it. A link is followed: the file it names is replaced.
// Returns false on any failure; `failure` (optional) then says where and why.
bool WriteFileReplacing(const std::string& path, std::span<const std::string_view> pieces,
                        const std::function<void(std::size_t piece)>& afterPiece, TWriteFailure* failure);

// For tests of what a failing disk does: the hook is asked before every step
// (before every single write call for TWriteStep::Write) and makes the step fail
// when it returns true, as a full disk would. Empty (the default): no faults.
using TWriteFaultHook = std::function<bool(TWriteStep step)>;
void SetWriteFaultHook(TWriteFaultHook hook);

} // namespace tvx
