#pragma once
// What the fuzz targets and the seed generator share: a reader over the fuzzer's
// bytes, do-nothing report sinks, the sample converter's model, a scratch file for
// the readers that only take a path, and the "reseal" of the framed file formats:
// the check words recomputed so that mutated files get past their checks and reach
// the code behind them.
#include "base/Reports.h"
#include "model/FrequencyConverter.h"
#include "protocol/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tvx::fuzz {

// Hands out the input front to back; past the end it gives zeros and empty ranges.
class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint16_t Word() {
        const std::uint8_t lo = Byte();
        return static_cast<std::uint16_t>(lo | (Byte() << 8));
    }
    TBytes Take(std::size_t n) {
        n = std::min(n, size_ - pos_);
        TBytes out(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return out;
    }
    TWords Words(std::size_t n) {
        TWords out;
        out.reserve(std::min(n, Left() / 2));
        for (std::size_t i = 0; i < n && Left() >= 2; ++i) out.push_back(Word());
        return out;
    }
    std::string Rest() {
        std::string out(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        return out;
    }
    std::size_t Left() const { return size_ - pos_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

class TNullJournal final : public IJournal {
public:
    void AddEntry(TEntryKind, const std::string&, std::uint32_t) override {}
};

class TNullStatusBar final : public IStatusBar {
public:
    void SetPanel(int, const std::string&) override {}
};

// The simulator's sample converter as a table readout builds it (built once).
const TFrequencyConverter& SampleModel();

// Every text the model forms for its lines, identity, events and errors; each
// read may refuse with TRangeError (the tables are not trusted), nothing else.
void ReadEveryText(TFrequencyConverter& model);

// A file of this process under the temporary folder, rewritten on every call.
std::filesystem::path ScratchFolder();
std::filesystem::path WriteScratch(const std::string& name, const TBytes& bytes);

// Recompute the check words of a parameter file, a log file and a table cache file
// in place. Bytes that do not reach a check word are left as they are.
void ResealParamFile(TBytes& bytes);
void ResealLogFile(TBytes& bytes);
void ResealCacheFile(TBytes& bytes);

} // namespace tvx::fuzz
