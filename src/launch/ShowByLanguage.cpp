/*
 * Switches its own scene object on or off by comparing the language it is meant for with the
 * player's.
 */
#include "launch/ShowByLanguage.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/PlayerPrefs.h"

namespace Tovela {

void ShowByLanguage::Start() {
    // Without a stored choice the field keeps its template or default value.
    if (Engine::PlayerPrefs::HasKey("languageid")) languageId = Engine::PlayerPrefs::GetInt("languageid");
    gameObject()->SetActive(static_cast<int32_t>(showOnLaungeId) == languageId);
}

void ShowByLanguage::Reflect(Engine::TypeBuilder<ShowByLanguage>& b) {
    b.Field("languageId", &ShowByLanguage::languageId).Field("showOnLaungeId", &ShowByLanguage::showOnLaungeId);
}

}  // namespace Tovela
