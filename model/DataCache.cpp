/*
 * Reads, checks, writes and looks up a converter's cache file. The file holds a plain header, a
 * sealed copy of it, three length-prefixed sealed blocks (identity, directory, table image) and a
 * final sealed sum of the raw words of those blocks. CacheFileBytes and ReadCacheFile must keep
 * the same layout, seal selectors and sum. LoadCache accepts a file only when it parses and
 * matches the converter's identification, directory and table length, and it replaces only
 * TableImage.
 */
#include "model/DataCache.h"

#include "base/FileWrite.h"

#include "model/FrequencyConverter.h"
#include "protocol/ValueConversions.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tvx {

namespace {

// The largest file the format can describe: two 16-bit lengths and the fixed parts.
constexpr std::uintmax_t kMaxCacheBytes = 2 * (2 * kCacheHeaderWords + 4 + 2 * 65535u + 32);
// Indices into the identification words that LoadCache compares between the file and the
// converter.
constexpr std::array<std::size_t, 8> kIdentifyingWords{0, 1, 4, 6, 8, 9, 10, 11};

std::uint16_t Seal(std::size_t value, std::size_t selector) {
    return SealFileWord(static_cast<std::uint16_t>(value), static_cast<std::uint16_t>(selector));
}

// Packs kCacheHeader two characters per word, low byte first; WordsText reverses this.
TWords HeaderWords() {
    TWords words(kCacheHeaderWords);
    const char* text = kCacheHeader;
    for (std::size_t i = 0; i < kCacheHeaderWords; ++i)
        words[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(text[2 * i]) |
                                              (static_cast<unsigned char>(text[2 * i + 1]) << 8));
    return words;
}

std::string WordsText(const TWords& words) {
    std::string text;
    for (const auto w : words) {
        text.push_back(static_cast<char>(w & 0xFF));
        text.push_back(static_cast<char>(w >> 8));
    }
    return text;
}

// Reads little-endian words from a byte image, counting how far it got.
class TWordReader {
public:
    // Keeps a reference only, so the byte image must outlive the reader.
    explicit TWordReader(const TBytes& bytes) : bytes_(bytes) {}
    bool Next(std::uint16_t& word) {
        // At the end, or with a single byte left, this fails without moving.
        if (at_ + 2 > bytes_.size()) return false;
        word = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }

private:
    const TBytes& bytes_;
    std::size_t at_ = 0;
};

void Put(TBytes& out, std::uint16_t word) {
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

// Reads one sealed block, adding the raw words to `sum`.
bool ReadSealed(TWordReader& in, std::size_t count, TWords& out, std::uint16_t& sum) {
    out.assign(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t raw = 0;
        if (!in.Next(raw)) return false;
        // The sum adds the words as stored, before unsealing, which matches CacheFileBytes summing
        // the sealed words it writes.
        sum = static_cast<std::uint16_t>(sum + raw);
        // Each word is unsealed with its index within the block.
        out[i] = UnsealFileWord(raw, static_cast<std::uint16_t>(i));
    }
    return true;
}

} // namespace

std::string ReadCacheFile(const std::filesystem::path& file, TCacheContents& contents) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Errors are returned as message text, and an empty string means success.
    if (ec) return "A fájl nem nyitható meg";
    if (size > kMaxCacheBytes) return "A fájl túl hosszú";
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return "A fájl nem nyitható meg";
    const TBytes bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    TWordReader in(bytes);
    const char* shortFile = "A fájl csonka";

    TWords header(kCacheHeaderWords), sealedHeader(kCacheHeaderWords);
    for (auto& w : header)
        if (!in.Next(w)) return shortFile;
    const std::string headerText = WordsText(header);
    // The plain header only has to start with this text, but its sealed copy below must match it
    // exactly.
    if (headerText.rfind("Tarvolinex", 0) != 0) return "Hibás fejléc";
    for (std::size_t i = 0; i < kCacheHeaderWords; ++i) {
        std::uint16_t raw = 0;
        if (!in.Next(raw)) return shortFile;
        sealedHeader[i] = UnsealFileWord(raw, static_cast<std::uint16_t>(i));
    }
    if (WordsText(sealedHeader) != headerText) return "Hibás lezárt fejléc";

    std::uint16_t sum = 0;
    std::uint16_t raw = 0;
    if (!in.Next(raw)) return shortFile;
    sum = static_cast<std::uint16_t>(sum + raw);
    // Length words are sealed with selector 1, not with their position.
    const std::size_t identityLength = UnsealFileWord(raw, 1);
    TCacheContents read;
    if (!ReadSealed(in, identityLength, read.Identity, sum)) return shortFile;
    // The block is read in full first, so a file that is too short reports as cut off before a
    // short identity is reported.
    if (identityLength < kIdentificationWords) return "Hibás azonosító blokk";

    if (!in.Next(raw)) return shortFile;
    sum = static_cast<std::uint16_t>(sum + raw);
    if (UnsealFileWord(raw, 1) != kDirectoryWordCount) return "Hibás könyvtár hossz";
    if (!ReadSealed(in, kDirectoryWordCount, read.Directory, sum)) return shortFile;

    if (!in.Next(raw)) return shortFile;
    sum = static_cast<std::uint16_t>(sum + raw);
    const std::size_t tableLength = UnsealFileWord(raw, 1);
    if (!ReadSealed(in, tableLength, read.Table, sum)) return shortFile;

    if (!in.Next(raw)) return shortFile;
    // The check word is not part of the sum, and bytes after it are not read.
    if (UnsealFileWord(raw, 1) != sum) return "Hibás ellenőrző szó";
    // `contents` changes only here, so after any failure the caller's contents are unchanged.
    contents = std::move(read);
    return {};
}

std::string CheckCacheFile(const std::filesystem::path& file) {
    TCacheContents contents;
    // Parses the whole file only to get the verdict, then discards what was read.
    return ReadCacheFile(file, contents);
}

TBytes CacheFileBytes(const TFrequencyConverter& converter) {
    TBytes out;
    const TWords header = HeaderWords();
    for (const auto w : header) Put(out, w);
    // Each header word is sealed with its index, which is what ReadCacheFile unseals with.
    for (std::size_t i = 0; i < header.size(); ++i) Put(out, Seal(header[i], i));

    std::uint16_t sum = 0;
    const auto sealed = [&](std::uint16_t word) {
        sum = static_cast<std::uint16_t>(sum + word);
        Put(out, word);
    };
    const auto block = [&](const TWords& words) {
        // The length word goes into the sum just like the block's words.
        sealed(Seal(words.size(), 1));
        for (std::size_t i = 0; i < words.size(); ++i) sealed(Seal(words[i], i));
    };
    block(converter.Identity.Words);
    block(converter.DirectoryWords);
    block(converter.TableImage);
    // The sum is sealed with selector 1 and is written without being added to itself.
    Put(out, Seal(sum, 1));
    return out;
}

std::filesystem::path FindCacheFile(const TFrequencyConverter& converter, const TCacheFolders& folders) {
    std::string name;
    try {
        // A converter whose name cannot be formed has no cache file.
        name = converter.CacheFileName();
    } catch (const TRangeError&) {
        return {};
    }
    std::error_code ec;
    // The data folder is searched before the fallback, and the first regular file found wins; a
    // failing check counts as not found.
    for (const auto& folder : {folders.data, folders.fallback}) {
        if (folder.empty()) continue;
        const auto path = folder / name;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool LoadCache(TFrequencyConverter& converter, const TCacheFolders& folders) {
    const auto path = FindCacheFile(converter, folders);
    if (path.empty()) return false;
    TCacheContents contents;
    if (!ReadCacheFile(path, contents).empty()) return false;

    // The file must be the one made for this converter type, version and build.
    const TKArray& identity = converter.Identity;
    if (identity.Length() < kIdentificationWords) return false;
    // ReadCacheFile guarantees at least kIdentificationWords, so this cannot underflow. The file's
    // last kIdentificationWords words are compared with the converter's first ones.
    const std::size_t offset = contents.Identity.size() - kIdentificationWords;
    for (const auto k : kIdentifyingWords)
        if (contents.Identity[offset + k] != identity.Word(k)) return false;
    if (contents.Directory != converter.DirectoryWords) return false;
    // A table of another length than the directory describes cannot be this converter's.
    if (contents.Table.size() != converter.TableAreaLength) return false;
    converter.TableImage = std::move(contents.Table);
    return true;
}

bool SaveCache(const TFrequencyConverter& converter, const TCacheFolders& folders) {
    std::string name;
    try {
        name = converter.CacheFileName();
    } catch (const TRangeError&) {
        return false;
    }
    std::error_code ec;
    std::filesystem::path folder = folders.data;
    std::filesystem::create_directories(folder, ec);
    // Only the data folder is created; the fallback is used as it is, and an empty result gives
    // up.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = folders.fallback;
    if (folder.empty()) return false;

    const TBytes bytes = CacheFileBytes(converter);
    const std::string_view piece(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The whole image is written as a single piece, and the save succeeds exactly when
    // WriteFileReplacing does.
    return WriteFileReplacing((folder / name).string(), std::span(&piece, 1), nullptr, nullptr);
}

} // namespace tvx
