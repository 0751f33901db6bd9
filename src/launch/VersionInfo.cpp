#include "launch/VersionInfo.h"

#include <charconv>

#include "util/CsvText.h"

namespace Tovela {

namespace {

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Sizes are unsigned 32-bit decimal numbers: digits only, at most 4294967295.
bool ParseSize(const std::string& text, uint64_t& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    uint32_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace

VersionFileInfoPtr VersionInfo::Index::Find(const std::string& path) const {
    auto it = pos_.find(path);
    return it == pos_.end() ? nullptr : order_[it->second];
}

void VersionInfo::Index::Set(const VersionFileInfoPtr& info) {
    auto it = pos_.find(info->path);
    if (it == pos_.end()) {
        pos_.emplace(info->path, order_.size());
        order_.push_back(info);
        return;
    }
    // The key must view the path of the record that stays.
    size_t at = it->second;
    pos_.erase(it);
    order_[at] = info;
    pos_.emplace(info->path, at);
}

void VersionInfo::Index::Clear() {
    pos_.clear();
    order_.clear();
}

VersionInfo::ParseResult VersionInfo::Parse(std::string_view text, bool threeFieldTakesManifestVersion) {
    ParseResult result;
    CsvText::Reader reader(text);
    std::vector<std::string> fields;
    if (!reader.Next(fields)) {
        result.error = reader.error().empty() ? "the manifest has no first line" : reader.error();
        return result;
    }
    result.info = std::make_shared<VersionInfo>();
    VersionInfo& info = *result.info;
    info.version = fields[0];
    while (reader.Next(fields)) {
        if (fields.size() < 3) {
            result.error = "line " + std::to_string(reader.lineNumber()) + ": a record needs at least 3 fields, it has " +
                           std::to_string(fields.size());
            return result;
        }
        uint64_t size = 0;
        if (!ParseSize(fields[2], size)) {
            result.error = "line " + std::to_string(reader.lineNumber()) + ": size \"" + fields[2] +
                           "\" is not an unsigned 32-bit decimal number";
            return result;
        }
        std::string version = fields.size() > 3 ? std::move(fields[3])
                              : threeFieldTakesManifestVersion ? info.version
                                                               : std::string();
        info.infoList.push_back(
            std::make_shared<VersionFileInfo>(std::move(fields[0]), std::move(fields[1]), size, std::move(version)));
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
        if (filter != Filter::All) {
            std::string key = AsciiLower(record->path);
            if (filter == Filter::BaseContent) {
                bool perGame = false;
                for (auto prefix : kGamePrefixes) perGame = perGame || StartsWith(key, prefix);
                if (perGame) continue;
            } else if (!StartsWith(key, gameName) && !StartsWith(key, luaGame)) {
                continue;
            }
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

std::string VersionInfo::CreateCsvFile() const {
    std::string out;
    out.reserve(64 + infoList.size() * 80);
    CsvText::AppendRecord(out, {version});
    for (const auto& info : infoList) {
        std::string size = std::to_string(info->size);
        CsvText::AppendField(out, info->path, true);
        CsvText::AppendField(out, info->md5, false);
        CsvText::AppendField(out, size, false);
        CsvText::AppendField(out, info->version, false);
        out.push_back('\n');
    }
    return out;
}

}  // namespace Tovela
