#include "launch/VersionInfo.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/CsvText.h"
#include "util/LargeBuffer.h"

namespace Tovela {

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `s` begins with `lowerPrefix` when `s` is taken in lower case.
bool StartsWithLower(std::string_view s, std::string_view lowerPrefix) {
    if (s.size() < lowerPrefix.size()) return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i)
        if (AsciiLower(s[i]) != lowerPrefix[i]) return false;
    return true;
}

// Sizes are unsigned 32-bit decimal numbers: digits only, at most 4294967295.
bool ParseSize(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > std::numeric_limits<uint32_t>::max()) return false;
    }
    out = value;
    return true;
}

uint64_t Load64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

uint32_t Load32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t Mix(uint64_t h) {
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 31);
}

// Eight bytes at a time, the last eight read again where the length is no multiple of eight:
// fixed-size loads only, so nothing here calls out of line.
uint64_t PathHash(std::string_view s) {
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (n * 0xC2B2AE3D27D4EB4Full);
    if (n >= 8) {
        const char* last = p + n - 8;
        for (; p < last; p += 8) h = Mix(h ^ Load64(p));
        h = Mix(h ^ Load64(last));
    } else if (n >= 4) {
        h = Mix(h ^ ((static_cast<uint64_t>(Load32(p)) << 32) | Load32(p + n - 4)));
    } else if (n > 0) {
        const auto b = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
        h = Mix(h ^ (b(0) | b(n / 2) << 8 | b(n - 1) << 16));
    }
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 32);
}

// Splits a line at its commas when it holds no quote and no carriage return (most lines): then
// its fields are what lies between the commas, and none of them needs quotes when written
// again. `count` is the number of fields, of which the first four are kept. False for any
// other line.
bool SplitPlain(std::string_view line, std::string_view (&field)[4], size_t& count) {
    count = 0;
    size_t from = 0, i = 0;
    const char* p = line.data();
    const size_t n = line.size();
    auto cut = [&](size_t at) {
        if (count < 4) field[count] = line.substr(from, at - from);
        ++count;
        from = at + 1;
    };
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr))) != 0) return false;
        for (auto commas = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))); commas != 0;
             commas &= commas - 1)
            cut(i + static_cast<size_t>(std::countr_zero(commas)));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == '"' || p[i] == '\r') return false;
        if (p[i] == ',') cut(i);
    }
    cut(n);
    return true;
}

// Where a version folder's number is cached: folders of one manifest mostly differ in their
// length or their last characters.
size_t VersionSlot(std::string_view v, size_t slots) {
    if (v.empty()) return 0;
    const auto c = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(v[i])); };
    return (v.size() * 7 + c(v.size() - 1) * 3 + c(v.size() / 2)) % slots;
}

// Slot position for a hash in a table of `slots` (any size, not only powers of two).
size_t SlotOf(uint64_t hash, size_t slots) {
    return static_cast<size_t>((static_cast<unsigned __int128>(hash) * slots) >> 64);
}

// Indexes of at least this many new records are built on two threads.
constexpr size_t kParallelFrom = 1u << 16;

// Manifests whose text is at least this large reserve room for merges at the first one.
constexpr size_t kReserveSideFrom = 1u << 20;

// How many records ahead a table slot is asked for.
constexpr size_t kLookAhead = 16;

uint64_t TagOf(uint64_t hash) { return (hash & 0xFFFFFFFFull) << 32; }

// At most 7 in 10 slots are taken.
size_t SlotsFor(size_t entries) { return std::max<size_t>(16, entries + entries * 3 / 7 + 1); }

uint32_t Offset32(size_t n) {
    if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("a manifest's text is limited to 4 GiB");
    return static_cast<uint32_t>(n);
}

}  // namespace

uint32_t VersionInfo::InternVersion(std::string_view v) {
    // A manifest names a handful of folders, each on many records: a small cache in front of
    // the table answers most records with one comparison.
    uint32_t& cached = versionCache_[VersionSlot(v, versionCache_.size())];
    if (cached < versions_.size() && versions_[cached] == v) return cached;
    auto it = versionIds_.find(v);
    if (it == versionIds_.end()) {
        const auto id = static_cast<uint32_t>(versions_.size());
        versions_.emplace_back(v);
        std::string csv;
        CsvText::AppendField(csv, v, false);
        csv.push_back('\n');
        versionsCsv_.push_back(std::move(csv));
        it = versionIds_.emplace(std::string(v), id).first;
    }
    cached = it->second;
    return cached;
}

uint32_t VersionInfo::PutSide(std::string_view path, std::string_view md5) {
    const uint32_t at = Offset32(side_.size());
    Offset32(side_.size() + path.size() + md5.size());
    auto inside = [&](std::string_view v) {
        return !v.empty() && v.data() >= side_.data() && v.data() < side_.data() + side_.size();
    };
    // A record of this very buffer: growing it would move what is being copied.
    std::string both;
    if (inside(path) || inside(md5)) {
        both = std::string(path) + std::string(md5);
        path = both;
        md5 = {};
    }
    // An update merges thousands of records into a large manifest one by one: growing by
    // doubling would copy the buffer at every step and touch fresh memory for each copy. Room
    // for a quarter of the text is asked for at once instead; what is never written is never
    // given memory by the system.
    if (text_.size() >= kReserveSideFrom && side_.capacity() < text_.size() / 4) side_.reserve(text_.size() / 4);
    side_.append(path);
    side_.append(md5);
    return at;
}

VersionRecord VersionInfo::Record(size_t i) const {
    const Row& r = rows_[i];
    const Span s = SpanOf(r);
    return {{s.path, s.pathLen}, {s.path + s.pathLen, s.md5Len}, s.size, VersionOf(r)};
}

void VersionInfo::SetRow(Row& r, size_t at, size_t pathLen, size_t md5Len, uint64_t size, uint32_t folder,
                         uint32_t flags) {
    if (folder > kFolderMask) throw std::length_error("too many version folders in one manifest");
    r.version = folder | flags;
    if (pathLen <= 0xFFFF && md5Len <= 0xFFFF && size <= 0xFFFFFFFFu) {
        r.at = static_cast<uint32_t>(at);
        r.pathLen = static_cast<uint16_t>(pathLen);
        r.md5Len = static_cast<uint16_t>(md5Len);
        r.size = static_cast<uint32_t>(size);
        return;
    }
    r.version |= kWide;
    r.at = Offset32(wide_.size());
    r.pathLen = r.md5Len = 0;
    r.size = 0;
    wide_.push_back({size, static_cast<uint32_t>(at), Offset32(pathLen), Offset32(md5Len)});
}

std::vector<VersionFileInfoPtr> VersionInfo::FileInfos() const {
    std::vector<VersionFileInfoPtr> out;
    out.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) out.push_back(Record(i).ToInfo());
    return out;
}

template <class Put>
bool VersionInfo::ReadRecord(std::string_view line, int lineNumber, uint32_t manifestVersion, LineScratch& s,
                             std::string& error, Put&& put) {
    std::string_view field[4];
    size_t count = 0;
    const bool plain = SplitPlain(line, field, count);
    if (!plain) {
        if (!CsvText::SplitLine(line, lineNumber, s.fields, s.scratch, error)) return false;
        count = s.fields.size();
        for (size_t k = 0; k < std::min<size_t>(count, 4); ++k) field[k] = s.fields[k];
    }
    if (count < 3) {
        error = "line " + std::to_string(lineNumber) + ": a record needs at least 3 fields, it has " + std::to_string(count);
        return false;
    }
    uint64_t size = 0;
    if (!ParseSize(field[2], size)) {
        error = "line " + std::to_string(lineNumber) + ": size \"" + std::string(field[2]) +
                "\" is not an unsigned 32-bit decimal number";
        return false;
    }
    const uint32_t folder = count > 3 ? InternVersion(field[3]) : manifestVersion;
    const std::string_view path = field[0], md5 = field[1];
    const bool plainRow =
        plain ? !path.empty() && !md5.empty() : !CsvText::NeedsQuotes(path) && !CsvText::NeedsQuotes(md5);
    Row row;
    SetRow(row, put(path, md5), path.size(), md5.size(), size, folder, plainRow ? kPlain : 0);
    rows_.push_back(row);
    return true;
}

namespace {

// A line as the CSV reader takes it: without its "\n" or "\r\n".
std::string_view StripBreak(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

VersionInfo::ParseResult VersionInfo::Parse(std::string text, bool threeFieldTakesManifestVersion) {
    ParseResult result;
    if (text.size() > std::numeric_limits<uint32_t>::max()) {
        result.error = "the manifest is larger than 4 GiB";
        return result;
    }
    result.info = std::make_shared<VersionInfo>();
    VersionInfo& info = *result.info;
    info.text_ = std::move(text);
    std::string& buffer = info.text_;
    // Lines as the CSV reader takes them: a leading byte-order mark skipped, "\r\n" as well as
    // "\n", the first empty line ends the text.
    const std::string_view all(buffer);
    size_t pos = all.substr(0, CsvText::kBom.size()) == CsvText::kBom ? CsvText::kBom.size() : 0;
    int lineNumber = 0;
    auto nextLine = [&](std::string_view& line) {
        if (pos >= all.size()) return false;
        const char* start = all.data() + pos;
        const void* br = std::memchr(start, '\n', all.size() - pos);
        const size_t length = br ? static_cast<size_t>(static_cast<const char*>(br) - start) : all.size() - pos;
        pos += br ? length + 1 : length;
        ++lineNumber;
        line = StripBreak(std::string_view(start, length));
        return !line.empty();
    };
    LineScratch scratch;
    std::string error;
    std::string_view line;
    if (!nextLine(line) || !CsvText::SplitLine(line, lineNumber, scratch.fields, scratch.scratch, error)) {
        result.error = error.empty() ? "the manifest has no first line" : error;
        result.info.reset();
        return result;
    }
    info.version = std::string(scratch.fields[0]);
    const uint32_t manifestVersion = info.InternVersion(threeFieldTakesManifestVersion ? info.version : "");
    // As many records as a line per 32 bytes of text: more than a manifest's lines take (a
    // path and a digest alone are longer). Room that is never written is never given memory,
    // and a text of shorter lines simply grows the table.
    info.rows_.reserve((buffer.size() - pos) / 32 + 16);
    // Each record's path and digest are written back to back at `kept`, which never passes the
    // start of the line being read: they are never longer than their line, and the path's bytes
    // lie at or after `kept`, the digest's after the path's end.
    char* base = buffer.data();
    size_t kept = 0;
    auto put = [&](std::string_view path, std::string_view md5) {
        const size_t at = kept;
        if (!path.empty()) std::memmove(base + kept, path.data(), path.size());
        kept += path.size();
        if (!md5.empty()) std::memmove(base + kept, md5.data(), md5.size());
        kept += md5.size();
        return at;
    };
    while (nextLine(line)) {
        if (!info.ReadRecord(line, lineNumber, manifestVersion, scratch, error, put)) {
            result.error = error;
            break;
        }
    }
    // The compacted text keeps its allocation; what lies past it goes back to the system.
    buffer.resize(kept);
    LargeBuffer::ReleaseTail(buffer);
    return result;
}

VersionInfo::ParseResult VersionInfo::ParseStream(const std::function<long(char* into, size_t room)>& read,
                                                  size_t sizeHint, bool threeFieldTakesManifestVersion) {
    ParseResult result;
    auto info = std::make_shared<VersionInfo>();
    // Room for the whole text and a record per 32 bytes of it: memory that is reserved but never
    // written costs nothing.
    info->text_.reserve(sizeHint);
    info->rows_.reserve(sizeHint / 32 + 16);
    // Whole lines are taken from `chunk`; the start of a line that did not fit moves to the
    // front before the next read, and a line longer than the chunk makes it grow.
    constexpr size_t kChunk = 1u << 20;
    std::string chunk(std::min(kChunk, sizeHint + 1), '\0');
    size_t have = 0, start = 0;
    bool ended = false, failed = false;
    auto fill = [&] {
        if (start > 0) {
            std::memmove(chunk.data(), chunk.data() + start, have - start);
            have -= start;
            start = 0;
        }
        if (have == chunk.size()) chunk.resize(chunk.size() * 2);
        const long n = read(chunk.data() + have, chunk.size() - have);
        if (n < 0) failed = true;
        if (n <= 0) ended = true;
        else have += static_cast<size_t>(n);
    };
    int lineNumber = 0;
    // The next line, or false at the end of the text (or of what could be read).
    auto nextLine = [&](std::string_view& line) {
        for (size_t scanned = start;;) {
            if (const void* br = std::memchr(chunk.data() + scanned, '\n', have - scanned)) {
                const char* at = static_cast<const char*>(br);
                line = std::string_view(chunk.data() + start, static_cast<size_t>(at - chunk.data()) - start);
                start = static_cast<size_t>(at - chunk.data()) + 1;
                break;
            }
            if (ended) {
                if (start >= have) return false;
                line = std::string_view(chunk.data() + start, have - start);
                start = have;
                break;
            }
            const size_t seen = have - start;  // holds no line break
            fill();
            if (failed) return false;
            scanned = start + seen;
        }
        ++lineNumber;
        line = StripBreak(line);
        return true;
    };
    while (have < CsvText::kBom.size() && !ended) fill();
    if (std::string_view(chunk.data(), have).substr(0, CsvText::kBom.size()) == CsvText::kBom) start = CsvText::kBom.size();
    LineScratch scratch;
    std::string error;
    std::string_view line;
    if (!nextLine(line) || line.empty() ||
        !CsvText::SplitLine(line, lineNumber, scratch.fields, scratch.scratch, error)) {
        result.error = failed ? "the manifest cannot be read" : error.empty() ? "the manifest has no first line" : error;
        return result;
    }
    result.info = info;
    info->version = std::string(scratch.fields[0]);
    const uint32_t manifestVersion = info->InternVersion(threeFieldTakesManifestVersion ? info->version : "");
    std::string& text = info->text_;
    auto put = [&](std::string_view path, std::string_view md5) {
        const size_t at = text.size();
        Offset32(at + path.size() + md5.size());
        text.append(path);
        text.append(md5);
        return at;
    };
    while (nextLine(line) && !line.empty()) {
        if (!info->ReadRecord(line, lineNumber, manifestVersion, scratch, error, put)) {
            result.error = error;
            break;
        }
    }
    if (failed && result.error.empty()) result.error = "the manifest cannot be read to its end";
    return result;
}

void VersionInfo::AddRecord(const VersionRecord& record) {
    if (rows_.size() >= Index::kNone - 1) throw std::length_error("too many records in one manifest");
    const uint32_t folder = InternVersion(record.version);
    const uint32_t at = PutSide(record.path, record.md5);
    const bool plain = !CsvText::NeedsQuotes(record.path) && !CsvText::NeedsQuotes(record.md5);
    Row row;
    SetRow(row, at, record.path.size(), record.md5.size(), record.size, folder, kSide | (plain ? kPlain : 0));
    rows_.push_back(row);
}

size_t VersionInfo::RemoveIf(const std::function<bool(const VersionRecord&)>& drop) {
    size_t out = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (drop(Record(i))) continue;
        rows_[out++] = rows_[i];
    }
    const size_t removed = rows_.size() - out;
    rows_.resize(out);
    if (removed > 0) index_ = Index{};
    return removed;
}

// ---------------------------------------------------------------- index

void VersionInfo::Grow(size_t slots) const {
    Index& ix = index_;
    ix.slots_.assign(slots, 0);
    const size_t entries = ix.size();
    for (uint32_t e = 0; e < entries; ++e) {
        const uint64_t hash = PathHash(PathOf(rows_[ix.RowOf(e)]));
        size_t i = SlotOf(hash, slots);
        while (ix.slots_[i] != 0) i = i + 1 == slots ? 0 : i + 1;
        ix.slots_[i] = TagOf(hash) | (e + 1);
    }
}

void VersionInfo::IndexPending() const {
    Index& ix = index_;
    if (ix.indexedRows_ == rows_.size()) return;
    if (SlotsFor(rows_.size()) > ix.slots_.size()) Grow(SlotsFor(std::max(rows_.size(), ix.size() * 2)));
    const size_t slots = ix.slots_.size();
    const size_t from = ix.indexedRows_, to = rows_.size();
    // The slots of a large table are far apart in memory: each one is asked for a few records
    // ahead of its use, so the loads overlap instead of following each other.
    uint64_t ahead[kLookAhead];
    auto prepare = [&](size_t row) {
        const uint64_t hash = PathHash(PathOf(rows_[row]));
        ahead[row % kLookAhead] = hash;
        __builtin_prefetch(&ix.slots_[SlotOf(hash, slots)]);
    };
    for (size_t row = from; row < std::min(to, from + kLookAhead); ++row) prepare(row);
    for (size_t row = from; row < to; ++row) {
        const uint64_t hash = ahead[row % kLookAhead];
        if (row + kLookAhead < to) prepare(row + kLookAhead);
        const std::string_view path = PathOf(rows_[row]);
        const uint64_t tag = TagOf(hash);
        size_t i = SlotOf(hash, slots);
        uint32_t found = Index::kNone;
        for (;; i = i + 1 == slots ? 0 : i + 1) {
            const uint64_t slot = ix.slots_[i];
            if (slot == 0) break;
            if ((slot & 0xFFFFFFFF00000000ull) != tag) continue;
            const auto e = static_cast<uint32_t>((slot & 0xFFFFFFFFu) - 1);
            if (PathOf(rows_[ix.RowOf(e)]) == path) {
                found = e;
                break;
            }
        }
        if (found != Index::kNone) {
            // The same path again: it replaces the earlier record where that one stood.
            if (ix.dense_) {
                ix.entryRow_.resize(ix.indexedRows_);
                for (uint32_t e = 0; e < ix.indexedRows_; ++e) ix.entryRow_[e] = e;
                ix.dense_ = false;
            }
            ix.entryRow_[found] = static_cast<uint32_t>(row);
        } else {
            const auto entry = static_cast<uint32_t>(ix.size());
            if (!ix.dense_) ix.entryRow_.push_back(static_cast<uint32_t>(row));
            ix.slots_[i] = tag | (entry + 1);
        }
        ix.indexedRows_ = row + 1;
    }
}

uint32_t VersionInfo::FindEntry(std::string_view path, uint64_t hash) const {
    const Index& ix = index_;
    if (ix.slots_.empty()) return Index::kNone;
    const size_t slots = ix.slots_.size();
    const uint64_t tag = TagOf(hash);
    for (size_t i = SlotOf(hash, slots);; i = i + 1 == slots ? 0 : i + 1) {
        const uint64_t slot = ix.slots_[i];
        if (slot == 0) return Index::kNone;
        if ((slot & 0xFFFFFFFF00000000ull) != tag) continue;
        const auto e = static_cast<uint32_t>((slot & 0xFFFFFFFFu) - 1);
        if (PathOf(rows_[ix.RowOf(e)]) == path) return e;
    }
}

uint32_t VersionInfo::FindRow(std::string_view path) const {
    IndexPending();
    const uint32_t e = FindEntry(path, PathHash(path));
    return e == Index::kNone ? Index::kNone : index_.RowOf(e);
}

std::optional<VersionRecord> VersionInfo::FindRecord(std::string_view path) const {
    const uint32_t row = FindRow(path);
    if (row == Index::kNone) return std::nullopt;
    return Record(row);
}

VersionFileInfoPtr VersionInfo::GetVersionFileInfo(std::string_view fileName) const {
    const uint32_t row = FindRow(fileName);
    return row == Index::kNone ? nullptr : Record(row).ToInfo();
}

void VersionInfo::UpdateVersionFileInfo(const VersionFileInfoPtr& info) {
    const uint32_t row = FindRow(info->path);
    if (row == Index::kNone) {
        AddFileInfo(info);
        return;
    }
    Row& r = rows_[row];
    const uint32_t folder = r.version & kFolderMask;
    if (Md5Of(r) != info->md5) {
        // The path is copied along, so path and digest stay side by side.
        const std::string_view path = PathOf(r);
        const size_t pathLen = path.size();
        const bool plain = (r.version & kPlain) && !CsvText::NeedsQuotes(info->md5);
        SetRow(r, PutSide(path, info->md5), pathLen, info->md5.size(), info->size, folder,
               kSide | (plain ? kPlain : 0));
        return;
    }
    const Span s = SpanOf(r);
    SetRow(r, (r.version & kWide) ? wide_[r.at].at : r.at, s.pathLen, s.md5Len, info->size, folder,
           r.version & (kSide | kPlain));
}

// ---------------------------------------------------------------- comparisons

VersionFileQueuePtr VersionInfo::DiffWith(const VersionInfo& target, Filter filter, const std::string& gameName,
                                          uint64_t& total) const {
    // Two large indexes are built side by side, the target's on a helper thread: they share
    // nothing (a manifest compared with itself is indexed once).
    auto pending = [](const VersionInfo& m) { return m.rows_.size() - m.index_.indexedRows_; };
    if (&target != this && pending(*this) >= kParallelFrom && pending(target) >= kParallelFrom) {
        std::thread helper([&target] { target.IndexPending(); });
        IndexPending();
        helper.join();
    } else {
        IndexPending();
        target.IndexPending();
    }
    const std::string luaGame = "luabytes/" + gameName;
    const Index& tix = target.index_;
    const auto entries = static_cast<uint32_t>(tix.size());
    const size_t slots = index_.slots_.size();
    // The target's entries [from, to), in order: what differs and the sum of its sizes. Only
    // reads both manifests, so two ranges may run at once.
    struct Part {
        VersionFileQueuePtr queue;
        uint64_t total = 0;
    };
    auto compare = [&](uint32_t from, uint32_t to) {
        Part part;
        // As in the index: the local slot of each path is asked for a few paths ahead.
        uint64_t ahead[kLookAhead];
        auto prepare = [&](uint32_t e) {
            const uint64_t hash = PathHash(target.PathOf(target.rows_[tix.RowOf(e)]));
            ahead[e % kLookAhead] = hash;
            if (slots > 0) __builtin_prefetch(&index_.slots_[SlotOf(hash, slots)]);
        };
        for (uint32_t e = from; e < std::min<uint32_t>(to, from + kLookAhead); ++e) prepare(e);
        for (uint32_t e = from; e < to; ++e) {
            const uint64_t hash = ahead[e % kLookAhead];
            if (e + kLookAhead < to) prepare(e + kLookAhead);
            const Row& row = target.rows_[tix.RowOf(e)];
            const std::string_view path = target.PathOf(row);
            if (filter == Filter::BaseContent) {
                bool perGame = false;
                for (auto prefix : kGamePrefixes) perGame = perGame || StartsWithLower(path, prefix);
                if (perGame) continue;
            } else if (filter == Filter::Game && !StartsWithLower(path, gameName) &&
                       !StartsWithLower(path, luaGame)) {
                continue;
            }
            const std::string_view md5 = target.Md5Of(row);
            const uint32_t local = FindEntry(path, hash);
            if (local != Index::kNone && Md5Of(rows_[index_.RowOf(local)]) == md5) continue;
            const uint64_t size = target.SizeOf(row);
            part.total += size;
            if (!part.queue) part.queue = std::make_shared<VersionFileQueue>();
            part.queue->push_back(std::make_shared<VersionFileInfo>(std::string(path), std::string(md5), size,
                                                                    target.VersionOf(row)));
        }
        return part;
    };
    if (entries < kParallelFrom) {
        Part all = compare(0, entries);
        total += all.total;
        return all.queue;
    }
    // A large comparison runs in two halves, the second on a helper thread; the halves' queues
    // are joined in order.
    Part second;
    std::thread helper([&] { second = compare(entries / 2, entries); });
    Part first = compare(0, entries / 2);
    helper.join();
    total += first.total + second.total;
    if (!first.queue) return second.queue;
    if (second.queue)
        for (auto& info : *second.queue) first.queue->push_back(std::move(info));
    return first.queue;
}

VersionFileQueuePtr VersionInfo::Diff(const VersionInfo& target, bool ignorePrefix, uint64_t& total) const {
    return DiffWith(target, ignorePrefix ? Filter::All : Filter::BaseContent, {}, total);
}

VersionFileQueuePtr VersionInfo::DiffGame(const VersionInfo& target, const std::string& gameName,
                                          uint64_t& total) const {
    return DiffWith(target, Filter::Game, gameName, total);
}

VersionFileQueuePtr VersionInfo::DiffAll(const VersionInfo& target, uint64_t& total) const {
    return DiffWith(target, Filter::All, {}, total);
}

// ---------------------------------------------------------------- writing

size_t VersionInfo::CsvSizeHint() const {
    size_t n = version.size() + 4 + text_.size() + side_.size();
    for (const Row& r : rows_) n += VersionOf(r).size() + 16;
    return n;
}

size_t VersionInfo::AppendCsvPart(std::string& out, size_t from, size_t upTo,
                                  const std::function<bool(std::string_view)>& skip) const {
    size_t at = from;
    if (at == 0) {
        CsvText::AppendRecord(out, {version});
        ++at;
    }
    // Plain records are written straight into the buffer, which grows ahead of them; `used`
    // is how much of it is text.
    size_t used = out.size();
    for (; at <= rows_.size() && used < upTo; ++at) {
        const Row& r = rows_[at - 1];
        const Span sp = SpanOf(r);
        const std::string_view path(sp.path, sp.pathLen), md5(sp.path + sp.pathLen, sp.md5Len);
        if (skip && skip(path)) continue;
        const std::string& folder = versionsCsv_[r.version & kFolderMask];
        if (!(r.version & kPlain)) {
            out.resize(used);
            char size[24];
            auto [end, ec] = std::to_chars(size, size + sizeof size, sp.size);
            CsvText::AppendField(out, path, true);
            CsvText::AppendField(out, md5, false);
            CsvText::AppendField(out, std::string_view(size, static_cast<size_t>(end - size)), false);
            out.append(folder);
            used = out.size();
            continue;
        }
        const size_t need = sp.pathLen + sp.md5Len + 24 + folder.size();
        if (used + need > out.size()) out.resize(used + need + (64u << 10));
        char* w = out.data() + used;
        std::memcpy(w, path.data(), path.size());
        w += path.size();
        *w++ = ',';
        std::memcpy(w, md5.data(), md5.size());
        w += md5.size();
        *w++ = ',';
        w = std::to_chars(w, w + 20, sp.size).ptr;
        std::memcpy(w, folder.data(), folder.size());
        w += folder.size();
        used = static_cast<size_t>(w - out.data());
    }
    out.resize(used);
    return at;
}

std::string VersionInfo::CreateCsvFile() const {
    std::string out;
    out.reserve(CsvSizeHint());
    AppendCsvPart(out, 0, std::numeric_limits<size_t>::max());
    return out;
}

}  // namespace Tovela
