// One row of the loading screen's string table: a key and its text per language (entry 1 is
// language id 1).
//
// In a template the whole table is one flat list, because a template list cannot hold lists:
// [key, count, text 1 .. text count, key, count, ...].
#pragma once

#include <string>
#include <vector>

#include "platform/engine/TypeRegistry.h"

namespace Tovela {

struct StartLauangeConfig {
    std::string key;
    std::vector<std::string> contentList;
};

}  // namespace Tovela

template <>
struct Engine::FieldTraits<std::vector<Tovela::StartLauangeConfig>> {
    static constexpr FieldKind kind = FieldKind::List;
    static FieldValue To(const std::vector<Tovela::StartLauangeConfig>& rows) {
        FieldList flat;
        for (const auto& row : rows) {
            flat.emplace_back(row.key);
            flat.emplace_back(static_cast<int64_t>(row.contentList.size()));
            for (const auto& text : row.contentList) flat.emplace_back(text);
        }
        return flat;
    }
    static bool From(const FieldValue& f, std::vector<Tovela::StartLauangeConfig>& out) {
        auto* flat = f.As<FieldList>();
        if (!flat) return false;
        std::vector<Tovela::StartLauangeConfig> rows;
        for (size_t i = 0; i < flat->size();) {
            auto* key = (*flat)[i].As<std::string>();
            auto* count = i + 1 < flat->size() ? (*flat)[i + 1].As<int64_t>() : nullptr;
            if (!key || !count || *count < 0 || i + 2 + static_cast<size_t>(*count) > flat->size()) return false;
            Tovela::StartLauangeConfig row{*key, {}};
            for (size_t j = 0; j < static_cast<size_t>(*count); ++j) {
                auto* text = (*flat)[i + 2 + j].As<std::string>();
                if (!text) return false;
                row.contentList.push_back(*text);
            }
            rows.push_back(std::move(row));
            i += 2 + static_cast<size_t>(*count);
        }
        out = std::move(rows);
        return true;
    }
};
