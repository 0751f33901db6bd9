// The animation state of one skeleton: numbered tracks, each playing one animation at a time,
// with a queue of animations to follow and mixing from the outgoing animation to the incoming
// one over a mix duration.
//
// Each frame `Update(dt)` moves time on and `Apply(pose)` poses the skeleton: the pose starts
// from the setup pose, then tracks apply in ascending number, each replacing the values its
// animation keys (a higher track wins over a lower one). While a track mixes, every value is
// the blend of the outgoing and the incoming animation's value at the mix fraction; a value
// only one of them keys blends with what lies beneath (setup or lower tracks), so mixing to the
// empty animation fades a track out. Angles blend the short way round; regions switch at half
// of the mix.
//
// Callbacks: start (an entry becomes current), complete (an entry reaches its end, once per
// loop for looping entries), end (an entry is replaced and has finished mixing out, or its track
// is cleared) and event (an event key passes). They are raised after the state of all tracks has
// moved, so a callback may set animations on any track. Event keys fire once each time play
// passes them, also when a long frame passes several at once or several loops (up to
// kMaxLoopsPerUpdate loops per update); a key at time 0 fires when the entry starts. Only the
// current entry of a track raises events; one that mixes out still completes (a queued entry
// overlaps the end of the one before it by its mix) but its event keys are silent.
//
// An unknown animation name logs an error naming the animation and changes nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/engine/Event.h"

namespace Engine {

struct SkeletonEvent {
    std::string name;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonPlayer;

class SkeletonTrack : public std::enable_shared_from_this<SkeletonTrack> {
public:
    int trackIndex() const { return trackIndex_; }
    // "<empty>" for the empty animation.
    const std::string& animationName() const;
    const SkeletonClip* clip() const { return clip_; }
    float duration() const { return clip_ ? clip_->duration : 0; }
    // Seconds since the entry started (negative while a delayed start is pending).
    float trackTime() const { return trackTime_; }
    // Where in its animation the entry is (wrapped for looping entries).
    float animationTime() const;
    float mixTime() const { return mixTime_; }
    // True once the entry has played to its end at least once.
    bool IsComplete() const { return completions_ > 0; }
    SkeletonTrack* mixingFrom() const { return mixingFrom_.get(); }
    SkeletonTrack* next() const { return next_.get(); }

    bool loop = false;
    float timeScale = 1;
    // Seconds over which this entry takes over from the one before it (0: at once). May be
    // changed right after the entry is set or queued.
    float mixDuration = 0;

    std::function<void(SkeletonTrack&)> onStart;
    std::function<void(SkeletonTrack&)> onComplete;
    std::function<void(SkeletonTrack&)> onEnd;
    std::function<void(SkeletonTrack&, const SkeletonEvent&)> onEvent;

private:
    friend class SkeletonPlayer;
    int trackIndex_ = 0;
    const SkeletonClip* clip_ = nullptr;
    float trackTime_ = 0;
    float mixTime_ = 0;
    float startAt_ = 0;  // for a queued entry: the previous entry's track time at which it starts
    int completions_ = 0;
    bool fresh_ = true;  // no time has passed since it started: keys at 0 still fire
    bool ended_ = false;
    std::shared_ptr<SkeletonTrack> mixingFrom_;
    std::shared_ptr<SkeletonTrack> next_;
};

class SkeletonPlayer {
public:
    static constexpr int kMaxTracks = 256;
    static constexpr int kMaxLoopsPerUpdate = 100;
    static constexpr int kMaxMixDepth = 4;

    explicit SkeletonPlayer(std::shared_ptr<const SkeletonData> data);
    SkeletonPlayer(const SkeletonPlayer&) = delete;
    SkeletonPlayer& operator=(const SkeletonPlayer&) = delete;

    const SkeletonData& data() const { return *data_; }

    // Plays `name` on `track` now; the entry that played there mixes out over the new entry's
    // mix duration (the data's mix for the pair, else `defaultMix`). Null for an unknown name.
    std::shared_ptr<SkeletonTrack> SetAnimation(int track, const std::string& name, bool loop);
    // Queues `name` after the last entry of `track`. With `delay` > 0 it starts that many seconds
    // after that entry started; otherwise at that entry's end (for a looping entry, the end of
    // the loop it is in) moved earlier by its mix duration and by -`delay`. On an empty track it
    // starts after `delay` seconds.
    std::shared_ptr<SkeletonTrack> AddAnimation(int track, const std::string& name, bool loop, float delay);
    // Mixes the track out to nothing over `mixDuration`; the track is empty afterwards.
    std::shared_ptr<SkeletonTrack> SetEmptyAnimation(int track, float mixDuration);
    std::shared_ptr<SkeletonTrack> AddEmptyAnimation(int track, float mixDuration, float delay);
    void ClearTrack(int track);
    void ClearTracks();

    std::shared_ptr<SkeletonTrack> GetCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    float timeScale = 1;
    float defaultMix = 0;

    void Update(float deltaTime);
    // Poses `pose` (which must be of this player's data) and updates its world transforms.
    void Apply(SkeletonPose& pose);

    // Sets the values `clip` keys at `time` (seconds into it, already wrapped).
    static void Sample(const SkeletonClip& clip, float time, std::vector<SkeletonBone>& bones, std::vector<SkeletonSlot>& slots);
    // out = from blended towards `to` by m (0..1): angles the short way, regions at half way.
    static void Blend(const std::vector<SkeletonBone>& fromBones, const std::vector<SkeletonSlot>& fromSlots,
                      const std::vector<SkeletonBone>& toBones, const std::vector<SkeletonSlot>& toSlots, float m,
                      std::vector<SkeletonBone>& bones, std::vector<SkeletonSlot>& slots);

    // Callbacks for every entry, raised after the entry's own.
    Event<SkeletonTrack&> started;
    Event<SkeletonTrack&> completed;
    Event<SkeletonTrack&> ended;
    Event<SkeletonTrack&, const SkeletonEvent&> eventFired;

private:
    enum class Kind { Start, Complete, End, Fire };
    struct Pending {
        Kind kind;
        std::shared_ptr<SkeletonTrack> entry;
        const SkeletonEventKey* key;
        float time;
    };
    struct Scratch {
        std::vector<SkeletonBone> bones;
        std::vector<SkeletonSlot> slots;
    };

    std::shared_ptr<SkeletonTrack> MakeEntry(int track, const SkeletonClip* clip, bool loop);
    bool CheckTrack(int track, const char* what) const;
    std::shared_ptr<SkeletonTrack> Set(int track, const SkeletonClip* clip, bool loop, float mixDuration, bool mixGiven);
    std::shared_ptr<SkeletonTrack> Add(int track, const SkeletonClip* clip, bool loop, float delay, float mixDuration,
                                       bool mixGiven);
    void EndChain(const std::shared_ptr<SkeletonTrack>& entry);
    void TrimChain(SkeletonTrack& head);
    void Advance(size_t track, float dt);
    void QueueKeys(const std::shared_ptr<SkeletonTrack>& e, float from, float to, bool inclusive, bool withEvents);
    void Evaluate(const SkeletonTrack& e, std::vector<SkeletonBone>& bones, std::vector<SkeletonSlot>& slots,
                  size_t depth);
    void ApplyClip(const SkeletonTrack& e, std::vector<SkeletonBone>& bones, std::vector<SkeletonSlot>& slots) const;
    void Drain();

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<SkeletonTrack>> tracks_;
    std::vector<Pending> pending_;
    std::vector<Pending> draining_;
    std::vector<Scratch> scratch_;
    bool updating_ = false;
    bool drainingNow_ = false;
};

}  // namespace Engine
