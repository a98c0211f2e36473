#include "logs/LogFile.h"

#include "base/IniFile.h"
#include "protocol/ValueConversions.h"

#include <cstdio>
#include <fstream>

namespace tvx {
namespace {

constexpr std::size_t kMaxSection = 0xFFFF;
// The largest well-formed file: header, version, kind, three table sections at
// their largest, a full count of entries and the two last checks. Bytes after the
// file check word are never looked at, so no more than this is read.
constexpr std::size_t kMaxFileWords =
    kLogFileHeaderWords + 2 + 3 * (kMaxSection + 2) + 2 + (kLogRingEntries - 1) * kLogEntryWords + 2;

std::uint16_t HeaderWord(std::size_t k) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(kLogFileHeader[2 * k]) |
                                      (static_cast<unsigned char>(kLogFileHeader[2 * k + 1]) << 8));
}

std::uint16_t Sum(std::uint16_t a, std::uint32_t b) { return static_cast<std::uint16_t>(a + b); }

// A framed section: the length, the words, and their running sum with the length.
void AppendSection(TWords& out, std::uint16_t& total, const TWords& words) {
    // Every table is sized from a 16-bit directory word; a longer one cannot occur.
    const auto length = static_cast<std::uint16_t>(std::min(words.size(), kMaxSection));
    std::uint16_t check = length;
    out.push_back(length);
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(words[i]);
        check = Sum(check, words[i]);
    }
    out.push_back(check);
    total = Sum(total, check);
}

// ---------------------------------------------------------------- reading

struct TRefused {
    TLogReadResult result;
    std::vector<std::string> lines;
};

TRefused CheckFailure(std::vector<std::string> first = {}) {
    first.push_back(logmsg::Checksum);
    first.push_back(logmsg::CannotOpen);
    return {TLogReadResult::CheckFailed, std::move(first)};
}

// Hands out the file's words; a file that ends early is a failed check.
class TWordReader {
public:
    explicit TWordReader(const TBytes& bytes) : bytes_(bytes) {}
    std::size_t Left() const { return (bytes_.size() - pos_) / 2; }
    std::uint16_t Next() {
        if (Left() == 0) throw CheckFailure();
        const std::uint16_t w = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return w;
    }
    // A section: its length, words and check. The length is tested against what is
    // left before anything is sized from it.
    TWords Section(bool sayStoredAndComputed) {
        const std::uint16_t length = Next();
        if (Left() < std::size_t{length} + 1) throw CheckFailure();
        TWords words(length);
        std::uint16_t sum = length;
        for (auto& w : words) {
            w = Next();
            sum = Sum(sum, w);
        }
        const std::uint16_t stored = Next();
        if (stored != sum) {
            if (sayStoredAndComputed) throw CheckFailure({std::to_string(stored) + "-" + std::to_string(sum)});
            throw CheckFailure();
        }
        lastCheck_ = stored;
        return words;
    }
    std::uint16_t LastCheck() const { return lastCheck_; }

private:
    const TBytes& bytes_;
    std::size_t pos_ = 0;
    std::uint16_t lastCheck_ = 0;
};

void Decode(const TBytes& bytes, TFrequencyConverter& model, TRawLog& log) {
    TWordReader in(bytes);
    if (in.Left() < kLogFileHeaderWords) throw TRefused{TLogReadResult::NotLogFile, {logmsg::NotLogFile}};
    for (std::size_t k = 0; k < kLogFileHeaderWords; ++k)
        if (in.Next() != HeaderWord(k)) throw TRefused{TLogReadResult::NotLogFile, {logmsg::NotLogFile}};
    const std::uint16_t version = in.Next();
    if (version > kLogFileVersion) throw TRefused{TLogReadResult::Newer, {logmsg::NewerProgram}};
    const std::uint16_t kind = in.Next();
    if (kind != static_cast<std::uint16_t>(TLogKind::Events) && kind != static_cast<std::uint16_t>(TLogKind::Errors))
        throw TRefused{TLogReadResult::BadKind, {logmsg::BadFile}};
    const bool events = kind == static_cast<std::uint16_t>(TLogKind::Events);
    std::uint16_t total = Sum(version, kind);

    model.Identity.Store(in.Section(false));
    total = Sum(total, in.LastCheck());
    (events ? model.EventTable : model.ErrorTable) = in.Section(true);
    total = Sum(total, in.LastCheck());
    (events ? model.EventTexts : model.ErrorTexts) = in.Section(false);
    total = Sum(total, in.LastCheck());

    // The ring holds 256 entries and the trailer says 0-255: a count or newest index
    // past that did not come from a converter, and nothing is placed by it.
    const std::uint16_t count = in.Next();
    const std::uint16_t newest = in.Next();
    if (count >= kLogRingEntries || newest >= kLogRingEntries) throw CheckFailure();
    if (in.Left() < kLogEntryWords * count + 2) throw CheckFailure();
    std::uint16_t check = Sum(count, newest);
    for (std::size_t i = 0; i < count; ++i) {
        TRawLogEntry& entry = log.Entries[(newest + kLogRingEntries - i) % kLogRingEntries];
        for (auto& w : entry) {
            w = in.Next();
            check = Sum(check, w);
        }
    }
    if (in.Next() != check) throw CheckFailure();
    total = Sum(total, check);
    if (in.Next() != SealFileWord(total, kLogFileCheckSelector)) throw CheckFailure();
    log.Count = count;
    log.Newest = newest;
    log.Kind = kind;
}

// ---------------------------------------------------------------- writing

bool Refuse(IMessageDialog& messages, const std::string& path, const std::vector<std::string>& lines) {
    for (const auto& line : lines) messages.QueueLine(line);
    messages.Show(TIconKind::Error, logmsg::Caption, LogFileNameOf(path), btn::Ok);
    return false;
}

} // namespace

std::string LogFileNameOf(const std::string& path) {
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

TWords BuildLogFileImage(const TFrequencyConverter& model, const TRawLog& log, TLogKind kind) {
    const bool events = kind == TLogKind::Events;
    TWords out;
    for (std::size_t k = 0; k < kLogFileHeaderWords; ++k) out.push_back(HeaderWord(k));
    const auto kindWord = static_cast<std::uint16_t>(kind);
    out.push_back(kLogFileVersion);
    out.push_back(kindWord);
    std::uint16_t total = Sum(kLogFileVersion, kindWord);
    AppendSection(out, total, model.Identity.Words);
    AppendSection(out, total, events ? model.EventTable : model.ErrorTable);
    AppendSection(out, total, events ? model.EventTexts : model.ErrorTexts);

    const std::uint16_t count = log.Count & 0xFF;
    const std::uint16_t newest = log.Newest & 0xFF;
    out.push_back(count);
    out.push_back(newest);
    std::uint16_t check = Sum(count, newest);
    for (std::size_t i = 0; i < count; ++i) {
        for (const std::uint16_t w : log.Entries[(newest + kLogRingEntries - i) % kLogRingEntries]) {
            out.push_back(w);
            check = Sum(check, w);
        }
    }
    out.push_back(check);
    total = Sum(total, check);
    out.push_back(SealFileWord(total, kLogFileCheckSelector));
    return out;
}

TBytes LogFileBytes(const TWords& words) {
    TBytes bytes;
    bytes.reserve(2 * words.size());
    for (const std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

bool SaveLog(const std::string& path, const TFrequencyConverter& model, const TRawLog& log, TLogKind kind,
             IMessageDialog& messages) {
    const TBytes bytes = LogFileBytes(BuildLogFileImage(model, log, kind));
    // The old file is replaced only by a file that reached the disk completely.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteFileReplacing(path, text)) return Refuse(messages, path, {logmsg::CannotWrite});
    return true;
}

TLogReadResult DecodeLogFile(const TBytes& bytes, TFrequencyConverter& model, TRawLog& log,
                             std::vector<std::string>* lines) {
    // Read into a fresh model and a copy of the store: a refused file changes nothing.
    TFrequencyConverter workModel;
    TRawLog workLog = log;
    try {
        Decode(bytes, workModel, workLog);
    } catch (const TRefused& refused) {
        if (lines) *lines = refused.lines;
        return refused.result;
    }
    model = std::move(workModel);
    log = workLog;
    if (lines) lines->clear();
    return TLogReadResult::Ok;
}

bool OpenLog(const std::string& path, TFrequencyConverter& model, TRawLog& log, IMessageDialog& messages) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse(messages, path, {logmsg::CannotOpen});
    TBytes bytes(2 * kMaxFileWords);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return Refuse(messages, path, {logmsg::CannotOpen});
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::vector<std::string> lines;
    if (DecodeLogFile(bytes, model, log, &lines) == TLogReadResult::Ok) return true;
    return Refuse(messages, path, lines);
}

} // namespace tvx
