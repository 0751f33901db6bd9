// Writes a bundle archive: the content build's side of AssetBundle.
//
// The output depends only on what was added: the index lists assets in name order, entries are
// written in name order with a fixed time stamp and fixed permissions, compressed with a fixed
// level, so the same sources give the same bytes on any machine and in any time zone. Pictures
// and sounds, which are compressed already, are stored as they are.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle/BundleIndex.h"

struct zip;

namespace Engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName);

    // Adds the bytes of an archive entry. Adding the same entry twice is a programmer error.
    void AddEntry(const std::string& entry, std::vector<uint8_t> bytes);
    // The same, with the bytes read from a file when the archive is written.
    void AddEntryFromFile(const std::string& entry, const std::string& sourcePath);
    // Records an asset in the index; its entry must have been added. `size` is filled in.
    void AddAsset(BundleAssetInfo asset);

    // One-step form for the common case: an asset whose entry has the asset's name.
    void AddAsset(const std::string& name, AssetKind kind, std::vector<uint8_t> bytes);

    // Writes the archive to `path` through a temporary file renamed over it. On failure returns
    // false with a reason naming the file in `error`, and leaves any earlier file in place.
    bool WriteToFile(const std::string& path, std::string* error) const;
    std::optional<std::vector<uint8_t>> WriteToMemory(std::string* error) const;

    const BundleIndex& index() const { return index_; }

private:
    struct Entry {
        std::vector<uint8_t> bytes;
        std::string sourcePath;  // read at write time when not empty
        bool fromFile = false;
    };
    bool Fill(::zip* archive, std::vector<std::vector<uint8_t>>* keep,
              std::string* error) const;

    std::map<std::string, Entry> entries_;
    BundleIndex index_;
};

}  // namespace Engine
