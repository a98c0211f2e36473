#pragma once
// Serves an emulated converter on a pseudo-terminal, so that any serial terminal
// program (or the desktop program) can open the slave side as its port.
#include "sim/ConverterSim.h"
#include "sim/SimImage.h"

#include <atomic>
#include <memory>
#include <string>

namespace tvx {

class TSimPtyServer {
public:
    TSimPtyServer() = default;
    ~TSimPtyServer();
    TSimPtyServer(const TSimPtyServer&) = delete;
    TSimPtyServer& operator=(const TSimPtyServer&) = delete;

    // Opens the pseudo-terminal (raw, 19200 baud 8N1 on the slave side).
    bool Open(std::string& error);
    const std::string& SlavePath() const { return m_slavePath; }
    // A symbolic link to the slave path; removed again when the server closes.
    bool MakeLink(const std::string& path, std::string& error);

    // The simulator writes its bytes to the pseudo-terminal through this sink.
    TConverterSim::TSink Sink();
    // Bursty delivery, as from an adapter's buffer or a busy machine: the bytes are
    // held and written in bursts, each up to `maxHoldMs` after the last (seeded).
    void SetBursts(std::uint32_t maxHoldMs, std::uint64_t seed);
    // Runs the simulator on the wall clock until `stop` becomes true.
    void Serve(TConverterSim& sim, const std::atomic<bool>& stop);
    // One step: waits up to `maxWaitMs` for bytes, hands them over, advances the clock.
    void Step(TConverterSim& sim, int maxWaitMs);
    void Close();

    std::uint64_t BytesDropped() const { return m_dropped; }

private:
    void WriteOut(std::span<const std::uint8_t> bytes);

    int m_master = -1;
    int m_slaveKeep = -1; // keeps the slave open so the master never sees a hang-up
    std::string m_slavePath;
    std::string m_link;
    std::uint64_t m_dropped = 0;
    std::int64_t m_lastMicros = -1;
    std::uint32_t m_burstHoldMs = 0;
    std::unique_ptr<TSimRandom> m_burstRandom;
    TBytes m_held;
    std::int64_t m_releaseMicros = 0;
};

} // namespace tvx
