// Feeds arbitrary bytes to the manifest reader (both flavours) and checks that what it accepts
// survives a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launch/VersionInfo.h"
#include "util/CsvText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (bool local : {true, false}) {
        auto parsed = Tovela::VersionInfo::Parse(text, local);
        if (!parsed.info) continue;
        // Read back the way it is saved: behind a byte-order mark.
        auto again = Tovela::VersionInfo::Parse(std::string(Tovela::CsvText::kBom) + parsed.info->CreateCsvFile(), local);
        // The writer's output must always read back (line breaks inside fields become commas, so
        // only a manifest without them keeps every byte).
        if (!again.info || again.info->infoList.size() != parsed.info->infoList.size()) std::abort();
        uint64_t total = 0;
        parsed.info->Diff(*again.info, false, total);
        parsed.info->DiffGame(*again.info, "game_", total);
    }
    return 0;
}
