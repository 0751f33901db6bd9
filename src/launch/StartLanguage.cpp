/*
 * Looks up texts by key and language with a linear search over the rows.
 */
#include "launch/StartLanguage.h"

namespace Tovela {

std::string StartLanguage::GetContent(const std::string& key, int32_t languageId) const {
    if (languageId < 1) return {};
    for (const auto& row : config) {
        // A row too short for the language is passed over and the search goes on. Language 3 needs
        // three texts and reads index 2.
        if (row.key == key && row.contentList.size() >= static_cast<size_t>(languageId))
            return row.contentList[static_cast<size_t>(languageId) - 1];
    }
    return {};
}

void StartLanguage::Reflect(Engine::TypeBuilder<StartLanguage>& b) {
    b.Field("config", &StartLanguage::config);
}

}  // namespace Tovela
