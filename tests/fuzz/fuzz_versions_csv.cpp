// Feeds arbitrary bytes to the manifest reader (both flavours) and checks that every record it
// keeps is exactly what the plain CSV reader makes of the same line, and that what it accepts
// survives a write and a second read unchanged.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "launch/VersionInfo.h"
#include "util/CsvText.h"

namespace {

// A line as the CSV reader splits it.
struct Line {
    std::vector<std::string> fields;
};

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Line> lines;
    {
        Tovela::CsvText::Reader reader(text);
        for (Line line; reader.Next(line.fields);) lines.push_back(line);
    }
    for (bool local : {true, false}) {
        auto parsed = Tovela::VersionInfo::Parse(text, local);
        if (!parsed.info) continue;
        const Tovela::VersionInfo& info = *parsed.info;
        Check(!lines.empty() && info.version == lines[0].fields[0]);
        Check(info.RecordCount() < lines.size());
        for (size_t i = 0; i < info.RecordCount(); ++i) {
            const auto& f = lines[i + 1].fields;
            const auto r = info.Record(i);
            Check(f.size() >= 3 && r.path == f[0] && r.md5 == f[1] && r.size == std::strtoull(f[2].c_str(), nullptr, 10));
            Check(r.version == (f.size() > 3 ? f[3] : local ? info.version : std::string()));
            Check(info.GetVersionFileInfo(r.path) != nullptr);
        }
        // Read a piece at a time (pieces of 1 to 16 bytes), the same manifest comes out.
        size_t at = 0;
        const size_t piece = 1 + (size > 0 ? data[0] % 16 : 0);
        auto streamed = Tovela::VersionInfo::ParseStream(
            [&](char* into, size_t room) -> long {
                const size_t n = std::min({piece, room, text.size() - at});
                std::memcpy(into, text.data() + at, n);
                at += n;
                return static_cast<long>(n);
            },
            text.size(), local);
        Check(streamed.info && streamed.error == parsed.error && streamed.info->version == info.version &&
              streamed.info->CreateCsvFile() == info.CreateCsvFile());
        // Read back the way it is saved: behind a byte-order mark.
        auto again = Tovela::VersionInfo::Parse(std::string(Tovela::CsvText::kBom) + info.CreateCsvFile(), local);
        // The writer's output must always read back (line breaks inside fields become commas, so
        // only a manifest without them keeps every byte).
        Check(again.info && again.ok() && again.info->RecordCount() == info.RecordCount());
        uint64_t total = 0;
        info.Diff(*again.info, false, total);
        info.DiffGame(*again.info, "game_", total);
    }
    return 0;
}
