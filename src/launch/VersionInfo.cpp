#include "launch/VersionInfo.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "util/CsvText.h"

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
    for (char c : text)
        if (c < '0' || c > '9') return false;
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

uint64_t PathHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

}  // namespace

size_t VersionInfo::Index::Probe(std::string_view path, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    const uint64_t tag = hash & 0xFFFFFFFF00000000ull;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = slots_[i];
        if (slot == 0) return i;
        if ((slot & 0xFFFFFFFF00000000ull) == tag && order_[(slot & 0xFFFFFFFFu) - 1]->path == path) return i;
    }
}

void VersionInfo::Index::Rehash(size_t slots) {
    slots_.assign(slots, 0);
    const size_t mask = slots - 1;
    for (size_t pos = 0; pos < order_.size(); ++pos) {
        const uint64_t hash = PathHash(order_[pos]->path);
        size_t i = hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = (hash & 0xFFFFFFFF00000000ull) | (pos + 1);
    }
}

void VersionInfo::Index::Reserve(size_t n) {
    order_.reserve(n);
    size_t want = 16;
    while (want < n * 2) want *= 2;  // at most half full
    if (want > slots_.size()) Rehash(want);
}

VersionFileInfoPtr VersionInfo::Index::Find(std::string_view path) const {
    if (order_.empty()) return nullptr;
    const uint64_t slot = slots_[Probe(path, PathHash(path))];
    return slot == 0 ? nullptr : order_[(slot & 0xFFFFFFFFu) - 1];
}

void VersionInfo::Index::Set(const VersionFileInfoPtr& info) {
    if ((order_.size() + 1) * 2 > slots_.size()) Rehash(std::max<size_t>(16, slots_.size() * 2));
    const uint64_t hash = PathHash(info->path);
    const size_t i = Probe(info->path, hash);
    if (slots_[i] != 0) {
        order_[(slots_[i] & 0xFFFFFFFFu) - 1] = info;  // same path: replaced in place
        return;
    }
    order_.push_back(info);
    slots_[i] = (hash & 0xFFFFFFFF00000000ull) | order_.size();
}

void VersionInfo::Index::Clear() {
    slots_.clear();
    order_.clear();
}

VersionInfo::ParseResult VersionInfo::Parse(std::string_view text, bool threeFieldTakesManifestVersion) {
    ParseResult result;
    CsvText::Reader reader(text);
    std::vector<std::string_view> fields;
    std::string scratch;
    if (!reader.Next(fields, scratch)) {
        result.error = reader.error().empty() ? "the manifest has no first line" : reader.error();
        return result;
    }
    result.info = std::make_shared<VersionInfo>();
    VersionInfo& info = *result.info;
    info.version = std::string(fields[0]);
    // Every further line is at most one record.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::shared_ptr<VersionFileInfo[]> block;
    size_t used = 0;
    while (reader.Next(fields, scratch)) {
        if (fields.size() < 3) {
            result.error = "line " + std::to_string(reader.lineNumber()) + ": a record needs at least 3 fields, it has " +
                           std::to_string(fields.size());
            return result;
        }
        uint64_t size = 0;
        if (!ParseSize(fields[2], size)) {
            result.error = "line " + std::to_string(reader.lineNumber()) + ": size \"" + std::string(fields[2]) +
                           "\" is not an unsigned 32-bit decimal number";
            return result;
        }
        if (!block) {
            block = std::make_shared<VersionFileInfo[]>(lines);
            info.infoList.reserve(lines);
        }
        VersionFileInfo& record = block[used];
        record.path.assign(fields[0]);
        record.md5.assign(fields[1]);
        record.size = size;
        if (fields.size() > 3) record.version.assign(fields[3]);
        else if (threeFieldTakesManifestVersion) record.version = info.version;
        info.infoList.emplace_back(block, &record);
        ++used;
    }
    if (!reader.error().empty()) result.error = reader.error();
    return result;
}

void VersionInfo::CreateDict() {
    infoDict_.Clear();
    infoDict_.Reserve(infoList.size());
    for (const auto& info : infoList) infoDict_.Set(info);
}

VersionFileInfoPtr VersionInfo::GetVersionFileInfo(const std::string& fileName) {
    if (infoDict_.empty()) CreateDict();
    return infoDict_.Find(fileName);
}

void VersionInfo::UpdateVersionFileInfo(const VersionFileInfoPtr& info) {
    if (auto existing = infoDict_.Find(info->path)) {
        existing->Reset(info->md5, info->size);
        return;
    }
    infoDict_.Set(info);
    infoList.push_back(info);
}

VersionFileQueuePtr VersionInfo::DiffWith(VersionInfo& target, Filter filter, const std::string& gameName,
                                          uint64_t& total) {
    CreateDict();
    target.CreateDict();
    const std::string luaGame = "luabytes/" + gameName;
    VersionFileQueuePtr queue;
    for (const auto& record : target.infoDict_.entries()) {
        if (filter == Filter::BaseContent) {
            bool perGame = false;
            for (auto prefix : kGamePrefixes) perGame = perGame || StartsWithLower(record->path, prefix);
            if (perGame) continue;
        } else if (filter == Filter::Game && !StartsWithLower(record->path, gameName) &&
                   !StartsWithLower(record->path, luaGame)) {
            continue;
        }
        auto local = infoDict_.Find(record->path);
        if (local && local->md5 == record->md5) continue;
        total += record->size;
        if (!queue) queue = std::make_shared<VersionFileQueue>();
        queue->push_back(record);
    }
    return queue;
}

VersionFileQueuePtr VersionInfo::Diff(VersionInfo& target, bool ignorePrefix, uint64_t& total) {
    return DiffWith(target, ignorePrefix ? Filter::All : Filter::BaseContent, {}, total);
}

VersionFileQueuePtr VersionInfo::DiffGame(VersionInfo& target, const std::string& gameName, uint64_t& total) {
    return DiffWith(target, Filter::Game, gameName, total);
}

VersionFileQueuePtr VersionInfo::DiffAll(VersionInfo& target, uint64_t& total) {
    return DiffWith(target, Filter::All, {}, total);
}

size_t VersionInfo::CsvSizeHint() const {
    size_t n = version.size() + 4;
    for (const auto& info : infoList) n += info->path.size() + info->md5.size() + info->version.size() + 16;
    return n;
}

void VersionInfo::AppendCsv(std::string& out) const {
    CsvText::AppendRecord(out, {version});
    char size[24];
    for (const auto& info : infoList) {
        auto [end, ec] = std::to_chars(size, size + sizeof size, info->size);
        CsvText::AppendField(out, info->path, true);
        CsvText::AppendField(out, info->md5, false);
        CsvText::AppendField(out, std::string_view(size, static_cast<size_t>(end - size)), false);
        CsvText::AppendField(out, info->version, false);
        out.push_back('\n');
    }
}

std::string VersionInfo::CreateCsvFile() const {
    std::string out;
    out.reserve(CsvSizeHint());
    AppendCsv(out);
    return out;
}

}  // namespace Tovela
