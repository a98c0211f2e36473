// Writes the seed corpora of the fuzz targets with the program's own writers and
// the emulated converter: `tarvolinex-fuzz-seeds FOLDER` fills FOLDER/<target>/.
// Run once when a format or the sample converter changes; the results are kept
// in fuzz/corpus.
#include "base/Settings.h"
#include "base/TextTrim.h"
#include "files/ParamFile.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/LineRig.h"
#include "logs/LogFile.h"
#include "model/DataCache.h"
#include "protocol/FrameCodec.h"
#include "sim/ConverterSim.h"
#include "sim/SampleConverter.h"
#include "sim/SimDescription.h"
#include "sim/SimImage.h"
#include "sim/model/SimModel.h"
#include "terminal/TerminalMemoryFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using namespace tvx;

namespace {

// Set once by main before any Put. Every seed lands under it in a folder named after its target.
fs::path gRoot;

// The target folder is created on each call, and a seed of the same name from an earlier run is
// overwritten.
void Put(const std::string& target, const std::string& name, const TBytes& bytes) {
    fs::create_directories(gRoot / target);
    std::ofstream(gRoot / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TBytes BytesOf(std::string_view text) { return TBytes(text.begin(), text.end()); }

// Low byte first, the order TInput::Word reads back: 0x1234 becomes 0x34, 0x12.
void PutWord(TBytes& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

void PutWords(TBytes& out, const TWords& words) {
    for (const auto w : words) PutWord(out, w);
}

// The sample converter cut down to one parameter of each value format and selector
// group under the headings above it, and the log menus. The parameters the
// converter line's fixed rules name follow as plain lines of a main menu of their
// own where the cut dropped them. A run over its tables takes a fraction of the
// sample's time, so a fuzzer gets that many more runs through the same code.
std::string SmallConverterDescription() {
    // The parsed description serves only to learn the fixed parameter indices of the identity's
    // line. The cut itself works on the description text line by line.
    TSimDescription sample;
    std::string error;
    if (!ParseSimDescription(SampleConverterDescription(), sample, error)) throw std::runtime_error(error);
    std::vector<std::string> fixed;
    for (const auto p : FixedParameterIndices(sample.identity.line)) fixed.push_back(std::to_string(p));
    // Only the first fmt= or group= key on a line sets its kind. A menu line with neither key
    // counts as the kind "plain".
    const std::regex kindKey(R"(\b(fmt|group)=\d+)");
    std::istringstream in{std::string(SampleConverterDescription())};
    std::vector<std::string> lines;
    std::vector<std::string> keptCodes;
    std::set<std::string> keptParams;
    std::set<std::string> kinds;
    std::string section;
    bool inRepeat = false;
    for (std::string line; std::getline(in, line);) {
        // The section is the text up to and including the first ']', so a header with trailing
        // text still compares equal to "[menu]".
        if (line.rfind('[', 0) == 0) section = line.substr(0, line.find(']') + 1);
        // Repeated blocks go whole: their lines are templates of kinds seen elsewhere.
        if (line.rfind("repeat ", 0) == 0) inRepeat = true;
        // Everything from a "repeat " line through its "end" is dropped, both marker lines
        // included.
        if (inRepeat) {
            if (line == "end") inRepeat = false;
            continue;
        }
        const bool statement = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
        if ((section == "[macros]" || section == "[values]") && statement) continue;
        // Removes every blank-prefixed N=value pair, so "3 name 5=12 6=x" becomes "3 name".
        if (section == "[memories]" && statement) line = std::regex_replace(line, std::regex(R"(\s+\d+=\S+)"), "");
        if (section == "[menu]" && statement) {
            std::istringstream fields(line);
            std::string code, param;
            fields >> code >> param;
            if (param != "-") {
                std::smatch kind;
                const std::string key = std::regex_search(line, kind, kindKey) ? kind.str() : "plain";
                const bool isFixed = std::find(fixed.begin(), fixed.end(), param) != fixed.end();
                // Only the first menu line of each kind survives, unless its parameter is a fixed
                // one. Headings, whose parameter is "-", pass this stage and are filtered in the
                // second pass.
                if (!kinds.insert(key).second && !isFixed) continue;
                keptCodes.push_back(code);
                keptParams.insert(param);
            }
        }
        lines.push_back(line);
    }
    std::ostringstream block;
    block << "14 - \"Rögzített\"\n";
    int placed = 0;
    for (const auto& p : fixed) {
        if (keptParams.count(p)) continue;
        const int sub = placed / 7 + 1, item = placed % 7 + 1;
        if (item == 1) block << "14-" << sub << " - \"Csoport " << sub << "\"\n";
        block << "14-" << sub << "-" << item << " " << p << " fmt=0 min=0 max=65535 def=0 \"Param " << p << "\"\n";
        ++placed;
    }
    // Headings stay when a kept line lies below them; the log menus stay as they are.
    std::string out;
    section.clear();
    for (const auto& line : lines) {
        if (line.rfind('[', 0) == 0) {
            // The block is written just before the header of the section that follows [menu].
            if (section == "[menu]") out += block.str() + "\n";
            section = line.substr(0, line.find(']') + 1);
        }
        if (section == "[menu]" && !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            std::istringstream fields(line);
            std::string code, param;
            fields >> code >> param;
            // A heading stays if it is 12 or 13, or if a kept code starts with its code followed
            // by '-'. So heading 3 stays when 3-2-1 was kept, and so does heading 3-2.
            const bool needed = param != "-" || code == "12" || code == "13" ||
                                std::any_of(keptCodes.begin(), keptCodes.end(),
                                            [&](const std::string& k) { return k.rfind(code + "-", 0) == 0; });
            if (!needed) continue;
        }
        out += line + "\n";
    }
    return out;
}

// A session with the emulated converter, recorded as the line target's script.
TBytes RecordSession(std::string_view descriptionText, const std::vector<std::uint8_t>& actions, std::uint64_t maxMs) {
    TSimDescription description;
    std::string error;
    if (!ParseSimDescription(descriptionText, description, error)) throw std::runtime_error(error);
    TSimOptions options;
    options.paced = false;
    TBytes fromSim;
    auto sim = TConverterSim::Create(
        description, options, [&](std::span<const std::uint8_t> b) { fromSim.insert(fromSim.end(), b.begin(), b.end()); },
        error);
    if (!sim) throw std::runtime_error(error);

    // The first byte is the action count, which Replay takes modulo 5; the lists LineSeeds passes
    // hold at most two actions.
    TBytes script{static_cast<std::uint8_t>(actions.size())};
    script.insert(script.end(), actions.begin(), actions.end());
    fuzz::TLineRig rig(std::deque<std::uint8_t>(actions.begin(), actions.end()));
    rig.forward = [&](const TBytes& frame) { sim->OnBytesFromPc(frame); };
    std::uint64_t lastDelivery = 0;
    std::uint64_t doneAt = 0;
    // Each simulated millisecond, the converter's output is cut after every kFrameEnd byte. Each
    // chunk is recorded as wait, length and bytes, then delivered, and only then is the rig
    // advanced. This is the order Replay uses: AdvanceMs(wait), then Deliver.
    while (rig.Now() < maxMs) {
        sim->AdvanceMs(1);
        for (;;) {
            const auto end = std::find(fromSim.begin(), fromSim.end(), kFrameEnd);
            if (end == fromSim.end()) break;
            const TBytes chunk(fromSim.begin(), end + 1);
            fromSim.erase(fromSim.begin(), end + 1);
            std::uint64_t wait = rig.Now() - lastDelivery;
            // Waits over 255 ms are split off as records of 255 with an empty chunk. A wait of 600
            // gives two such records, then 90 before the real chunk.
            for (; wait > 255; wait -= 255) script.insert(script.end(), {255, 0, 0});
            script.push_back(static_cast<std::uint8_t>(wait));
            PutWord(script, static_cast<std::uint16_t>(chunk.size()));
            script.insert(script.end(), chunk.begin(), chunk.end());
            lastDelivery = rig.Now();
            rig.Deliver(chunk);
        }
        rig.AdvanceMs(1);
        // After the rig reports Done, recording goes on for 500 ms more so that trailing traffic
        // is kept. maxMs bounds a session that never finishes; that session is reported on stderr,
        // but its script is still returned.
        if (rig.Done() && doneAt == 0) doneAt = rig.Now();
        if (doneAt != 0 && rig.Now() > doneAt + 500) break;
    }
    if (doneAt == 0) std::cerr << "session with " << actions.size() << " actions did not finish\n";
    return script;
}

// Actions only start after the first readout has closed, so every seed begins with the table
// readout. The lists follow TLineRig's codes, and {7, 5} stops a memory readout, then downloads
// the changed values.
void LineSeeds(std::string_view description, const std::string& prefix) {
    Put("line", prefix + "tables", RecordSession(description, {}, 60000));
    Put("line", prefix + "memories", RecordSession(description, {0}, 90000));
    Put("line", prefix + "logs", RecordSession(description, {1, 2}, 90000));
    Put("line", prefix + "download", RecordSession(description, {3}, 120000));
    Put("line", prefix + "readout-set", RecordSession(description, {4}, 120000));
    Put("line", prefix + "stopped", RecordSession(description, {7, 5}, 120000));
}

void ModelSeeds(const TFrequencyConverter& m, const std::string& name) {
    TBytes out;
    // The layout matches the model target's reader. The table count is written as
    // TableImage.size() / 2 because the reader takes twice the count it finds.
    PutWords(out, m.DirectoryWords);
    PutWord(out, static_cast<std::uint16_t>(m.Identity.Words.size()));
    PutWords(out, m.Identity.Words);
    PutWord(out, static_cast<std::uint16_t>(m.TableImage.size() / 2));
    PutWords(out, m.TableImage);
    PutWords(out, m.RamImage);
    Put("model", name, out);
}

void FileSeeds(const TFrequencyConverter& m) {
    TParamFileImage image;
    if (!BuildParamFileImage(m, image)) throw std::runtime_error("parameter file image");
    Put("paramfile", "sample.par", ParamFileBytes(image));
    // The same set with some values off their defaults.
    TFrequencyConverter changed = m;
    // The lowest bit of every seventh parameter value, starting at index 1, is flipped, so the
    // file holds values off their defaults.
    for (std::size_t p = 1; p < changed.ParamTable.size(); p += 7) changed.ParamTable[p].Value ^= 1;
    if (!BuildParamFileImage(changed, image)) throw std::runtime_error("parameter file image");
    Put("paramfile", "changed.par", ParamFileBytes(image));

    for (const TLogKind kind : {TLogKind::Events, TLogKind::Errors}) {
        TRawLog log;
        log.Kind = static_cast<std::uint16_t>(kind);
        log.Count = 6;
        // Entry i goes to slot (3 - i) modulo the ring length. Six entries fill slots 3, 2, 1 and
        // 0, then wrap to the last two slots.
        log.Newest = 3; // the ring wraps
        for (std::uint16_t i = 0; i < log.Count; ++i)
            log.Entries[(log.Newest + kLogRingEntries - i) % kLogRingEntries] = {
                static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(100 + i),
                static_cast<std::uint16_t>(0x1234 + i), static_cast<std::uint16_t>(0x2A31 + i)};
        Put("logfile", kind == TLogKind::Events ? "events.log" : "errors.log",
            LogFileBytes(BuildLogFileImage(m, log, kind)));
    }

    Put("datacache", "sample.dat", CacheFileBytes(m));

    TTerminalMemory memory{};
    // Every 97th byte is set to its step number (byte 97 holds 1, byte 194 holds 2), and the rest
    // stay zero.
    for (std::size_t i = 0; i < memory.size(); i += 97) memory[i] = static_cast<std::uint8_t>(i / 97);
    Put("memfile", "sample.mem", BytesOf(MemoryFileBytes(memory)));
    Put("memfile", "empty.mem", BytesOf(MemoryFileBytes(TTerminalMemory{})));

    Put("settings", "defaults", BytesOf(SettingsText("", TSettings{}, "ttyS0")));
    TSettings s;
    s.Tarvolinex.Port = "USB1";
    s.Tarvolinex.Left = -20;
    s.Parameters.Height = 900;
    s.Print.MarginLeft = 15;
    s.Export.SelectAll = false;
    Put("settings", "others",
        BytesOf(SettingsText("; kept\n[Other]\nKey = value\n\n[Terminal]\nLeft=7\n", s, "USB1")));
    // Last folders, one of a kind this version does not know, as read and written back.
    const std::string folders = "[Folders]\nparam=/home/kezelo/gépek\nLater=/kept\nLog = /var/naplo \n";
    // The folders text is parsed and then written over itself, so the seed is the rewrite of a
    // section that holds a key the parser does not know.
    Put("settings", "folders", BytesOf(SettingsText(folders, ParseSettings(folders), "")));
}

void EntrySeeds(TFrequencyConverter& m) {
    std::set<unsigned> formats;
    for (std::size_t line = 0; line < m.LineCount(); ++line) {
        const std::uint16_t p = m.ParamIndexOf(line, true);
        // Lines without a parameter (index 0) or with an index past the table are skipped. Only
        // the first line of each Format value gets a seed.
        if (p == 0 || p >= m.ParamTable.size()) continue;
        const TParamEntry& param = m.ParamTable[p];
        if (!formats.insert(param.Format()).second) continue;
        const std::string text = Trim(m.ValueText(line, TValueSlot::Value, true));
        TBytes out;
        // The record matches the entry target's reader: line, type word, limits and value, then
        // the trimmed value text. Because line is below LineCount, the target's modulo picks the
        // same line again.
        for (const std::uint16_t w : {static_cast<std::uint16_t>(line), param.TypeWord, param.Min, param.Max, param.Value})
            PutWord(out, w);
        out.insert(out.end(), text.begin(), text.end());
        Put("entry", "format-" + std::to_string(param.Format()), out);
    }
}

} // namespace

// A wrong argument count exits with 2. A small converter that fails to build exits with 1.
// Exceptions from the seed writers leave main uncaught.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tarvolinex-fuzz-seeds FOLDER\n";
        return 2;
    }
    gRoot = argv[1];
    TFrequencyConverter model = fuzz::SampleModel();
    LineSeeds(SampleConverterDescription(), "");
    ModelSeeds(model, "sample");
    FileSeeds(model);
    EntrySeeds(model);

    // The same surfaces again from the small converter, for speed (see above).
    const std::string small = SmallConverterDescription();
    TFrequencyConverter smallModel;
    const std::string error = BuildModelFromDescription(small, smallModel);
    if (!error.empty()) {
        std::cerr << "the small converter does not build: " << error << '\n';
        return 1;
    }
    // The small converter gets only line, model, parameter-file and cache seeds; the log, memory,
    // settings and entry seeds come from the sample alone.
    LineSeeds(small, "small-");
    ModelSeeds(smallModel, "small");
    TParamFileImage image;
    if (!BuildParamFileImage(smallModel, image)) throw std::runtime_error("parameter file image");
    Put("paramfile", "small.par", ParamFileBytes(image));
    Put("datacache", "small.dat", CacheFileBytes(smallModel));
    // The sizes printed show how far the cut shrank the sample.
    std::cout << "small converter: " << smallModel.LineCount() << " menu lines, " << smallModel.ParamTable.size()
              << " parameter entries (sample: " << model.LineCount() << ", " << model.ParamTable.size() << ")\n";
    return 0;
}
