/*
 * Implements the helpers the fuzz targets share. The sample model is built once from the
 * simulator's description and handed out by reference. ReadEveryText asks the model for each text
 * it forms and swallows only TRangeError. The scratch folder belongs to this process and holds
 * files for readers that take a path. The three reseal routines use TWordView to walk a file's
 * little-endian 16-bit word layout in place, rewrite each check word from the words before it, and
 * stop at the first word they need that lies past the end.
 */
#include "fuzz/FuzzSupport.h"

#include "protocol/ValueConversions.h"
#include "sim/SampleConverter.h"
#include "sim/model/SimModel.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace tvx::fuzz {
namespace {

// Little-endian word access to a byte image; `Has` tells whether word k exists.
struct TWordView {
    TBytes& bytes;
    std::size_t Count() const { return bytes.size() / 2; }
    bool Has(std::size_t k) const { return k < Count(); }
    std::uint16_t Get(std::size_t k) const {
        // Word k is byte 2k as the low half and byte 2k+1 as the high half, so bytes 0x34, 0x12
        // give 0x1234. Count rounds an odd trailing byte away, so a k that passes Has never reads
        // past the vector.
        return static_cast<std::uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    }
    void Set(std::size_t k, std::uint16_t w) {
        bytes[2 * k] = static_cast<std::uint8_t>(w & 0xFF);
        bytes[2 * k + 1] = static_cast<std::uint8_t>(w >> 8);
    }
};

// Only TRangeError is caught; any other exception leaves the call, and the fuzzer reports it as a
// finding.
template <typename F>
void Try(F&& f) {
    try {
        f();
    } catch (const TRangeError&) {
        // The model refused a table that points outside itself: what it promises.
    }
}

} // namespace

const TFrequencyConverter& SampleModel() {
    // A function-local static, built on the first call. If the build throws, the initialisation is
    // not complete, so the next call tries again.
    static const TFrequencyConverter model = [] {
        TFrequencyConverter m;
        const std::string error = BuildModelFromDescription(SampleConverterDescription(), m);
        if (!error.empty()) throw std::runtime_error("sample converter: " + error);
        return m;
    }();
    return model;
}

void ReadEveryText(TFrequencyConverter& model) {
    for (std::size_t m = 0; m < model.LineCount(); ++m) {
        Try([&] { (void)model.MenuNumberText(m, true); });
        Try([&] { (void)model.MenuText(m, true); });
        for (TValueSlot which : {TValueSlot::Value, TValueSlot::Compare, TValueSlot::Default}) {
            Try([&] { (void)model.ValueText(m, which, true); });
            Try([&] { (void)model.TextVariableText(m, which, true); });
        }
        Try([&] { (void)model.UnitText(m, true); });
        Try([&] { (void)model.EqualsDefault(m, true); });
        Try([&] { (void)model.EqualsCompare(m, true); });
    }
    // A second sweep passes parameter-table indices with false. It is capped at 4096 so that a
    // huge table cannot stall one run; the event and error loops below are capped at 1024 for the
    // same reason.
    for (std::size_t p = 0; p < model.ParamTable.size() && p < 4096; ++p)
        Try([&] { (void)model.ValueText(p, TValueSlot::Value, false); });
    Try([&] { (void)model.TypeText(); });
    Try([&] { (void)model.ManufacturerNumberText(); });
    Try([&] { (void)model.ManufacturingTimeText(); });
    Try([&] { (void)model.SoftwareVersionText(true); });
    Try([&] { (void)model.SoftwareVersionText(false); });
    Try([&] { (void)model.OptionText(); });
    Try([&] { (void)model.RatedPowerText(); });
    Try([&] { (void)model.CacheFileName(); });
    for (std::size_t k = 0; k < model.EventTable.size() && k < 1024; ++k) Try([&] { (void)model.EventText(k); });
    for (std::size_t k = 0; k < model.ErrorTable.size() && k < 1024; ++k) Try([&] { (void)model.ErrorText(k); });
}

std::filesystem::path ScratchFolder() {
    static const std::filesystem::path folder = [] {
        // The process id in the name keeps parallel fuzzer processes apart. The folder is created
        // once, and later calls return the cached path.
        auto f = std::filesystem::temp_directory_path() / ("tvx-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

std::filesystem::path WriteScratch(const std::string& name, const TBytes& bytes) {
    const auto file = ScratchFolder() / name;
    // trunc means each call replaces what an earlier run wrote under the same name.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

void ResealParamFile(TBytes& bytes) {
    TWordView v{bytes};
    constexpr std::size_t kHeaderWords = 15;
    // Words per element of the seven sections: identity, menu lines, menu texts,
    // parameters, unit texts, text variables, selector table.
    constexpr std::size_t kEach[] = {1, 3, 1, 5, 1, 2, 1};
    // Layout: 15 header words, then a word that seeds the running total, then seven sections. Each
    // section is a leading count word, count times kEach[s] element words, and a sum word. The
    // last word holds the sealed total.
    std::size_t k = kHeaderWords;
    if (!v.Has(k)) return;
    std::uint16_t total = v.Get(k++);
    for (std::size_t s = 0; s < std::size(kEach); ++s) {
        if (!v.Has(k)) return;
        const std::uint16_t leading = v.Get(k++);
        // Only the identity section's count is stored sealed, with key 1. The other counts are
        // plain, so a leading word of 2 in the menu-line section means 6 words follow.
        const std::size_t count = s == 0 ? UnsealFileWord(leading, 1) : leading;
        std::uint16_t sum = leading;
        for (std::size_t i = 0; i < count * kEach[s]; ++i) {
            if (!v.Has(k)) return;
            sum = static_cast<std::uint16_t>(sum + v.Get(k++));
        }
        if (!v.Has(k)) return;
        // The sum is the leading word plus every element word, wrapping at 16 bits. The same value
        // is added into the total.
        v.Set(k++, sum);
        total = static_cast<std::uint16_t>(total + sum);
    }
    // The final word is the header total plus all seven section sums, sealed with key 0.
    if (v.Has(k)) v.Set(k, SealFileWord(total, 0));
}

void ResealLogFile(TBytes& bytes) {
    TWordView v{bytes};
    constexpr std::size_t kHeaderWords = 14;
    std::size_t k = kHeaderWords;
    if (!v.Has(k + 1)) return;
    // Words 14 and 15 both start the total. They are followed by three plain length-prefixed
    // blocks, each closed by its sum word.
    std::uint16_t total = static_cast<std::uint16_t>(v.Get(k) + v.Get(k + 1));
    k += 2;
    for (int s = 0; s < 3; ++s) {
        if (!v.Has(k)) return;
        const std::uint16_t length = v.Get(k++);
        std::uint16_t sum = length;
        for (std::size_t i = 0; i < length; ++i) {
            if (!v.Has(k)) return;
            sum = static_cast<std::uint16_t>(sum + v.Get(k++));
        }
        if (!v.Has(k)) return;
        v.Set(k++, sum);
        total = static_cast<std::uint16_t>(total + sum);
    }
    if (!v.Has(k + 1)) return;
    const std::uint16_t count = v.Get(k);
    std::uint16_t check = static_cast<std::uint16_t>(count + v.Get(k + 1));
    k += 2;
    // The entry block has a count word and one more word, then four words per entry, so a count of
    // 6 means 24 words before its check word.
    for (std::size_t i = 0; i < std::size_t{count} * 4; ++i) {
        if (!v.Has(k)) return;
        check = static_cast<std::uint16_t>(check + v.Get(k++));
    }
    if (!v.Has(k)) return;
    v.Set(k++, check);
    total = static_cast<std::uint16_t>(total + check);
    if (v.Has(k)) v.Set(k, SealFileWord(total, 0));
}

void ResealCacheFile(TBytes& bytes) {
    TWordView v{bytes};
    // The cache sum starts at zero and skips the 18 header words. Each of the three block lengths
    // is stored sealed with key 1; the raw word enters the sum, and the unsealed value gives the
    // length. The result is sealed with key 1 as well.
    std::size_t k = 18; // the plain and the sealed header
    std::uint16_t sum = 0;
    for (int block = 0; block < 3; ++block) {
        if (!v.Has(k)) return;
        const std::uint16_t raw = v.Get(k++);
        sum = static_cast<std::uint16_t>(sum + raw);
        const std::size_t length = UnsealFileWord(raw, 1);
        for (std::size_t i = 0; i < length; ++i) {
            if (!v.Has(k)) return;
            sum = static_cast<std::uint16_t>(sum + v.Get(k++));
        }
    }
    if (v.Has(k)) v.Set(k, SealFileWord(sum, 1));
}

} // namespace tvx::fuzz
