// One row of the loading screen's string table: a key and its text per language (entry 1 is
// language id 1). Stored in the loading screen template as a list of [key, [texts...]].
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
struct Engine::FieldTraits<Tovela::StartLauangeConfig> {
    static constexpr FieldKind kind = FieldKind::List;
    static FieldValue To(const Tovela::StartLauangeConfig& row) {
        return FieldList{FieldValue(row.key), FieldTraits<std::vector<std::string>>::To(row.contentList)};
    }
    static bool From(const FieldValue& f, Tovela::StartLauangeConfig& out) {
        auto* list = f.As<FieldList>();
        if (!list || list->size() != 2) return false;
        auto* key = (*list)[0].As<std::string>();
        if (!key) return false;
        Tovela::StartLauangeConfig row;
        row.key = *key;
        if (!FieldTraits<std::vector<std::string>>::From((*list)[1], row.contentList)) return false;
        out = std::move(row);
        return true;
    }
};
