/*
 * Provides the harness around the readout tests: TSimLine connects a converter simulator to a
 * TReadoutRig, forwarding each frame the rig's writer records to the simulator and collecting the
 * simulator's bytes in fromSim. Step advances the simulator by one millisecond, feeds every
 * complete frame to the engine, moves the rig's clock and fires the engine's timer every 100
 * steps; Run, RunUntil and ConnectAndRead are loops over Step. The rig decodes the frames it sent
 * into addresses and counts, LogWordsDiffer checks a log hand-over against the simulator, and
 * Sample parses the bundled description once.
 */
#include "tests/readout/ReadoutTestSupport.h"

#include "sim/SampleConverter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tvx::readouttest {

namespace {

// Sent request payloads: 'P', two key bytes, code, address high and low, value words.
template <typename T, typename F>
std::vector<T> Sent(const TRecWriter& writer, std::uint8_t code, F field) {
    std::vector<T> out;
    for (std::size_t i = 0; i < writer.frames.size(); ++i) {
        const TBytes p = writer.Payload(i);
        if (p.size() >= 8 && p[3] == code) out.push_back(static_cast<T>(field(p)));
    }
    return out;
}

} // namespace

std::vector<std::uint16_t> TReadoutRig::SentCounts(std::uint8_t code) const {
    return Sent<std::uint16_t>(writer, code, [](const TBytes& p) { return HighFirstWord(p[6], p[7]); });
}

std::vector<std::uint32_t> TReadoutRig::SentAddresses(std::uint8_t code) const {
    return Sent<std::uint32_t>(writer, code, [](const TBytes& p) { return HighFirstWord(p[4], p[5]); });
}

void TReadoutRig::AnswerConverterCheck(const TWords& identity) {
    FeedPayload(enginetest::RowPayload(0, ""));
    ASSERT_FALSE(writer.frames.empty());
    ASSERT_EQ(writer.LastPayload().at(3), req::Identify);
    // Places the identity so that it ends at kIdentityEnd: an 8-word identity starts at
    // kIdentityEnd - 8. Each answer is fed only after the request it answers has been checked as
    // the last one sent.
    const auto start = static_cast<std::uint16_t>(kIdentityEnd - identity.size());
    FeedPayload(enginetest::WordsPayload(msg::Configuration, enginetest::Directory(start)));
    ASSERT_EQ(writer.LastPayload().at(3), req::ReadConfig);
    FeedPayload(enginetest::WordsPayload(msg::ConfigWords, identity));
}

std::string LogWordsDiffer(const TWords& words, const TConverterSim& sim, std::size_t base, std::uint16_t status) {
    if (words.size() != 1025) return "not 1025 words";
    // The status low byte is the count, and the high byte minus the count, modulo 256, is the
    // first slot: status 0x0103 gives count 3 and first slot 254, so slots 254, 255, 0 and 1 are
    // checked, count + 1 in all.
    const std::size_t count = status & 0xFF;
    const std::size_t first = ((status >> 8) + 256 - count) % 256;
    bool any = false;
    for (std::size_t n = 0; n <= count; ++n) {
        const std::size_t slot = (first + n) % 256;
        for (std::size_t w = 0; w < 4; ++w) {
            const std::uint16_t want = sim.ExtendedWord(base + 4 * slot + w);
            if (words[4 * slot + w] != want)
                return "slot " + std::to_string(slot) + " word " + std::to_string(w) + ": " +
                       std::to_string(words[4 * slot + w]) + " instead of " + std::to_string(want);
            any = any || want != 0;
        }
    }
    // A read in which every checked word is zero fails unless the count is zero.
    return any || count == 0 ? "" : "every entry read is empty";
}

const TSimDescription& Sample() {
    static const TSimDescription d = [] {
        TSimDescription out;
        std::string error;
        if (!ParseSimDescription(SampleConverterDescription(), out, error)) ADD_FAILURE() << error;
        return out;
    }();
    return d;
}

TSimLine::TSimLine(const TSimDescription& description, const TCacheFolders& folders, TSimOptions options)
    : rig(folders) {
    std::string error;
    sim = TConverterSim::Create(
        description, options,
        [this](std::span<const std::uint8_t> b) { fromSim.insert(fromSim.end(), b.begin(), b.end()); }, error);
    EXPECT_TRUE(sim) << error;
    if (sim) rig.writer.forward = [this](const TBytes& frame) { sim->OnBytesFromPc(frame); };
}

bool TSimLine::RunUntil(const std::function<bool()>& done, int maxMs) {
    for (int i = 0; i < maxMs; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

void TSimLine::Run(int ms) {
    for (int i = 0; i < ms; ++i) Step();
}

bool TSimLine::ConnectAndRead(int maxMs) {
    const std::size_t before = rig.host.closed.size();
    return RunUntil([&] { return rig.host.closed.size() > before && !rig.readout.Running(); }, maxMs);
}

void TSimLine::Step() {
    sim->AdvanceMs(1);
    for (;;) {
        // Only complete frames ending in kFrameEnd reach the engine; a partial frame waits in
        // fromSim for a later step.
        const auto end = std::find(fromSim.begin(), fromSim.end(), kFrameEnd);
        if (end == fromSim.end()) break;
        const TBytes chunk(fromSim.begin(), end + 1);
        fromSim.erase(fromSim.begin(), end + 1);
        rig.engine.OnChunk(chunk);
    }
    rig.clock.now = ++ms_;
    if (ms_ % 100 == 0) rig.engine.OnTimerTick();
    if (afterStep) afterStep();
}

} // namespace tvx::readouttest
