// Checks the JSON assets of the animation and media layers a content build packs: animation
// clips, animator controllers, skeletons, particle settings, materials and shaders. Each file
// goes through the reader the client uses, with lookups that refuse names the bundle does not
// hold, so a file the build accepts loads on the device. Faults name the file and the field
// ("bundles/fx/Hero.skeleton.json: slots[0].regions.glow.sprite: names sprite ...").
//
// Lookups stay inside one bundle: a skeleton's sprites, a controller's clips and a material's
// textures come from the bundle that holds them. A material's shader is found among the
// shader assets of the whole build; one that no bundle declares only warns, because the
// client then uses a bare shader of that name.
#pragma once

#include <map>
#include <string>

#include "ContentPlan.h"
#include "ContentSource.h"

namespace Tovela::Pack {

// The kind a file's name gives it ("Win.anim.json" is a clip), or nullopt.
std::optional<Engine::AssetKind> JsonAssetKind(const std::string& lowerName);

void CheckAnimationAssets(const std::map<std::string, PlannedBundle>& bundles, const std::string& sourceRoot,
                          Diagnostics& d);

}  // namespace Tovela::Pack
