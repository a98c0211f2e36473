// The received byte stream: the fuzzer's bytes cut into chunks (with waits between
// them) go into the line engine while the table readout, the log and memory
// readouts and the parameter transfers run on it.
#include "fuzz/LineRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tvx::fuzz::TInput in(data, size);
    tvx::fuzz::TLineRig::Replay(in);
    return 0;
}
