#pragma once
// A converter emulated in-process and read as the program reads it: the tables and
// the RAM when it is connected, the three parameter memories on request.
#include "sim/SampleConverter.h"
#include "tests/readout/ReadoutTestSupport.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx::memorytest {

// The sample converter with `memories` (the lines of a [memories] section) in
// place of its own parameter memories.
inline TSimDescription SampleWithMemories(const std::string& memories) {
    std::string text(SampleConverterDescription());
    const auto begin = text.find("[memories]");
    const auto end = text.find("\n[", begin + 1);
    if (begin == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "the sample has no [memories] section";
        return readouttest::Sample();
    }
    text.replace(begin, end - begin, "[memories]\n" + memories + "\n");
    TSimDescription d;
    std::string error;
    if (!ParseSimDescription(text, d, error)) ADD_FAILURE() << error;
    return d;
}

struct TConnectedConverter {
    explicit TConnectedConverter(const TSimDescription& description,
                                 TSimOptions options = readouttest::TSimLine::Unpaced())
        : line(description, TCacheFolders::Under(folder.Path()), options) {}

    readouttest::TReadoutRig& Rig() { return line.rig; }
    TFrequencyConverter& Model() { return line.rig.converter; }
    // Identifies the converter and reads its tables and RAM.
    bool Connect() { return line.sim && line.ConnectAndRead(); }
    // Reads the three memories (readout mode 1) to the end; their words.
    TWords ReadMemories() {
        const std::size_t before = line.rig.host.memories.size();
        if (!line.rig.readout.StartReadout(TReadoutMode::Memories) || !line.ConnectAndRead() ||
            line.rig.host.memories.size() != before + 1)
            return {};
        return line.rig.host.memories.back();
    }
    // Word i of the converter's own memory n (0-2).
    std::uint16_t MemoryWord(int n, std::size_t i) const {
        return line.sim->ExtendedWord(1024 * static_cast<std::size_t>(n + 1) + i);
    }

    test::TTempFolder folder;
    readouttest::TSimLine line;
};

} // namespace tvx::memorytest
