// The table cache loader: the file checked on its own, then found and loaded for
// the converter it names and the model built from it with a RAM of zeros, as a
// table readout does when the cache spares it the tables; the set prepared from it
// without a converter, and the list of seen types that names it. A file that fails
// its check word is read again with it recomputed.
#include "fuzz/FuzzSupport.h"
#include "model/DataCache.h"
#include "model/PreparedSet.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tvx;
    TBytes bytes(data, data + size);
    for (int pass = 0; pass < 2; ++pass) {
        const auto file = fuzz::WriteScratch("check.dat", bytes);
        TCacheContents contents;
        if (ReadCacheFile(file, contents).empty()) {
            TFrequencyConverter prepared;
            if (BuildPreparedSet(contents, prepared).empty()) {
                fuzz::ReadEveryText(prepared);
                (void)MenuReferenceLines(prepared);
            }
            (void)ListSeenConverterTypes({file.parent_path(), {}});
            TFrequencyConverter model;
            try {
                model.SetDirectory(contents.Directory);
            } catch (const TRangeError&) {
                return 0;
            }
            model.Identity.Store(contents.Identity);
            std::string name;
            try {
                name = model.CacheFileName();
            } catch (const TRangeError&) {
                return 0;
            }
            const auto folder = fuzz::ScratchFolder() / "cache";
            std::filesystem::create_directories(folder / "data");
            fuzz::WriteScratch("cache/data/" + name, bytes);
            if (LoadCache(model, TCacheFolders::Under(folder))) {
                model.RamImage.assign(kRamLength, 0);
                try {
                    model.Build();
                } catch (const TRangeError&) {
                }
                fuzz::ReadEveryText(model);
            }
            std::filesystem::remove(folder / "data" / name);
            return 0;
        }
        fuzz::ResealCacheFile(bytes);
    }
    return 0;
}
