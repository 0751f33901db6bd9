// Feeds arbitrary bytes to the skeleton reader, then poses and plays what it accepted: every
// animation on two tracks with mixing, queues, long and zero steps, and the view's mesh. Nothing
// may crash; a refused document must say why.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonPlayer.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/media/Sprite.h"

// Parses the input once and drives the result along two paths: a bare player writing into a pose,
// then a view component that owns its own player. The pose and player are shared by the clips, so
// each clip starts from the state the previous one left. The sprite is built on the first call and
// reused by later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<Engine::Sprite> sprite = [] {
        Engine::Log::ClearSinks();
        return Engine::Sprite::Create(Engine::Texture2D::Create(8, 8), {2, 2, 4, 4});
    }();
    // Names of odd length get the sprite and even ones get null, so "arm" resolves and "body" does
    // not, and one document can mix both.
    auto r = Engine::SkeletonData::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz",
                                            [](const std::string& name) { return name.size() % 2 ? sprite : nullptr; });
    if (!r) {
        if (r.error().empty()) std::abort();
        return 0;
    }
    auto skeleton = r.value();
    Engine::SkeletonPose pose(skeleton);
    Engine::SkeletonPlayer player(skeleton);
    player.defaultMix = 0.1f;
    int fired = 0;
    player.eventFired.Add([&](Engine::SkeletonTrack&, const Engine::SkeletonEvent&) { ++fired; });
    const float steps[] = {0, 0.016f, 0.3f, 2.5f, 1e4f, 0.001f};
    int i = 0;
    for (const auto& clip : skeleton->animations()) {
        // Clip 0 plays once on track 0, clip 1 loops on track 1, clip 2 loops on track 0.
        player.SetAnimation(i % 2, clip.name, i % 3 != 0);
        player.AddAnimation(i % 2, clip.name, true, -0.05f);
        for (float dt : steps) {
            player.Update(dt);
            player.Apply(pose);
        }
        // Stops after nine clips, which bounds the time one input takes.
        if (++i > 8) break;
    }
    player.SetEmptyAnimation(0, 0.2f);
    player.Update(0.1f);
    player.Apply(pose);
    player.ClearTracks();

    auto* go = Engine::GameObject::Create("fuzz");
    auto* view = go->AddComponent<Engine::SkeletonView>();
    view->SetSkeletonData(skeleton);
    // A skeleton without animations is accepted too, so index 0 needs this check.
    if (skeleton->animationCount() > 0) view->player()->SetAnimation(0, skeleton->animations()[0].name, true);
    view->Advance(0.5f);
    if (view->mesh() && view->mesh()->vertices.size() % 4 != 0) std::abort();
    Engine::Object::DestroyImmediate(go);
    // The count only grows from zero, so this returns 0.
    return fired < 0;
}
