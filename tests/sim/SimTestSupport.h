#pragma once
// Shared pieces of the simulator tests: the sample description and a small PC side
// that talks to an in-process simulator through the byte interface.
#include "protocol/DisplayFrame.h"
#include "protocol/FrameCodec.h"
#include "protocol/TextCodec.h"
#include "sim/ConverterSim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tvx::simtest {

inline const TSimDescription& Sample() {
    static const TSimDescription d = [] {
        TSimDescription out;
        std::string error;
        if (!LoadSimDescription(TVX_SIM_SAMPLE, out, error)) ADD_FAILURE() << error;
        return out;
    }();
    return d;
}

// A text of converter words read the way the PC reads menu, event and error texts.
inline std::string ReadConverterText(const TWords& words, std::size_t start) {
    std::string bytes;
    for (std::size_t i = start; i < words.size(); ++i) {
        const std::uint16_t w = words[i];
        if (w >> 8) {
            bytes += static_cast<char>(w & 0xFF);
            bytes += static_cast<char>(w >> 8);
        } else {
            if (w & 0xFF) bytes += static_cast<char>(w & 0xFF);
            break;
        }
    }
    return Cp1250ToUtf8(bytes);
}

// Characters of fixed words: low byte first, zero bytes left out.
inline std::string ReadFixedText(const std::uint16_t* words, std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) {
        if (words[i] & 0xFF) bytes += static_cast<char>(words[i] & 0xFF);
        if (words[i] >> 8) bytes += static_cast<char>(words[i] >> 8);
    }
    return Cp1250ToUtf8(bytes);
}

struct TReceived {
    std::uint64_t time;
    std::uint8_t type;
    TBytes payload;
};

// The PC's end of an in-process line: cuts frames at their end byte and decodes them.
class TLine {
public:
    explicit TLine(const TSimDescription& d = Sample(), TSimOptions options = Unpaced()) {
        std::string error;
        sim = TConverterSim::Create(d, options, [this](std::span<const std::uint8_t> b) { OnBytes(b); }, error);
        EXPECT_TRUE(sim) << error;
    }
    static TSimOptions Unpaced() {
        TSimOptions o;
        o.paced = false;
        return o;
    }

    void OnBytes(std::span<const std::uint8_t> bytes) {
        byteTimes.push_back({sim ? sim->NowMicros() : 0, bytes.size()});
        rx.insert(rx.end(), bytes.begin(), bytes.end());
        for (;;) {
            const auto end = std::find(rx.begin(), rx.end(), kFrameEnd);
            if (end == rx.end()) return;
            TBytes frame(rx.begin(), end + 1);
            rx.erase(rx.begin(), end + 1);
            TReceived r{sim ? sim->NowMicros() : 0, 0, {}};
            r.type = DecodeFrame(std::span<const std::uint8_t>(frame), r.payload);
            frames.push_back(std::move(r));
        }
    }

    // Advances the simulated clock in 1 ms steps until a frame after `from` passes
    // the test; its index, or -1 after `maxMs`.
    int WaitFor(const std::function<bool(const TReceived&)>& pred, std::uint32_t maxMs, std::size_t from) {
        for (std::uint32_t ms = 0; ms <= maxMs; ++ms) {
            for (std::size_t i = from; i < frames.size(); ++i)
                if (pred(frames[i])) return static_cast<int>(i);
            sim->AdvanceMs(1);
        }
        return -1;
    }
    int WaitType(std::uint8_t type, std::uint32_t maxMs = 2000) { return WaitFor([type](const TReceived& r) { return r.type == type; }, maxMs, frames.size()); }

    void Send(std::uint8_t code, std::uint16_t address, std::vector<std::uint16_t> values = {0},
              std::uint8_t key0 = 0, std::uint8_t key1 = 0) {
        const TBytes payload = BuildRequestPayload(key0, key1, code, address, values);
        const TBytes frame = EncodeFrame(payload);
        sim->OnBytesFromPc(frame);
    }
    void SendIdle(std::uint8_t key0 = 0, std::uint8_t key1 = 0) {
        const TBytes frame = EncodeFrame(BuildIdlePayload(key0, key1));
        sim->OnBytesFromPc(frame);
    }

    // Waits for the PC's turn (a display frame), sends the request and returns the
    // index of the first frame of `answerType` that follows, or -1.
    int Request(std::uint8_t code, std::uint16_t address, std::vector<std::uint16_t> values, std::uint8_t answerType) {
        if (WaitType(msg::Display) < 0) return -1;
        const std::size_t from = frames.size();
        Send(code, address, std::move(values));
        return WaitFor([answerType](const TReceived& r) { return r.type == answerType; }, 2000, from);
    }

    // The first display line frame (status below 0x20) after `from` whose echo is `address`.
    int WaitEcho(std::uint16_t address, std::size_t from, std::uint32_t maxMs = 2000) {
        return WaitFor(
            [address](const TReceived& r) {
                return r.type == msg::Display && r.payload.size() >= display::WithResult &&
                       r.payload[display::Status] < 0x20 && DisplayEchoAddress(r.payload) == address;
            },
            maxMs, from);
    }

    std::unique_ptr<TConverterSim> sim;
    TBytes rx;
    std::vector<TReceived> frames;
    std::vector<std::pair<std::uint64_t, std::size_t>> byteTimes;
};

} // namespace tvx::simtest
