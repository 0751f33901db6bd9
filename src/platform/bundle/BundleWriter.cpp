#include "platform/bundle/BundleWriter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <zip.h>

namespace Engine {

namespace {

// 1980-01-01 00:00:00, the first moment a zip time stamp can hold. Written as a DOS date and
// time directly, because libzip's time_t setter converts through the local time zone.
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint32_t kUnixFileMode = 0100644u << 16;
constexpr int kDeflateLevel = 6;

bool IsCompressedAlready(const std::string& entry) {
    static const char* kinds[] = {".png", ".jpg", ".jpeg", ".webp", ".ogg", ".mp3",
                                  ".m4a", ".zip", ".gz", ".bundle"};
    std::string lower;
    lower.reserve(entry.size());
    for (char c : entry) lower.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c);
    for (const char* k : kinds) {
        std::string_view ext(k);
        if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    }
    return false;
}

std::string ZipError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

}  // namespace

BundleWriter::BundleWriter(std::string bundleName) { index_.SetBundleName(std::move(bundleName)); }

void BundleWriter::AddEntry(const std::string& entry, std::vector<uint8_t> bytes) {
    assert(entry != BundleIndex::kEntryName && "the index entry is written by the writer");
    assert(!entries_.count(entry) && "entry added twice");
    Entry e;
    e.bytes = std::move(bytes);
    entries_.emplace(entry, std::move(e));
}

void BundleWriter::AddEntryFromFile(const std::string& entry, const std::string& sourcePath) {
    assert(entry != BundleIndex::kEntryName && "the index entry is written by the writer");
    assert(!entries_.count(entry) && "entry added twice");
    Entry e;
    e.sourcePath = sourcePath;
    e.fromFile = true;
    entries_.emplace(entry, std::move(e));
}

void BundleWriter::AddAsset(BundleAssetInfo asset) {
    auto it = entries_.find(asset.entry);
    assert(it != entries_.end() && "asset added before its entry");
    if (it->second.fromFile) {
        std::error_code ec;
        auto size = std::filesystem::file_size(it->second.sourcePath, ec);
        asset.size = ec ? 0 : static_cast<uint64_t>(size);
    } else {
        asset.size = it->second.bytes.size();
    }
    index_.Add(std::move(asset));
}

void BundleWriter::AddAsset(const std::string& name, AssetKind kind, std::vector<uint8_t> bytes) {
    AddEntry(name, std::move(bytes));
    BundleAssetInfo info;
    info.name = name;
    info.kind = kind;
    info.entry = name;
    AddAsset(std::move(info));
}

bool BundleWriter::Fill(zip_t* archive, std::vector<std::vector<uint8_t>>* keep,
                        std::string* error) const {
    // Adding an entry makes libzip read the local time zone through glibc, whose own lock is
    // invisible to thread checkers. Adding is cheap (the compressing happens on close), so
    // writers on several threads take turns here and the checkers stay quiet.
    static std::mutex addingEntries;
    std::lock_guard lock(addingEntries);
    auto add = [&](const std::string& name, zip_source_t* source) {
        if (!source) {
            if (error) *error = "cannot stage entry \"" + name + "\": " + ZipError(archive);
            return false;
        }
        zip_int64_t idx = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(source);
            if (error) *error = "cannot add entry \"" + name + "\": " + ZipError(archive);
            return false;
        }
        auto i = static_cast<zip_uint64_t>(idx);
        bool ok = zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) == 0 &&
                  zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kUnixFileMode) == 0 &&
                  zip_set_file_compression(archive, i,
                                           IsCompressedAlready(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                           IsCompressedAlready(name) ? 0 : kDeflateLevel) == 0;
        if (!ok && error) *error = "cannot set up entry \"" + name + "\": " + ZipError(archive);
        return ok;
    };

    // The index goes first so that a reader finds it without a search; the rest in name order
    // (the map's order), which is what makes the archive independent of the order of adding.
    BundleIndex sorted;
    sorted.SetBundleName(index_.bundleName());
    std::vector<BundleAssetInfo> assets = index_.assets();
    std::stable_sort(assets.begin(), assets.end(), [](const BundleAssetInfo& a, const BundleAssetInfo& b) {
        return a.name != b.name ? a.name < b.name : a.kind < b.kind;
    });
    for (auto& a : assets) sorted.Add(std::move(a));
    std::string json = sorted.ToJson();
    keep->emplace_back(json.begin(), json.end());
    if (!add(BundleIndex::kEntryName,
             zip_source_buffer(archive, keep->back().data(), keep->back().size(), 0)))
        return false;
    for (const auto& [name, entry] : entries_) {
        zip_source_t* source = nullptr;
        if (entry.fromFile) {
            if (!std::filesystem::is_regular_file(entry.sourcePath)) {
                if (error) *error = entry.sourcePath + ": not a readable file";
                return false;
            }
            source = zip_source_file(archive, entry.sourcePath.c_str(), 0, -1);
        } else {
            source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        }
        if (!add(name, source)) return false;
    }
    return true;
}

bool BundleWriter::WriteToFile(const std::string& path, std::string* error) const {
    std::error_code ec;
    auto target = std::filesystem::path(path);
    if (!target.parent_path().empty()) std::filesystem::create_directories(target.parent_path(), ec);
    // The archive is assembled in memory and written through a temporary file of our own,
    // renamed over `path`: an interrupted write never leaves a half archive under the final
    // name, and parallel builds do not meet libzip's own file handling, which now and then
    // refused a new archive as read-only when several were created at once.
    std::string why;
    auto bytes = WriteToMemory(&why);
    if (!bytes) {
        if (error) *error = path + ": " + why;
        return false;
    }
    static std::atomic<unsigned> counter{0};
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        out.flush();
        if (!out) {
            std::filesystem::remove(temp, ec);
            if (error) *error = path + ": cannot write archive";
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        if (error) *error = path + ": cannot write archive: " + ec.message();
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> BundleWriter::WriteToMemory(std::string* error) const {
    // Archives are written one at a time: with several content-build workers writing at once,
    // libzip 1.7 now and then refused a new in-memory archive as "Read-only archive" (about one
    // build in 400). The pictures and scripts are still checked in parallel; only the
    // assembling is serial.
    static std::mutex archiveMutex;
    std::lock_guard lock(archiveMutex);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &e) : nullptr;
    if (!archive) {
        if (error) *error = std::string("cannot create archive in memory: ") + zip_error_strerror(&e);
        if (buffer) zip_source_free(buffer);
        zip_error_fini(&e);
        return std::nullopt;
    }
    zip_error_fini(&e);
    zip_source_keep(buffer);
    std::vector<std::vector<uint8_t>> keep;
    std::string why;
    if (!Fill(archive, &keep, &why) || zip_close(archive) != 0) {
        if (why.empty()) why = "cannot write archive: " + ZipError(archive);
        if (error) *error = why;
        zip_discard(archive);
        zip_source_free(buffer);
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    zip_stat_t st;
    if (zip_source_open(buffer) == 0) {
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            out.resize(st.size);
            zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
            if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) out.clear();
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (out.empty()) {
        if (error) *error = "cannot read the archive back from memory";
        return std::nullopt;
    }
    return out;
}

}  // namespace Engine
