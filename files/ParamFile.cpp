/*
 * Turns a converter model into a parameter file and back. Writing builds the words with one
 * TSectionWriter per section, which keeps that section's running sum and adds it to a file total.
 * The bytes are then split into the recorded writes, so the progress moves as each write lands.
 * Reading walks the bytes with a TWordReader, frames each section with a TSectionReader and throws
 * TRefused at the first fault. DecodeParamFile catches that and copies the decoded model out only
 * after the whole file passed. Both sides must take the sections in the same order, because they
 * chain the same total into the sealed file check word.
 */
#include "files/ParamFile.h"

#include "base/FileWrite.h"

#include "protocol/ValueConversions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>

namespace tvx {
namespace {

// The largest count a 16-bit leading word can carry. For kMaxFileBytes, 31 frame words (15 header,
// the version, seven counts, seven section checks, the file check) plus 14 words per element at
// each table's maximum give 2 * (31 + 65535 * 14) = 1,835,042 bytes.
constexpr std::size_t kMaxCount = 0xFFFF;
// The largest well-formed file: every count at its maximum. Bytes after the file
// check word are never looked at, so no more than this is read.
constexpr std::size_t kMaxFileBytes = 2 * (31 + kMaxCount * (1 + 3 + 1 + 5 + 1 + 2 + 1));
// Elements per write of the word-table sections.
constexpr std::size_t kWordsPerWrite = 32;

// The k-th expected header word: header characters 2k and 2k+1 packed low byte first, as the file
// stores words.
std::uint16_t HeaderWord(std::size_t k) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(kParamFileHeader[2 * k]) |
                                      (static_cast<unsigned char>(kParamFileHeader[2 * k + 1]) << 8));
}

// Collects the words of one section with its running sum and its writes.
class TSectionWriter {
public:
    // Both references must outlive the writer; total_ is shared by every section writer of one
    // image, so the sections chain their sums into the file check.
    TSectionWriter(TParamFileImage& image, std::uint16_t& total) : image_(image), total_(total) {}

    // The leading word, a count or a sealed length, starts the sum and is a write of its own.
    void Begin(std::uint16_t leading) {
        sum_ = leading;
        image_.words.push_back(leading);
        image_.writes.push_back(1);
    }
    // All the given words form one write, e.g. a menu line's three.
    void Data(std::initializer_list<std::uint16_t> words) {
        for (const std::uint16_t w : words) Add(w);
        image_.writes.push_back(words.size());
    }
    // Splits a table into writes of perWrite words with a shorter last one: 70 words with perWrite
    // 32 give writes of 32, 32 and 6. An empty table adds no write.
    void Block(const TWords& words, std::size_t perWrite) {
        for (std::size_t i = 0; i < words.size(); i += perWrite) {
            const std::size_t n = std::min(perWrite, words.size() - i);
            for (std::size_t k = 0; k < n; ++k) Add(words[i + k]);
            image_.writes.push_back(n);
        }
    }
    // The check word; the last section writes it together with the file check word.
    void End(bool withFileCheck) {
        // The section sum, leading word included, becomes the check word and joins the file total
        // with 16-bit wrap. For example, count 2 with words 5 and 7 gives check word 14.
        image_.words.push_back(sum_);
        total_ = static_cast<std::uint16_t>(total_ + sum_);
        if (withFileCheck) {
            // Sealed from the total after the last section's sum joined it, so the file check
            // covers the version and all seven sections.
            image_.words.push_back(SealFileWord(total_, kFileCheckSelector));
            image_.writes.push_back(2);
        } else {
            image_.writes.push_back(1);
        }
    }

private:
    // Wraps modulo 65536, matching the reader's sum.
    void Add(std::uint16_t w) {
        sum_ = static_cast<std::uint16_t>(sum_ + w);
        image_.words.push_back(w);
    }

    TParamFileImage& image_;
    std::uint16_t& total_;
    std::uint16_t sum_ = 0;
};

// Sequential reader over the file's words. A read past the end yields nothing and
// marks the reader as ended; the section being read then fails its check.
class TWordReader {
public:
    explicit TWordReader(const TBytes& bytes) : bytes_(bytes) {}
    // Reads a word low byte first. With fewer than two bytes left, including a lone trailing byte,
    // the position jumps to the end, so WordsLeft then reports zero.
    bool Next(std::uint16_t& w) {
        if (bytes_.size() - pos_ < 2) {
            pos_ = bytes_.size();
            return false;
        }
        w = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    // Whole words only; a trailing odd byte does not count.
    std::size_t WordsLeft() const { return (bytes_.size() - pos_) / 2; }

private:
    const TBytes& bytes_;
    std::size_t pos_ = 0;
};

// Thrown out of Decode to end it at the first fault, carrying the result and where the file
// failed.
struct TRefused {
    TParamReadResult result;
    std::string detail;
};

// Reads one section's frame: the caller's body reads the data and adds to the sum.
class TSectionReader {
public:
    // total_ is shared with the file's other sections; only a section whose check passes adds to
    // it.
    TSectionReader(TWordReader& in, std::uint16_t& total, const char* name) : in_(in), total_(total), name_(name) {}

    // The leading word starts the section sum, exactly as the writer's Begin does.
    std::uint16_t Leading() {
        std::uint16_t w = 0;
        if (!in_.Next(w)) Fail("the file ends before its count");
        sum_ = w;
        return w;
    }
    // Refuses a count that the rest of the file cannot hold before anything is sized by it.
    void Expect(std::size_t elements, std::size_t wordsEach) {
        // For example, a menu count of 1000 needs 3000 words left. With fewer, the file is refused
        // before assign could size a table by an unchecked count.
        if (elements * wordsEach > in_.WordsLeft()) Fail("the file ends inside the section");
    }
    std::uint16_t Word() {
        std::uint16_t w = 0;
        if (!in_.Next(w)) Fail("the file ends inside the section");
        sum_ = static_cast<std::uint16_t>(sum_ + w);
        return w;
    }
    // The stored word must equal the sum of the leading word and every data word read.
    void Check() {
        std::uint16_t stored = 0;
        if (!in_.Next(stored)) Fail("the file ends before the check word");
        if (stored != sum_) Fail("check word differs");
        total_ = static_cast<std::uint16_t>(total_ + sum_);
    }
    // Prefixes the section name, so the detail string tells which section failed.
    [[noreturn]] void Fail(const std::string& why) const {
        throw TRefused{TParamReadResult::CheckFailed, std::string(name_) + ": " + why};
    }

private:
    TWordReader& in_;
    std::uint16_t& total_;
    const char* name_;
    std::uint16_t sum_ = 0;
};

// Frames a table of one word per element: the text tables and the selector table.
void ReadWordTable(TWordReader& in, std::uint16_t& total, const char* name, TWords& table) {
    TSectionReader s(in, total, name);
    const std::uint16_t count = s.Leading();
    s.Expect(count, 1);
    table.assign(count, 0);
    for (auto& w : table) w = s.Word();
    s.Check();
}

// Decodes into the scratch model that DecodeParamFile passes in; any fault throws TRefused partway
// through.
void Decode(const TBytes& bytes, TFrequencyConverter& m) {
    TWordReader in(bytes);
    // A file shorter than the header, or differing in any header word, is NotParamFile rather than
    // CheckFailed.
    for (std::size_t k = 0; k < kParamFileHeaderWords; ++k) {
        std::uint16_t w = 0;
        if (!in.Next(w) || w != HeaderWord(k))
            throw TRefused{TParamReadResult::NotParamFile, "header word " + std::to_string(k)};
    }
    std::uint16_t version = 0;
    if (!in.Next(version)) throw TRefused{TParamReadResult::CheckFailed, "the file ends before its version word"};
    // Versions up to ours are read the same way. The version is checked before any section, so a
    // newer file is reported as Newer even if its sums would fail.
    if (version > kParamFileVersion) throw TRefused{TParamReadResult::Newer, "version " + std::to_string(version)};
    std::uint16_t total = version;

    {
        TSectionReader s(in, total, "identification block");
        // The leading word is stored sealed, and its sum uses the sealed form as the writer's
        // does; the unsealed value sizes the identification words.
        const std::uint16_t n = UnsealFileWord(s.Leading(), kIdentityLengthSelector);
        s.Expect(n, 1);
        TWords words(n, 0);
        for (auto& w : words) w = s.Word();
        s.Check();
        m.Identity.Store(words);
    }
    {
        TSectionReader s(in, total, "menu table");
        const std::uint16_t count = s.Leading();
        s.Expect(count, 3);
        m.MenuTable.assign(count, TMenuEntry{});
        m.MenuCount = count;
        // Gives each menu line a slot to record its index in the parameter it names, before the
        // parameter section's count is known.
        m.ParamTable.assign(kParamFileSlots, TParamEntry{});
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint16_t code = s.Word();
            const std::uint16_t paramWord = s.Word();
            const std::uint16_t textIndex = s.Word();
            TMenuEntry& e = m.MenuTable[i];
            e = TFrequencyConverter::MenuLine(code, paramWord, textIndex);
            // An index at or past the slots would write outside the table, so the file is refused.
            if (e.ParamIndex() >= kParamFileSlots)
                s.Fail("menu line " + std::to_string(i) + " names parameter " + std::to_string(e.ParamIndex()));
            // When two lines name the same parameter, the later line's index is kept.
            m.ParamTable[e.ParamIndex()].MenuIndex = static_cast<std::uint16_t>(i);
        }
        s.Check();
    }
    ReadWordTable(in, total, "menu texts", m.MenuTexts);
    {
        TSectionReader s(in, total, "parameter table");
        const std::uint16_t count = s.Leading();
        s.Expect(count, 5);
        m.ParamTable.resize(count); // keeps the back references of the first entries
        m.ParamCount = count;
        // Every field except MenuIndex comes from the file, five words per entry in the writer's
        // order.
        for (auto& p : m.ParamTable) {
            p.Value = s.Word();
            p.DefaultValue = s.Word();
            p.Min = s.Word();
            p.Max = s.Word();
            p.TypeWord = s.Word();
        }
        s.Check();
    }
    ReadWordTable(in, total, "unit texts", m.UnitTexts);
    {
        TSectionReader s(in, total, "text variables");
        const std::uint16_t count = s.Leading();
        s.Expect(count, 2);
        m.TextVariables.assign(count, TTextVariable{});
        for (auto& v : m.TextVariables) {
            // Two words per variable, value then default, as the writer flattens them.
            v.Value = s.Word();
            v.DefaultValue = s.Word();
        }
        s.Check();
    }
    ReadWordTable(in, total, "selector table", m.SelectorTable);

    std::uint16_t fileCheck = 0;
    if (!in.Next(fileCheck)) throw TRefused{TParamReadResult::CheckFailed, "the file ends before its check word"};
    // Must equal the seal of the total: the version plus the seven section sums.
    if (fileCheck != SealFileWord(total, kFileCheckSelector))
        throw TRefused{TParamReadResult::CheckFailed, "file check word differs"};

    // The access rules and the selector text sets need the identification words;
    // a file without them cannot describe its converter.
    try {
        // Runs on the fully read tables. A TRangeError becomes CheckFailed, with its message kept
        // in the detail.
        m.ApplyAccessRules();
        m.CountTextSets();
    } catch (const TRangeError& e) {
        throw TRefused{TParamReadResult::CheckFailed, std::string("tables: ") + e.what()};
    }
    // Reached only once every check and both rule passes succeeded.
    m.NewTables();
}

// Shows all lines in one message titled with the file name and returns false, so callers can
// return its result directly.
bool Refuse(IMessageDialog& messages, const std::string& path, TIconKind icon, std::initializer_list<const char*> lines) {
    for (const char* line : lines) messages.QueueLine(line);
    messages.Show(icon, parmsg::Caption, FileNameOf(path), btn::Ok);
    return false;
}

bool RefuseWrite(IMessageDialog& messages, const std::string& path, const TWriteFailure& failure) {
    // A failure at the Inspect or Create step means the new file could not be made; at any later
    // step it was made but writing failed.
    const bool created = failure.step != TWriteStep::Inspect && failure.step != TWriteStep::Create;
    return Refuse(messages, path, TIconKind::Error, {created ? parmsg::WriteFailed : parmsg::CannotCreate});
}

} // namespace

std::string FileNameOf(const std::string& path) {
    // Only '/' counts as a separator. A path without one is returned whole, and one ending in '/'
    // gives an empty name.
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool BuildParamFileImage(const TFrequencyConverter& m, TParamFileImage& image) {
    // Cleared first, so a refused model leaves image empty.
    image = {};
    for (const std::size_t n : {m.Identity.Words.size(), m.MenuTable.size(), m.MenuTexts.size(), m.ParamTable.size(),
                                m.UnitTexts.size(), m.TextVariables.size(), m.SelectorTable.size()})
        if (n > kMaxCount) return false;
    // The reader keeps a slot per parameter a menu line can name; a file naming one
    // beyond them would be written and then refused when it is opened.
    for (const TMenuEntry& e : m.MenuTable)
        if (e.ParamIndex() >= kParamFileSlots) return false;
    // The lengths were checked above, so this cast loses nothing.
    const auto count = [](std::size_t n) { return static_cast<std::uint16_t>(n); };

    TParamFileImage out;
    // Header and version go out as one write of 16 words, and the version seeds the total as the
    // reader expects.
    for (std::size_t k = 0; k < kParamFileHeaderWords; ++k) out.words.push_back(HeaderWord(k));
    out.words.push_back(kParamFileVersion);
    out.writes.push_back(out.words.size());
    std::uint16_t total = kParamFileVersion;

    TSectionWriter identity(out, total);
    identity.Begin(SealFileWord(count(m.Identity.Words.size()), kIdentityLengthSelector));
    // The identification words go out in a single write.
    if (!m.Identity.Words.empty()) identity.Block(m.Identity.Words, m.Identity.Words.size());
    identity.End(false);

    TSectionWriter menu(out, total);
    menu.Begin(count(m.MenuTable.size()));
    for (const TMenuEntry& e : m.MenuTable) menu.Data({e.Code, e.ParamWord, e.TextIndex});
    menu.End(false);

    TSectionWriter texts(out, total);
    texts.Begin(count(m.MenuTexts.size()));
    texts.Block(m.MenuTexts, kWordsPerWrite);
    texts.End(false);

    TSectionWriter params(out, total);
    params.Begin(count(m.ParamTable.size()));
    for (const TParamEntry& p : m.ParamTable) params.Data({p.Value, p.DefaultValue, p.Min, p.Max, p.TypeWord});
    params.End(false);

    TSectionWriter units(out, total);
    units.Begin(count(m.UnitTexts.size()));
    units.Block(m.UnitTexts, kWordsPerWrite);
    units.End(false);

    TSectionWriter variables(out, total);
    variables.Begin(count(m.TextVariables.size()));
    // Flattened to value, default pairs so the variables can be written in blocks like the text
    // tables.
    TWords variableWords;
    for (const TTextVariable& v : m.TextVariables) {
        variableWords.push_back(v.Value);
        variableWords.push_back(v.DefaultValue);
    }
    variables.Block(variableWords, kWordsPerWrite);
    variables.End(false);

    TSectionWriter selectors(out, total);
    selectors.Begin(count(m.SelectorTable.size()));
    selectors.Block(m.SelectorTable, kWordsPerWrite);
    selectors.End(true);

    // image is replaced only once building is complete.
    image = std::move(out);
    return true;
}

// Each word becomes two bytes, low byte first, matching TWordReader.
TBytes ParamFileBytes(const TParamFileImage& image) {
    TBytes bytes;
    bytes.reserve(2 * image.words.size());
    for (const std::uint16_t w : image.words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

std::size_t ParamSaveProgressMax(const TFrequencyConverter& m) {
    // The 30 counts the header, version, seven leading words and seven check words. The file check
    // word is left out, so the writes total one word more than this maximum.
    return m.Identity.Words.size() + 3 * m.MenuTable.size() + m.MenuTexts.size() + 5 * m.ParamTable.size() +
           m.UnitTexts.size() + 2 * m.TextVariables.size() + m.SelectorTable.size() + 30;
}

bool WriteParamFile(const std::string& path, const TFrequencyConverter& model, IMessageDialog& messages,
                    IParamSaveProgress* progress) {
    TParamFileImage image;
    if (!BuildParamFileImage(model, image)) return Refuse(messages, path, TIconKind::Error, {parmsg::TooLarge});
    if (progress) progress->SetRange(ParamSaveProgressMax(model));

    // The file is written in the groups the progress counts.
    const TBytes bytes = ParamFileBytes(image);
    // Each piece views the bytes of one recorded write; bytes must stay alive until the write
    // returns.
    std::vector<std::string_view> pieces;
    std::size_t offset = 0;
    for (const std::size_t words : image.writes) {
        pieces.emplace_back(reinterpret_cast<const char*>(bytes.data()) + offset, 2 * words);
        offset += 2 * words;
    }
    TWriteFailure failure;
    // Called with a piece index, it advances the progress by that piece's word count.
    const auto advance = [&](std::size_t piece) {
        if (progress) progress->Advance(image.writes[piece]);
    };
    if (WriteFileReplacing(path, pieces, advance, &failure)) return true;
    return RefuseWrite(messages, path, failure);
}

bool WriteParamSet(const std::string& path, const TFrequencyConverter& model, const TBytes& bytes, bool unchanged,
                   IMessageDialog& messages) {
    // An edited model, or no bytes read, is encoded afresh without a progress window.
    if (!unchanged || bytes.empty()) return WriteParamFile(path, model, messages);
    // The bytes as read are written back as a single piece, with no progress.
    const std::vector<std::string_view> pieces{
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
    TWriteFailure failure;
    if (WriteFileReplacing(path, pieces, [](std::size_t) {}, &failure)) return true;
    return RefuseWrite(messages, path, failure);
}

TParamReadResult DecodeParamFile(const TBytes& bytes, TFrequencyConverter& model, std::string* detail) {
    // Decoding into a scratch model leaves the caller's model untouched on refusal; it is moved in
    // only after Decode returned.
    TFrequencyConverter work;
    try {
        Decode(bytes, work);
    } catch (const TRefused& r) {
        if (detail) *detail = r.detail;
        return r.result;
    }
    model = std::move(work);
    if (detail) detail->clear();
    return TParamReadResult::Ok;
}

bool ReadParamFile(const std::string& path, TFrequencyConverter& model, IMessageDialog& messages, TBytes* read) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Refuse(messages, path, TIconKind::Error, {parmsg::CannotOpen});
    // At most kMaxFileBytes are read; anything beyond is ignored.
    TBytes bytes(kMaxFileBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read sets only eof and fail, so bad alone marks a read error; gcount then gives the
    // bytes actually read.
    if (in.bad()) return Refuse(messages, path, TIconKind::Error, {parmsg::CannotOpen});
    bytes.resize(static_cast<std::size_t>(in.gcount()));

    switch (DecodeParamFile(bytes, model)) {
    case TParamReadResult::Ok:
        // The bytes are handed out only on success, so WriteParamSet can write them back
        // unchanged.
        if (read) *read = std::move(bytes);
        return true;
    case TParamReadResult::NotParamFile: return Refuse(messages, path, TIconKind::Error, {parmsg::NotParamFile});
    // A newer file is shown as a warning; the other refusals are shown as errors.
    case TParamReadResult::Newer: return Refuse(messages, path, TIconKind::Warning, {parmsg::NewerProgram});
    case TParamReadResult::CheckFailed: break;
    }
    // A failed check shows two lines: the checksum text, then the cannot-open text.
    return Refuse(messages, path, TIconKind::Error, {parmsg::Checksum, parmsg::CannotOpen});
}

} // namespace tvx
