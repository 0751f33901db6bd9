// Skeleton data: the shared, read-only description of one 2D skeleton and its animations, read
// from a JSON asset (the format is in docs/animation.md).
//
//   bones       a tree in list order (a parent always comes before its children), each with a
//               setup pose: position, angle in degrees (counter-clockwise), scale
//   slots       what is drawn, in draw order (later on top); each hangs on a bone, has a tint
//               and named regions (rectangles showing a sprite), one of them shown at setup
//   animations  named, each a list of channels (one bone's position, angle or scale, or one
//               slot's region or tint, keyed over time) and event keys
//
// A bone's local transform is translate(position) · rotate(angle) · scale(scale), and its world
// transform is its parent's world transform times its local one; the skeleton's own placement
// in the scene is the view's transform on top of that.
//
// Names are looked up once: channels and slots hold indices, so evaluating a pose never touches
// a string.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/media/Sprite.h"
#include "util/Result.h"

namespace Engine {

struct SkeletonBoneData {
    std::string name;
    int parent = -1;
    Vector2 position;
    float angle = 0;
    Vector2 scale{1, 1};
};

struct SkeletonRegion {
    std::string name;
    std::string spriteName;
    std::shared_ptr<Sprite> sprite;  // null when the sprite was not found
    Vector2 position;                // of the rectangle's centre, in the bone's space
    float angle = 0;
    Vector2 scale{1, 1};
    Vector2 size{0, 0};              // the sprite's size in skeleton units when not given
    // Worked out once from the above: the corners in the bone's space (lower left, lower
    // right, upper right, upper left) and their texture coordinates.
    Vector2 corners[4];
    Vector2 uvs[4]{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    void Prepare();
};

struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    Color tint = Color::white();
    int setupRegion = -1;  // -1: nothing shown at setup
    std::vector<SkeletonRegion> regions;
    int FindRegion(std::string_view name) const;
};

struct SkeletonEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

enum class SkeletonChannelKind { Position = 0, Angle = 1, Scale = 2, Region = 3, Tint = 4 };

// One keyed property. `values` holds `Width()` numbers per key (a region key holds the region
// index, or -1 for none). Stepped channels hold each key's value until the next key.
struct SkeletonChannel {
    SkeletonChannelKind kind = SkeletonChannelKind::Angle;
    int target = 0;  // bone index, or slot index for Region and Tint
    bool stepped = false;
    std::vector<float> times;
    std::vector<float> values;
    int Width() const;
};

struct SkeletonEventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct SkeletonClip {
    std::string name;
    float duration = 0;
    std::vector<SkeletonChannel> channels;
    std::vector<SkeletonEventKey> events;  // ascending by time
};

class SkeletonData : public Object {
public:
    static constexpr int kFormat = 1;
    static constexpr size_t kMaxBones = 1024;
    static constexpr size_t kMaxSlots = 1024;

    SkeletonData() = default;

    // Finds a sprite that a region names; null leaves the region without a picture.
    using SpriteLookup = std::function<std::shared_ptr<Sprite>(const std::string& name)>;
    static Tovela::Result<std::shared_ptr<SkeletonData>> FromJson(std::string_view json, const std::string& documentName,
                                                                  const SpriteLookup& sprites);

    const std::vector<SkeletonBoneData>& bones() const { return bones_; }
    const std::vector<SkeletonSlotData>& slots() const { return slots_; }
    const std::vector<SkeletonEventData>& events() const { return events_; }
    const std::vector<SkeletonClip>& animations() const { return clips_; }
    int animationCount() const { return static_cast<int>(clips_.size()); }

    int FindBone(std::string_view name) const;
    int FindSlot(std::string_view name) const;
    const SkeletonClip* FindAnimation(std::string_view name) const;
    // The mix duration the data sets for going from one animation to another, or `fallback`.
    float MixDuration(std::string_view from, std::string_view to, float fallback) const;

private:
    struct Mix {
        std::string from, to;
        float duration;
    };
    std::vector<SkeletonBoneData> bones_;
    std::vector<SkeletonSlotData> slots_;
    std::vector<SkeletonEventData> events_;
    std::vector<SkeletonClip> clips_;
    std::vector<Mix> mixes_;
};

}  // namespace Engine
