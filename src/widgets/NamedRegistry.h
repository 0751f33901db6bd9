// Fills a name -> value map from an authored array of named entries, in order. A name met a
// second time stops the filling there with one error line naming the object, the array and
// the name; the entry and everything after it stay unregistered. Shared by the symbol cells
// and the board's curve configuration.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace Tovela {

class NamedRegistry {
public:
    // False when a duplicate stopped the filling.
    template <class R, class V>
    static bool Fill(const std::string& owner, const char* array, const std::vector<R>& entries,
                     std::map<std::string, V>& into) {
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& name = entries[i].*R::kName;
            if (!into.emplace(name, entries[i].*R::kValue).second) {
                Engine::Log::Error(owner + ": the name \"" + name + "\" is used twice in " + array + " (entry " +
                                   std::to_string(i) + "); it and the entries after it are not registered");
                return false;
            }
        }
        return true;
    }
};

}  // namespace Tovela
