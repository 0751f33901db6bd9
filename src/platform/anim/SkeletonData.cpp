/*
 * Reads a skeleton from JSON into bones, slots with their regions, events, animations and mixes,
 * and answers lookups by name. The sections are read in the order of their dependencies, whatever
 * their order in the document: slots need bones, channels need both, event keys need the declared
 * events, and mixes need the animations. References become indices into these lists, so the lists
 * must not be reordered afterwards. What can be computed once, such as a region's corners and uvs
 * or an animation's length, is worked out during reading.
 */
#include "platform/anim/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "platform/media/AssetJson.h"

namespace Engine {

// Scales, then rotates about the region's centre, then moves by `position`. With size (2, 4),
// scale 1, angle 90 and position (10, 0), the corner (-1, -2) turns to (2, -1) and ends at (12,
// -1). The results are stored, so this has to run again after a change to the placement, the size
// or the sprite.
void SkeletonRegion::Prepare() {
    const float r = angle * Mathf::Deg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    const float hw = size.x * scale.x / 2, hh = size.y * scale.y / 2;
    // Goes round the rectangle from the low x, low y corner; the uvs below use the same order, so
    // each corner keeps its own part of the picture.
    const Vector2 c[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int k = 0; k < 4; ++k) corners[k] = {position.x + cs * c[k].x - sn * c[k].y, position.y + sn * c[k].x + cs * c[k].y};
    // Without a sprite or texture the uvs are left as they were; the corners are still valid.
    if (sprite && sprite->texture()) {
        const Rect px = sprite->rect();
        const float tw = static_cast<float>(sprite->texture()->width()), th = static_cast<float>(sprite->texture()->height());
        // Pixels become fractions of the whole texture: a sprite from x 64 to 128 in a texture 256
        // wide gets u from 0.25 to 0.5.
        const float u0 = px.xMin() / tw, v0 = px.yMin() / th, u1 = px.xMax() / tw, v1 = px.yMax() / th;
        uvs[0] = {u0, v0};
        uvs[1] = {u1, v0};
        uvs[2] = {u1, v1};
        uvs[3] = {u0, v1};
    }
}

// Region channels store this index as their key value, so it has meaning only together with the
// slot it came from.
int SkeletonSlotData::FindRegion(std::string_view n) const {
    for (size_t i = 0; i < regions.size(); ++i)
        if (regions[i].name == n) return static_cast<int>(i);
    return -1;
}

// Values per key, without the time. ReadChannel uses it both to check a key's length and to lay
// out `values`, so a new kind needs its case here; the final return only covers a value outside
// the enum.
int SkeletonChannel::Width() const {
    switch (kind) {
        case SkeletonChannelKind::Position:
        case SkeletonChannelKind::Scale: return 2;
        case SkeletonChannelKind::Angle:
        case SkeletonChannelKind::Region: return 1;
        case SkeletonChannelKind::Tint: return 4;
    }
    return 1;
}

// During reading this sees just the bones added so far, which is how FromJson tests for duplicates
// and for parents that come too late.
int SkeletonData::FindBone(std::string_view n) const {
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].name == n) return static_cast<int>(i);
    return -1;
}

int SkeletonData::FindSlot(std::string_view n) const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].name == n) return static_cast<int>(i);
    return -1;
}

// The pointer goes into the `clips_` vector and would dangle once that grows; FromJson uses it
// only as a yes or no while animations are being added.
const SkeletonClip* SkeletonData::FindAnimation(std::string_view n) const {
    for (auto& c : clips_)
        if (c.name == n) return &c;
    return nullptr;
}

// Pairs have a direction: a mix from "walk" to "run" says nothing about "run" to "walk", which
// gets the fallback. If a pair is listed twice, the first entry wins.
float SkeletonData::MixDuration(std::string_view from, std::string_view to, float fallback) const {
    for (auto& m : mixes_)
        if (m.from == from && m.to == to) return m.duration;
    return fallback;
}

namespace {

constexpr float kMaxTime = 1e6f;

SkeletonRegion ReadRegion(const std::string& name, const JsonNode& r, const SkeletonData::SpriteLookup& sprites) {
    r.AllowOnly({"sprite", "position", "angle", "scale", "size"});
    SkeletonRegion region;
    region.name = name;
    region.spriteName = r["sprite"].Name();
    // The sprite is resolved before the size, since the size may come from it. The name is kept
    // even when there is no lookup to call.
    if (sprites) region.sprite = r["sprite"].Lookup([&] { return sprites(region.spriteName); });
    region.position = r.Vec2("position", {0, 0});
    region.angle = r.Float("angle", 0);
    region.scale = r.Vec2("scale", {1, 1});
    // An explicit size wins over the sprite's rectangle. With neither, the region keeps its
    // initial size.
    if (r.Has("size")) {
        region.size = r["size"].Vec2();
        // Only the size is checked; a negative scale is accepted and mirrors the region, as it
        // swaps the signs of the half extents in Prepare.
        if (region.size.x < 0 || region.size.y < 0) r["size"].Fail("is negative");
    } else if (region.sprite) {
        region.size = region.sprite->rect().size();
    }
    // Comes last because it reads all the fields set above.
    region.Prepare();
    return region;
}

// Bones and slots, with their regions, must be complete by now, as names are resolved to indices
// at once.
SkeletonChannel ReadChannel(const JsonNode& c, const SkeletonData& data, const std::vector<SkeletonBoneData>& bones,
                            const std::vector<SkeletonSlotData>& slots) {
    c.AllowOnly({"bone", "slot", "property", "step", "keys"});
    SkeletonChannel ch;
    const int property = c["property"].Choice({"position", "angle", "scale", "region", "tint"});
    // A direct cast, so the strings above must follow the order of the enum's values.
    ch.kind = static_cast<SkeletonChannelKind>(property);
    // Decides what `target` means: an index into the slots for region and tint, into the bones for
    // the rest.
    const bool onSlot = ch.kind == SkeletonChannelKind::Region || ch.kind == SkeletonChannelKind::Tint;
    if (onSlot) {
        if (c.Has("bone")) c["bone"].Fail("a slot's property is keyed on a slot, not a bone");
        std::string name = c["slot"].Name();
        auto it = std::find_if(slots.begin(), slots.end(), [&](const SkeletonSlotData& s) { return s.name == name; });
        if (it == slots.end()) c["slot"].Fail("names slot \"" + name + "\", which the skeleton does not have");
        ch.target = static_cast<int>(it - slots.begin());
    } else {
        if (c.Has("slot")) c["slot"].Fail("a bone's property is keyed on a bone, not a slot");
        std::string name = c["bone"].Name();
        auto it = std::find_if(bones.begin(), bones.end(), [&](const SkeletonBoneData& b) { return b.name == name; });
        if (it == bones.end()) c["bone"].Fail("names bone \"" + name + "\", which the skeleton does not have");
        ch.target = static_cast<int>(it - bones.begin());
    }
    (void)data;
    // A region key is an index and cannot be blended: halfway between regions 1 and 3 would be
    // region 2, which has nothing to do with either. "step" is therefore not even read for that
    // kind.
    ch.stepped = ch.kind == SkeletonChannelKind::Region || c.Bool("step", false);
    const int width = ch.Width();
    JsonNode keys = c["keys"];
    const size_t n = keys.Size();
    if (n == 0) keys.Fail("is empty; a channel needs at least one key");
    ch.times.reserve(n);
    // One flat array for all keys, with key i starting at i * width. Three tint keys take 12
    // floats, and the last one starts at 8.
    ch.values.reserve(n * static_cast<size_t>(width));
    for (size_t i = 0; i < n; ++i) {
        JsonNode k = keys.At(i);
        // A key is an array of the time followed by the values, so an angle key has 2 entries and
        // a tint key 5.
        if (k.Size() != static_cast<size_t>(width) + 1)
            k.Fail("is not [time" + std::string(width == 1 ? ", value" : width == 2 ? ", x, y" : ", r, g, b, a") + "]");
        const float t = k.At(0).FloatIn(0, kMaxTime);
        // Times must strictly rise, so two keys never share a time and the last entry is the
        // latest. FromJson counts on that for the animation's length.
        if (!ch.times.empty() && t <= ch.times.back()) k.At(0).Fail("is not after the time of the key before it");
        ch.times.push_back(t);
        if (ch.kind == SkeletonChannelKind::Region) {
            JsonNode v = k.At(1);
            // A null key stands for no region and is stored as -1, which cannot clash with an
            // index.
            if (v.IsNull()) {
                ch.values.push_back(-1);
            } else {
                std::string region = v.Name();
                int index = slots[static_cast<size_t>(ch.target)].FindRegion(region);
                if (index < 0) v.Fail("names region \"" + region + "\", which slot \"" + slots[static_cast<size_t>(ch.target)].name + "\" does not have");
                // Exact as a float, since a slot has at most 256 regions.
                ch.values.push_back(static_cast<float>(index));
            }
        } else if (ch.kind == SkeletonChannelKind::Tint) {
            for (int j = 1; j <= 4; ++j) ch.values.push_back(k.At(static_cast<size_t>(j)).FloatIn(0, 1));
        } else {
            for (int j = 1; j <= width; ++j) ch.values.push_back(k.At(static_cast<size_t>(j)).Float());
        }
    }
    return ch;
}

}  // namespace

Tovela::Result<std::shared_ptr<SkeletonData>> SkeletonData::FromJson(std::string_view json, const std::string& documentName,
                                                                     const SpriteLookup& sprites) {
    return AssetJson::Read<std::shared_ptr<SkeletonData>>(json, documentName, kFormat, [&](const JsonNode& root) {
        root.AllowOnly({"format", "bones", "slots", "events", "mixes", "animations"});
        auto data = std::make_shared<SkeletonData>();
        root["bones"].ForEach([&](size_t i, const JsonNode& b) {
            b.AllowOnly({"name", "parent", "position", "angle", "scale"});
            SkeletonBoneData bone;
            bone.name = b["name"].Name();
            if (data->FindBone(bone.name) >= 0) b["name"].Fail("\"" + bone.name + "\" is the name of an earlier bone too");
            // A parent must be listed before its children, so its index is lower than theirs and
            // no cycle can form. The first bone cannot name a parent, because the list is still
            // empty and the lookup fails; it is therefore the root.
            if (b.Has("parent")) {
                std::string parent = b["parent"].Name();
                bone.parent = data->FindBone(parent);
                if (bone.parent < 0) b["parent"].Fail("names \"" + parent + "\", which is not an earlier bone");
            } else if (i != 0) {
                b.Fail("has no parent; only the first bone is the root");
            }
            bone.position = b.Vec2("position", {0, 0});
            bone.angle = b.Float("angle", 0);
            bone.scale = b.Vec2("scale", {1, 1});
            data->bones_.push_back(std::move(bone));
        }, kMaxBones);
        if (data->bones_.empty()) root["bones"].Fail("is empty; a skeleton has at least a root bone");

        if (root.Has("slots")) {
            root["slots"].ForEach([&](size_t, const JsonNode& s) {
                s.AllowOnly({"name", "bone", "tint", "show", "regions"});
                SkeletonSlotData slot;
                slot.name = s["name"].Name();
                if (data->FindSlot(slot.name) >= 0) s["name"].Fail("\"" + slot.name + "\" is the name of an earlier slot too");
                std::string bone = s["bone"].Name();
                slot.bone = data->FindBone(bone);
                if (slot.bone < 0) s["bone"].Fail("names bone \"" + bone + "\", which the skeleton does not have");
                slot.tint = s.ColorValue("tint", Color::white());
                if (s.Has("regions")) {
                    s["regions"].ForEachMember([&](const std::string& name, const JsonNode& r) {
                        if (name.empty()) r.Fail("a region needs a name");
                        // Tested before adding, so the 256th region is accepted and the next one
                        // refused.
                        if (slot.regions.size() >= 256) r.Fail("is one region too many (256 per slot)");
                        slot.regions.push_back(ReadRegion(name, r, sprites));
                    });
                }
                // Has to follow the regions, as the name is looked up among them.
                if (s.Has("show")) {
                    std::string shown = s["show"].Name();
                    slot.setupRegion = slot.FindRegion(shown);
                    if (slot.setupRegion < 0) s["show"].Fail("names region \"" + shown + "\", which the slot does not have");
                }
                data->slots_.push_back(std::move(slot));
            }, kMaxSlots);
        }

        if (root.Has("events")) {
            // The values declared here are the defaults for every key that fires the event.
            root["events"].ForEach([&](size_t, const JsonNode& e) {
                e.AllowOnly({"name", "int", "float", "string"});
                SkeletonEventData ev;
                ev.name = e["name"].Name();
                for (auto& other : data->events_)
                    if (other.name == ev.name) e["name"].Fail("\"" + ev.name + "\" is declared twice");
                ev.intValue = e.Int("int", 0, -2147483647, 2147483647);
                ev.floatValue = e.Float("float", 0);
                ev.stringValue = e.String("string", "");
                data->events_.push_back(std::move(ev));
            });
        }

        if (root.Has("animations")) {
            root["animations"].ForEach([&](size_t, const JsonNode& a) {
                a.AllowOnly({"name", "duration", "channels", "events"});
                SkeletonClip clip;
                clip.name = a["name"].Name();
                if (data->FindAnimation(clip.name)) a["name"].Fail("\"" + clip.name + "\" is the name of an earlier animation too");
                // Latest time of any channel key or event in this animation; stays 0 when it has
                // neither.
                float last = 0;
                if (a.Has("channels")) {
                    a["channels"].ForEach([&](size_t, const JsonNode& c) {
                        clip.channels.push_back(ReadChannel(c, *data, data->bones_, data->slots_));
                        // back() is valid because ReadChannel refuses a channel without keys.
                        last = std::max(last, clip.channels.back().times.back());
                    }, 4096);
                }
                if (a.Has("events")) {
                    a["events"].ForEach([&](size_t, const JsonNode& e) {
                        e.AllowOnly({"time", "name", "int", "float", "string"});
                        SkeletonEventKey key;
                        key.time = e["time"].FloatIn(0, kMaxTime);
                        std::string name = e["name"].Name();
                        auto it = std::find_if(data->events_.begin(), data->events_.end(),
                                               [&](const SkeletonEventData& d) { return d.name == name; });
                        if (it == data->events_.end()) e["name"].Fail("names event \"" + name + "\", which \"events\" does not declare");
                        key.event = static_cast<int>(it - data->events_.begin());
                        // A key overrides the declared values one by one: with only "int" given,
                        // the float and the string still come from the declaration.
                        key.intValue = e.Int("int", it->intValue, -2147483647, 2147483647);
                        key.floatValue = e.Float("float", it->floatValue);
                        key.stringValue = e.String("string", it->stringValue);
                        last = std::max(last, key.time);
                        clip.events.push_back(std::move(key));
                    });
                    // Unlike channel keys, events may be listed in any order and may share a time.
                    // The stable sort keeps the document's order among equals: a at 0.5, b at 0.2,
                    // c at 0.5 becomes b, a, c.
                    std::stable_sort(clip.events.begin(), clip.events.end(),
                                     [](const SkeletonEventKey& x, const SkeletonEventKey& y) { return x.time < y.time; });
                }
                // With a last key at 1.5, no "duration" gives 1.5, a duration of 2 leaves half a
                // second after that key, and 1 is refused. When the key is absent the two values
                // are equal, so the check below cannot fail.
                clip.duration = a.Has("duration") ? a["duration"].FloatIn(0, kMaxTime) : last;
                if (clip.duration < last) a["duration"].Fail("is shorter than the animation's last key");
                data->clips_.push_back(std::move(clip));
            }, 1024);
        }

        if (root.Has("mixes")) {
            // Read after the animations so that both names can be checked. A mix from an animation
            // to itself is accepted.
            root["mixes"].ForEach([&](size_t, const JsonNode& m) {
                m.AllowOnly({"from", "to", "duration"});
                Mix mix{m["from"].Name(), m["to"].Name(), m["duration"].FloatIn(0, kMaxTime)};
                if (!data->FindAnimation(mix.from)) m["from"].Fail("names animation \"" + mix.from + "\", which the skeleton does not have");
                if (!data->FindAnimation(mix.to)) m["to"].Fail("names animation \"" + mix.to + "\", which the skeleton does not have");
                data->mixes_.push_back(std::move(mix));
            });
        }
        return data;
    });
}

}  // namespace Engine
