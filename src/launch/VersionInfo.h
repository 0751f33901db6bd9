// A version manifest ("versions.csv"): the content version plus one record per file, in file
// order. It reads and writes the CSV layout and compares two manifests to find what to download.
//
// A manifest holds every record it read, in file order, a repeated path included (the writer
// writes them all back). Lookups and comparisons go through the path index, which enumerates the
// paths in the order they were first seen; a later record for the same path replaces the earlier
// one there, in place. The index answers for every record, appended ones included: it catches up
// with what was added before the next lookup.
//
// Storage is compact, because a manifest names hundreds of thousands of files and two of them
// (installed and target) live side by side: the parse keeps each record's path and digest back
// to back inside the manifest's own text (moved in, compacted in place), its size as a number and
// its version folder as a number into a short table of the distinct folders. Text that arrives
// later (a merged digest, an added record) goes into a side buffer. `VersionFileInfo` objects
// are made only for what leaves the manifest (comparison queues, lookups); they are copies, so a
// later merge does not change an object handed out before it.
//
// `VersionRecord` views point into the manifest and hold until the manifest next changes.
//
// Not for anything outside memory: saving is the version tool's job (it knows where and how to
// write crash-safely).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "launch/VersionFileInfo.h"

namespace Tovela {

// One record as the manifest holds it.
struct VersionRecord {
    std::string_view path;
    std::string_view md5;
    uint64_t size = 0;
    std::string_view version;

    VersionFileInfoPtr ToInfo() const {
        return std::make_shared<VersionFileInfo>(std::string(path), std::string(md5), size, std::string(version));
    }
};

class VersionInfo {
    struct Row;

public:
    // Content downloaded per game, left out of the base update.
    static constexpr std::array<std::string_view, 5> kGamePrefixes = {
        "game_", "luabytes/game_", "lobby/blueprints/rig_lobby_", "lobby/blueprints/rig_logo",
        "logo_"};

    // Index from path to record that keeps the first-seen order of the paths. Open addressing
    // over entry numbers, with part of each path's hash beside its number: a lookup compares one
    // path, and indexing copies neither strings nor records. While no path repeats, entry i is
    // record i and no table of entries is kept.
    class Index {
    public:
        bool empty() const { return size() == 0; }
        size_t size() const { return dense_ ? indexedRows_ : entryRow_.size(); }

    private:
        friend class VersionInfo;
        static constexpr uint32_t kNone = 0xFFFFFFFFu;
        uint32_t RowOf(uint32_t entry) const { return dense_ ? entry : entryRow_[entry]; }
        // Slot i holds (hash & 0xFFFFFFFF) << 32 | (entry + 1); 0 is empty.
        std::vector<uint64_t> slots_;
        std::vector<uint32_t> entryRow_;  // used once a path repeated (dense_ false)
        size_t indexedRows_ = 0;          // records [0, indexedRows_) are indexed
        bool dense_ = true;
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
    // The text is taken over and becomes the records' storage: pass it with std::move when the
    // caller is done with it, or the parse works on a copy.
    static ParseResult Parse(std::string text, bool threeFieldTakesManifestVersion);
    // The same for a text read a piece at a time: `read` fills up to `room` bytes at `into` and
    // answers how many (0 at the end, less than 0 on a failure, which fails the parse). Only
    // the records' paths and digests are kept, so the text never lies in memory whole.
    // `sizeHint` (the file's size) reserves room.
    static ParseResult ParseStream(const std::function<long(char* into, size_t room)>& read, size_t sizeHint,
                                   bool threeFieldTakesManifestVersion);

    // Forward-only range of the records in file order, yielding `VersionRecord` values.
    class Records {
    public:
        class iterator {
        public:
            using value_type = VersionRecord;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            iterator(const VersionInfo* info, size_t i) : info_(info), i_(i) {}
            VersionRecord operator*() const { return info_->Record(i_); }
            iterator& operator++() {
                ++i_;
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++i_;
                return old;
            }
            bool operator==(const iterator& o) const { return i_ == o.i_; }

        private:
            const VersionInfo* info_ = nullptr;
            size_t i_ = 0;
        };
        explicit Records(const VersionInfo* info) : info_(info) {}
        iterator begin() const { return {info_, 0}; }
        iterator end() const { return {info_, info_->RecordCount()}; }
        size_t size() const { return info_->RecordCount(); }

    private:
        const VersionInfo* info_;
    };

    size_t RecordCount() const { return rows_.size(); }
    VersionRecord Record(size_t i) const;
    Records records() const { return Records(this); }
    // Every record as an object of its own (copies), for tools and checks over small manifests.
    std::vector<VersionFileInfoPtr> FileInfos() const;

    // Appends a record (a copy of it) at the end of the file order.
    void AddFileInfo(const VersionFileInfoPtr& info) { AddRecord({info->path, info->md5, info->size, info->version}); }
    void AddRecord(const VersionRecord& record);
    // Removes every record `drop` picks; the rest keep their order. Answers how many went.
    size_t RemoveIf(const std::function<bool(const VersionRecord&)>& drop);

    // Brings the index up to date with every record (it also does so by itself on a lookup).
    void CreateDict() { IndexPending(); }
    // The record for a path (the last one when the path repeats), as a view; none when absent.
    std::optional<VersionRecord> FindRecord(std::string_view path) const;
    // The same as a record object of its own.
    VersionFileInfoPtr GetVersionFileInfo(std::string_view fileName) const;
    // Merges one downloaded file: the record for its path takes the new digest and size (its
    // version folder stays), an unknown path is appended as it is.
    void UpdateVersionFileInfo(const VersionFileInfoPtr& info);

    // Records of `target` that are missing here or differ in digest, in the target's index
    // order; their sizes are added to `total` (never reset). None (null) when nothing differs.
    VersionFileQueuePtr Diff(const VersionInfo& target, bool ignorePrefix, uint64_t& total) const;
    VersionFileQueuePtr DiffGame(const VersionInfo& target, const std::string& gameName, uint64_t& total) const;
    VersionFileQueuePtr DiffAll(const VersionInfo& target, uint64_t& total) const;

    // The manifest as CSV text in the file layout (without the byte-order mark, which the
    // saver puts in front).
    std::string CreateCsvFile() const;
    // The same text piece by piece: appends from position `from` on (0 is the version line,
    // i the record i - 1) until `out` holds at least `upTo` bytes, leaving out the records whose
    // path `skip` names. Answers the position to go on from; past RecordCount() at the end.
    size_t AppendCsvPart(std::string& out, size_t from, size_t upTo,
                         const std::function<bool(std::string_view path)>& skip = nullptr) const;
    // About how many bytes the CSV text takes, to reserve.
    size_t CsvSizeHint() const;

    const Index& infoDict() const {
        IndexPending();
        return index_;
    }

    std::string version;

private:
    // Path and digest lie back to back at `at` in `text_`, or in `side_` when kSide is set in
    // `version`; the low bits of `version` are the folder's number in `versions_`. A record whose
    // lengths or size do not fit (kWide) keeps them in `wide_`, and `at` is its number there.
    struct Row {
        uint32_t at;
        uint16_t pathLen;
        uint16_t md5Len;
        uint32_t size;
        uint32_t version;
    };
    struct Wide {
        uint64_t size;
        uint32_t at;
        uint32_t pathLen;
        uint32_t md5Len;
    };
    struct Span {
        const char* path;
        uint32_t pathLen;
        uint32_t md5Len;
        uint64_t size;
    };
    static constexpr uint32_t kSide = 0x80000000u;
    static constexpr uint32_t kWide = 0x40000000u;
    // Path and digest are written as they are (neither needs quotes).
    static constexpr uint32_t kPlain = 0x20000000u;
    static constexpr uint32_t kFolderMask = 0x1FFFFFFFu;

    struct TransparentHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    struct LineScratch {
        std::vector<std::string_view> fields;
        std::string scratch;
    };
    // Reads one record line into a row; `put(path, digest)` stores the two back to back and
    // answers where they start. False, with `error`, for a bad line.
    template <class Put>
    bool ReadRecord(std::string_view line, int lineNumber, uint32_t manifestVersion, LineScratch& s,
                    std::string& error, Put&& put);

    enum class Filter { BaseContent, Game, All };
    VersionFileQueuePtr DiffWith(const VersionInfo& target, Filter filter, const std::string& gameName,
                                 uint64_t& total) const;

    Span SpanOf(const Row& r) const {
        const char* base = (r.version & kSide) ? side_.data() : text_.data();
        if (r.version & kWide) {
            const Wide& w = wide_[r.at];
            return {base + w.at, w.pathLen, w.md5Len, w.size};
        }
        return {base + r.at, r.pathLen, r.md5Len, r.size};
    }
    std::string_view PathOf(const Row& r) const {
        const Span s = SpanOf(r);
        return {s.path, s.pathLen};
    }
    std::string_view Md5Of(const Row& r) const {
        const Span s = SpanOf(r);
        return {s.path + s.pathLen, s.md5Len};
    }
    uint64_t SizeOf(const Row& r) const { return SpanOf(r).size; }
    const std::string& VersionOf(const Row& r) const { return versions_[r.version & kFolderMask]; }
    // Fills a row, in its narrow form when everything fits.
    void SetRow(Row& r, size_t at, size_t pathLen, size_t md5Len, uint64_t size, uint32_t folder, uint32_t flags);
    uint32_t InternVersion(std::string_view v);
    // Writes path and digest into the side buffer; answers where they start.
    uint32_t PutSide(std::string_view path, std::string_view md5);

    // The index, brought up to date with rows added since it last was.
    void IndexPending() const;
    void Grow(size_t slots) const;
    // The entry for a path, or Index::kNone.
    uint32_t FindEntry(std::string_view path, uint64_t hash) const;
    uint32_t FindRow(std::string_view path) const;

    std::string text_;  // the parsed text, compacted to the records' paths and digests
    std::string side_;  // paths and digests that arrived after the parse
    std::vector<Row> rows_;
    std::vector<Wide> wide_;
    std::vector<std::string> versions_;
    std::vector<std::string> versionsCsv_;  // each folder as written: ",<field>\n"
    std::unordered_map<std::string, uint32_t, TransparentHash, std::equal_to<>> versionIds_;
    std::array<uint32_t, 32> versionCache_ = Unset();
    static constexpr std::array<uint32_t, 32> Unset() {
        std::array<uint32_t, 32> a{};
        for (auto& v : a) v = 0xFFFFFFFFu;
        return a;
    }
    // Built on demand by lookups on a const manifest (main thread only, like every manifest).
    mutable Index index_;
};

using VersionInfoPtr = std::shared_ptr<VersionInfo>;

}  // namespace Tovela
