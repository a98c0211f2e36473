// The terminal memory file reader, then the terminal taking the image it read.
#include "fuzz/FuzzSupport.h"
#include "terminal/TerminalMemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    const auto file = fuzz::WriteScratch("fuzz.mem", TBytes(data, data + size));
    TTerminalMemory image{};
    (void)ReadMemoryFile(file, image);
    // The terminal's own load, as the memory commands run it.
    TTerminalState state;
    TScriptedMessageDialog messages;
    TTerminalMemoryFile memoryFile(state, messages, fuzz::ScratchFolder() / "default.mem");
    (void)memoryFile.LoadMemoryFile(file.string());
    return 0;
}
