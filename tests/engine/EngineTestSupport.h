#pragma once
// Recorders for the line core's reporting seams, frame builders, and a rig that
// puts a converter model, a terminal and the engine together.
#include "model/FrequencyConverter.h"
#include "protocol/FrameCodec.h"
#include "line/LinkEngine.h"
#include "line/LinkJournal.h"
#include "tests/support/LinkEngineProbe.h"
#include "terminal/TerminalState.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tvx::enginetest {

struct TEntry {
    TEntryKind kind;
    std::string text;
    std::uint32_t colour;
    bool operator==(const TEntry&) const = default;
};

class TRecJournal final : public IJournal {
public:
    void AddEntry(TEntryKind kind, const std::string& text, std::uint32_t colour) override {
        entries.push_back({kind, text, colour});
    }
    int Count(const std::string& text) const;
    std::vector<TEntry> entries;
};

class TRecStatusBar final : public IStatusBar {
public:
    void SetPanel(int panel, const std::string& text) override { panels[panel] = text; }
    std::map<int, std::string> panels;
};

class TRecEvents final : public ILinkEvents {
public:
    void ParameterChangedInConverter(std::uint16_t menuIndex) override { changed.push_back(menuIndex); }
    void StartTableReadout(TReadoutMode mode) override { readouts.push_back(mode); }
    void FocusTerminal() override { ++focus; }
    void ShowConnectionLostPanel(TBusyMode busyMode) override { lostPanels.push_back(busyMode); }
    std::vector<std::uint16_t> changed;
    std::vector<TReadoutMode> readouts;
    int focus = 0;
    std::vector<TBusyMode> lostPanels;
};

class TRecSearch final : public IPortSearch {
public:
    bool SearchEnabled() const override { return enabled; }
    void ScanStep() override { ++steps; }
    std::string CurrentPortName() const override { return port; }
    bool enabled = false;
    int steps = 0;
    std::string port = "COM7";
};

// Records the frames a busy mode hands over.
class TRecJob final : public ILineJob {
public:
    void OnFrame(std::uint8_t type) override {
        types.push_back(type);
        if (onFrame) onFrame(type);
    }
    std::vector<std::uint8_t> types;
    std::function<void(std::uint8_t)> onFrame;
};

// Time that moves only when a test says so.
class TManualClock final : public ILineClock {
public:
    std::uint64_t NowMs() const override { return now; }
    std::uint64_t now = 0;
};

// Keeps what is written; a closed writer refuses.
class TRecWriter final : public ILineWriter {
public:
    bool IsOpen() const override { return open; }
    bool Write(const TBytes& frame) override {
        frames.push_back(frame);
        if (forward) forward(frame);
        return true;
    }
    // The payload of sent frame i, decoded again.
    TBytes Payload(std::size_t i) const;
    TBytes LastPayload() const { return Payload(frames.size() - 1); }
    bool open = true;
    std::vector<TBytes> frames;
    std::function<void(const TBytes&)> forward; // the far end of the line, if any
};

// A display payload: 'M', a spare byte, the status, 16 bytes, the echo address, two result bytes.
TBytes DisplayPayload(std::uint8_t status, const TBytes& cells = {}, std::uint16_t echo = 0);
// A display line of row `row` (0-3) showing `text` (ASCII), padded with spaces.
TBytes RowPayload(int row, const std::string& text);
// A words answer ('C', 'c', 'd', 'e'): type, four unused bytes, the words high byte first.
TBytes WordsPayload(std::uint8_t type, const TWords& words);
TBytes Frame(const TBytes& payload);
TBytes Concat(const std::vector<TBytes>& parts);

// A directory the model accepts: empty regions, the identity block at `identityStart`.
TWords Directory(std::uint16_t identityStart = 0x7F60, std::uint16_t statusAddress = 0x0100);
// An identity block of `length` words whose last 16 are the identification words,
// starting with the software version word.
TWords IdentityBlock(std::size_t length, std::uint16_t version, std::uint16_t serial);

struct TRig {
    TFrequencyConverter converter;
    TTerminalState terminal;
    TRecWriter writer;
    TRecJournal journal;
    TRecStatusBar status;
    TRecEvents events;
    TRecSearch search;
    TManualClock clock;
    TLinkJournal news{journal, status};
    TLinkEngine engine{converter, terminal, writer, news, events, &search};

    TRig() { engine.SetClock(&clock); }
    void Feed(const TBytes& chunk) { engine.OnChunk(chunk); }
    void FeedPayload(const TBytes& payload) { engine.OnChunk(Frame(payload)); }
    void Display(const std::string& text = "", int row = 0) { FeedPayload(RowPayload(row, text)); }
    // Puts a block read on the line, as the dispatcher or a readout does.
    void SendRead(std::uint8_t code, std::uint32_t address, std::uint16_t count) {
        TRequest& r = engine.Queue().ReplaceWith(code);
        r.Address = address;
        r.Value1 = count;
        engine.SendNextRequest();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) engine.OnTimerTick();
    }
};

} // namespace tvx::enginetest
