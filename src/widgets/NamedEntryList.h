// How a list of two-field records (a name and what it names) is stored in templates and scenes:
// one flat list of pairs, [name, value, name, value, ...], because a template list cannot hold
// lists. In a template:
//
//   "imagesConfig": ["icon", {"ref": "iconImage"}, "glow", {"ref": "glowImage"}]
//   "curveConfig": ["spin", {"keys": [[0, 0], [1, 1]]}, "stop", {"keys": [[0, 0], [1, 1]]}]
//
// `R` names its two members with `kName` and `kValue`.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/TypeRegistry.h"

namespace Tovela {

template <class R>
struct NamedEntryList {
    using Value = std::remove_cvref_t<decltype(std::declval<R&>().*R::kValue)>;

    static constexpr Engine::FieldKind kind = Engine::FieldKind::List;
    static Engine::FieldValue To(const std::vector<R>& entries) {
        Engine::FieldList flat;
        flat.reserve(entries.size() * 2);
        for (const auto& e : entries) {
            flat.emplace_back(e.*R::kName);
            flat.push_back(Engine::FieldTraits<Value>::To(e.*R::kValue));
        }
        return flat;
    }
    static bool From(const Engine::FieldValue& f, std::vector<R>& out) {
        auto* flat = f.As<Engine::FieldList>();
        if (!flat || flat->size() % 2 != 0) return false;
        std::vector<R> entries(flat->size() / 2);
        for (size_t i = 0; i < entries.size(); ++i) {
            auto* name = (*flat)[2 * i].As<std::string>();
            if (!name || !Engine::FieldTraits<Value>::From((*flat)[2 * i + 1], entries[i].*R::kValue)) return false;
            entries[i].*R::kName = *name;
        }
        out = std::move(entries);
        return true;
    }
};

}  // namespace Tovela
