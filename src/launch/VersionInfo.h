// A version manifest ("versions.csv"): the content version plus one record per file, in file
// order. It reads and writes the CSV layout and compares two manifests to find what to download.
//
// The path index is built on demand, as the comparisons do; it enumerates paths in the order
// they were first seen, and a later record for the same path replaces the earlier one in place.
// Appending with `AddFileInfo` after the index exists leaves the index stale until the next
// `CreateDict`, which is what every caller of the comparisons relies on.
//
// Not for anything outside memory: saving is the version tool's job (it knows where and how to
// write crash-safely).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "launch/VersionFileInfo.h"

namespace Tovela {

class VersionInfo {
public:
    // Content downloaded per game, left out of the base update.
    static constexpr std::array<std::string_view, 5> kGamePrefixes = {
        "game_", "luabytes/game_", "lobby/blueprints/rig_lobby_", "lobby/blueprints/rig_logo",
        "logo_"};

    // Index from path to record that keeps the first-seen order of the paths. Open addressing
    // over the positions of `entries()`, with part of each path's hash beside its position: a
    // lookup compares one path, and indexing copies neither strings nor records.
    class Index {
    public:
        VersionFileInfoPtr Find(std::string_view path) const;
        void Set(const VersionFileInfoPtr& info);
        void Clear();
        void Reserve(size_t n);
        bool empty() const { return order_.empty(); }
        size_t size() const { return order_.size(); }
        const std::vector<VersionFileInfoPtr>& entries() const { return order_; }

    private:
        // Slot i holds (hash >> 32) << 32 | (position + 1); 0 is empty.
        size_t Probe(std::string_view path, uint64_t hash) const;
        void Rehash(size_t slots);
        std::vector<uint64_t> slots_;
        std::vector<VersionFileInfoPtr> order_;
    };

    struct ParseResult {
        // Set once line 1 was read, even when a later line failed: callers keep the records
        // read so far, and the paths they miss are simply treated as not installed.
        std::shared_ptr<VersionInfo> info;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };

    // Parses manifest text. A three-field record gets the manifest's version when
    // `threeFieldTakesManifestVersion` is set (the local reader), an empty one otherwise.
    // The records of one parse live in one block (each record pointer shares its ownership),
    // so a manifest of many files costs one allocation for its records, not one per record.
    static ParseResult Parse(std::string_view text, bool threeFieldTakesManifestVersion);

    void AddFileInfo(VersionFileInfoPtr info) { infoList.push_back(std::move(info)); }
    void CreateDict();
    VersionFileInfoPtr GetVersionFileInfo(const std::string& fileName);
    // Merges one downloaded file: an indexed record takes the new digest and size (its version
    // folder stays), an unknown path is adopted as it is.
    void UpdateVersionFileInfo(const VersionFileInfoPtr& info);

    // Records of `target` that are missing here or differ in digest; their sizes are added to
    // `total` (never reset). None (null) when nothing differs.
    VersionFileQueuePtr Diff(VersionInfo& target, bool ignorePrefix, uint64_t& total);
    VersionFileQueuePtr DiffGame(VersionInfo& target, const std::string& gameName, uint64_t& total);
    VersionFileQueuePtr DiffAll(VersionInfo& target, uint64_t& total);

    // The manifest as CSV text in the file layout (without the byte-order mark, which the
    // saver puts in front).
    std::string CreateCsvFile() const;
    // The same text appended to `out` (the saver writes the mark and the text in one buffer).
    void AppendCsv(std::string& out) const;
    // About how many bytes the CSV text takes, to reserve.
    size_t CsvSizeHint() const;

    const Index& infoDict() const { return infoDict_; }

    std::string version;
    std::vector<VersionFileInfoPtr> infoList;

private:
    enum class Filter { BaseContent, Game, All };
    VersionFileQueuePtr DiffWith(VersionInfo& target, Filter filter, const std::string& gameName,
                                 uint64_t& total);
    Index infoDict_;
};

using VersionInfoPtr = std::shared_ptr<VersionInfo>;

}  // namespace Tovela
