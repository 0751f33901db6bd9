// One symbol cell of a common-family slot board. Its parts (images, sub-objects, rich-text and
// plain labels) are authored as four arrays of named entries; on creation they are registered
// by name, in the order images, sub-objects, rich-text labels, plain labels, so that scripts
// reach a part as `symbol:GetImage("icon")` instead of walking the hierarchy.
//
// A name used twice within an array is an error line naming the cell, the array and the name,
// and registration stops at that entry: it, the entries after it and the later arrays stay
// unregistered (their lookups answer none). Lookups by a name that is not registered answer
// none. Editing the arrays after creation does not change what is registered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"
#include "widgets/SymbolIconTemplate.h"
#include "widgets/SymbolSceneObjectTemplate.h"
#include "widgets/SymbolTextOldTemplate.h"
#include "widgets/SymbolTxtTemplate.h"

namespace Tovela {

class CommonSlotSymbol : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<CommonSlotSymbol>& b) {
        b.Field("commonSlotSymblId", &CommonSlotSymbol::commonSlotSymblId)
            .Field("reelIndex", &CommonSlotSymbol::reelIndex)
            .Field("imagesConfig", &CommonSlotSymbol::imagesConfig)
            .Field("sceneObjectsConfig", &CommonSlotSymbol::sceneObjectsConfig)
            .Field("txtsConfig", &CommonSlotSymbol::txtsConfig)
            .Field("textsOldConfig", &CommonSlotSymbol::textsOldConfig);
    }

    // The scene object's instance id, set on creation: unique for the run.
    int commonSlotSymblId = 0;
    int reelIndex = 0;
    std::vector<SymbolIconTemplate> imagesConfig;
    std::vector<SymbolSceneObjectTemplate> sceneObjectsConfig;
    std::vector<SymbolTxtTemplate> txtsConfig;
    std::vector<SymbolTextOldTemplate> textsOldConfig;
    std::map<std::string, Engine::Ref<Engine::Image>> imageDict;
    std::map<std::string, Engine::Ref<Engine::GameObject>> sceneObjectDict;
    std::map<std::string, Engine::Ref<Engine::RichLabel>> txtDict;
    std::map<std::string, Engine::Ref<Engine::Text>> textOldDict;

    Engine::Image* GetImage(const std::string& name) const;
    Engine::RichLabel* GetTxt(const std::string& name) const;
    Engine::GameObject* GetSceneObject(const std::string& name) const;
    Engine::Text* GetTextOld(const std::string& name) const;
    // The transform of the named sub-object.
    Engine::Transform* GetTransform(const std::string& name) const;
    int GetId() const { return commonSlotSymblId; }
    void SetReelIndex(int index) { reelIndex = index; }
    int GetReelIndex() const { return reelIndex; }

    void Awake() override;
};

}  // namespace Tovela
