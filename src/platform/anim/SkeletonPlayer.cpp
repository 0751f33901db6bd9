/*
 * Drives the playback of skeleton clips and turns the result into a pose. Set and Add build
 * entries that link to each other two ways: `next_` leads to queued followers, `mixingFrom_` to
 * older entries still fading out. Update moves these links along in Advance and notes what
 * happened in `pending_`; Drain then raises the callbacks, once no track is half moved. Apply
 * changes no playback state: it walks the same `mixingFrom_` links, samples each entry and blends
 * from the oldest to the newest. Callbacks may call back into the player, because a nested Drain
 * returns at once and leaves its work to the running one.
 */
#include "platform/anim/SkeletonPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace Engine {

namespace {

const std::string kEmptyName = "<empty>";
// In seconds. Only entries that do not loop use it; a looping entry completes on an exact
// comparison.
constexpr float kEndTolerance = 1e-4f;

// The value of a channel at time t, written to `out` (Width() numbers).
void SampleChannel(const SkeletonChannel& ch, float t, float* out) {
    const int w = ch.Width();
    const auto& times = ch.times;
    const size_t n = times.size();
    // upper_bound finds the first key after t, so the key before it is the one in force. With
    // times 0, 0.5, 1 and t = 0.75 it gives 2, the segment starts at key 1 and f is 0.5. Of
    // several keys at the same time the last one counts, which also keeps the divisor below above
    // zero.
    size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    // Before the first key its value already holds, without any blend from the setup pose.
    if (i == 0) {
        std::copy_n(ch.values.begin(), w, out);
        return;
    }
    --i;
    const float* v0 = ch.values.data() + i * static_cast<size_t>(w);
    if (i + 1 >= n || ch.stepped) {
        std::copy_n(v0, w, out);
        return;
    }
    const float* v1 = v0 + w;
    const float f = (t - times[i]) / (times[i + 1] - times[i]);
    for (int k = 0; k < w; ++k) out[k] = v0[k] + (v1[k] - v0[k]) * f;
}

// From 10 to 350 the difference 340 becomes -20, so half way gives 0 and the end gives -10, the
// same direction as 350. The result is not wrapped into a fixed range.
float LerpAngle(float from, float to, float m) {
    float d = to - from;
    // The short way round; fmod only for the rare difference beyond a turn.
    if (d > 180 || d < -180) {
        d = std::fmod(d, 360.f);
        if (d > 180) d -= 360;
        if (d < -180) d += 360;
    }
    return from + d * m;
}

float Lerp(float a, float b, float m) { return a + (b - a) * m; }

}  // namespace

const std::string& SkeletonTrack::animationName() const { return clip_ ? clip_->name : kEmptyName; }

float SkeletonTrack::animationTime() const {
    const float d = duration();
    // Covers a delayed start that is still pending, and keeps a zero duration away from fmod.
    if (trackTime_ <= 0 || d <= 0) return 0;
    if (!loop) return std::min(trackTime_, d);
    // With a duration of 1.5 a track time of 4 gives 1; at an exact multiple the entry is back at
    // 0.
    return std::fmod(trackTime_, d);
}

SkeletonPlayer::SkeletonPlayer(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // Room for the callbacks of a busy frame, so that steady play allocates nothing.
    pending_.reserve(16);
    // Drain swaps the two buffers, so both need the room.
    draining_.reserve(16);
}

// The upper limit also bounds how far Set can grow `tracks_`.
bool SkeletonPlayer::CheckTrack(int track, const char* what) const {
    if (track >= 0 && track < kMaxTracks) return true;
    Log::Error(std::string("SkeletonPlayer: ") + what + " on track " + std::to_string(track) +
               ", outside 0 to " + std::to_string(kMaxTracks - 1));
    return false;
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::MakeEntry(int track, const SkeletonClip* clip, bool loop) {
    auto e = std::make_shared<SkeletonTrack>();
    e->trackIndex_ = track;
    e->clip_ = clip;
    e->loop = loop;
    return e;
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::SetAnimation(int track, const std::string& name, bool loop) {
    if (!CheckTrack(track, "SetAnimation")) return nullptr;
    const SkeletonClip* clip = data_->FindAnimation(name);
    // This must return here: further down a null clip means the empty animation, and an unknown
    // name would fade the track out.
    if (!clip) {
        Log::Error("SkeletonPlayer " + data_->name() + ": no animation \"" + name + "\"");
        return nullptr;
    }
    return Set(track, clip, loop, 0, false);
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::SetEmptyAnimation(int track, float mixDuration) {
    if (!CheckTrack(track, "SetEmptyAnimation")) return nullptr;
    // A null clip is the empty animation. The mix counts as given, so the data's mix table and
    // `defaultMix` are not consulted.
    return Set(track, nullptr, false, std::max(mixDuration, 0.f), true);
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::Set(int track, const SkeletonClip* clip, bool loop, float mix, bool mixGiven) {
    if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
    std::shared_ptr<SkeletonTrack>& slot = tracks_[static_cast<size_t>(track)];
    auto e = MakeEntry(track, clip, loop);
    if (slot) {
        // Queued entries that never started go without callbacks.
        slot->next_.reset();
        // The pair is looked up while `slot` still holds the outgoing entry.
        e->mixDuration = mixGiven ? mix : data_->MixDuration(slot->animationName(), e->animationName(), defaultMix);
        e->mixingFrom_ = slot;
        TrimChain(*e);
    } else {
        // With nothing to mix from, only a mix asked for explicitly is kept; Advance uses it to
        // decide how long an empty entry stays.
        e->mixDuration = mixGiven ? mix : 0;
    }
    slot = e;
    pending_.push_back({Kind::Start, e, nullptr, 0});
    Drain();
    // Returns `e` rather than `slot`: a callback in Drain may have replaced the current entry or
    // resized `tracks_`, which would leave the reference dangling.
    return e;
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!CheckTrack(track, "AddAnimation")) return nullptr;
    const SkeletonClip* clip = data_->FindAnimation(name);
    if (!clip) {
        Log::Error("SkeletonPlayer " + data_->name() + ": no animation \"" + name + "\"");
        return nullptr;
    }
    return Add(track, clip, loop, delay, 0, false);
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::AddEmptyAnimation(int track, float mixDuration, float delay) {
    if (!CheckTrack(track, "AddEmptyAnimation")) return nullptr;
    return Add(track, nullptr, false, delay, std::max(mixDuration, 0.f), true);
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::Add(int track, const SkeletonClip* clip, bool loop, float delay, float mix,
                                                   bool mixGiven) {
    std::shared_ptr<SkeletonTrack> last = GetCurrent(track);
    if (!last) {
        auto e = Set(track, clip, loop, mix, mixGiven);
        // A negative track time is the delay: at -0.5 the entry poses nothing and fires no keys
        // until half a second of its own time has passed.
        e->trackTime_ = -std::max(delay, 0.f);
        return e;
    }
    while (last->next_) last = last->next_;
    auto e = MakeEntry(track, clip, loop);
    // The mix pairs with the last entry in the queue, which need not be the one playing now.
    e->mixDuration = mixGiven ? mix : data_->MixDuration(last->animationName(), e->animationName(), defaultMix);
    if (delay > 0) {
        e->startAt_ = delay;
    } else {
        float end = last->duration();
        // Rounds up to the end of the loop in progress. With a duration of 2 and a track time of
        // 4.5, ceil(2.25) = 3 gives an end of 6; a mix of 0.25 and no delay then start the
        // follower at 5.75. The lower limit of 1 makes an entry that has not moved yet play one
        // full loop.
        if (last->loop && end > 0) end *= std::max(1.f, std::ceil(std::max(last->trackTime_, 0.f) / end));
        e->startAt_ = std::max(0.f, end + delay - e->mixDuration);
    }
    last->next_ = e;
    return e;
}

// Counts the head as 1, so at most kMaxMixDepth entries remain, the head included. Everything
// older is ended in one go.
void SkeletonPlayer::TrimChain(SkeletonTrack& head) {
    // A long chain of interrupted mixes keeps only the newest few.
    SkeletonTrack* link = &head;
    for (int depth = 1; link->mixingFrom_; ++depth, link = link->mixingFrom_.get()) {
        if (depth >= kMaxMixDepth) {
            EndChain(link->mixingFrom_);
            link->mixingFrom_.reset();
            return;
        }
    }
}

// Queues the end callback for an entry and all it still mixes from, newest first. `ended_` keeps
// it to one callback per entry. The links are left alone, so the caller must cut them; `pending_`
// keeps the entries alive until their callbacks have run.
void SkeletonPlayer::EndChain(const std::shared_ptr<SkeletonTrack>& entry) {
    for (auto e = entry; e; e = e->mixingFrom_)
        if (!e->ended_) {
            e->ended_ = true;
            pending_.push_back({Kind::End, e, nullptr, 0});
        }
}

void SkeletonPlayer::ClearTrack(int track) {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
    // The track is emptied before Drain, so an end callback finds it free and may set a new
    // animation there.
    auto e = std::move(tracks_[static_cast<size_t>(track)]);
    tracks_[static_cast<size_t>(track)].reset();
    if (!e) return;
    e->next_.reset();
    EndChain(e);
    Drain();
}

void SkeletonPlayer::ClearTracks() {
    for (size_t t = 0; t < tracks_.size(); ++t) {
        auto e = std::move(tracks_[t]);
        tracks_[t].reset();
        if (!e) continue;
        e->next_.reset();
        EndChain(e);
    }
    // Drained only after the loop, or an animation set by a callback could be cleared again by a
    // later step.
    Drain();
}

std::shared_ptr<SkeletonTrack> SkeletonPlayer::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)];
}

// Queues the event keys and completions between two track times. The range leaves out `from` and
// includes `to`, so a key on the border of two frames fires once; `inclusive` adds `from` for an
// entry's first step.
void SkeletonPlayer::QueueKeys(const std::shared_ptr<SkeletonTrack>& e, float from, float to, bool inclusive,
                               bool withEvents) {
    // The empty animation therefore starts and ends but never completes.
    if (!e->clip_ || to < 0) return;
    // A delay ran out within this step. `fresh_` was already cleared while waiting, so keys at 0
    // have to be let in here.
    if (from < 0) {
        from = 0;
        inclusive = true;
    }
    const SkeletonClip& clip = *e->clip_;
    const float d = clip.duration;
    auto fire = [&](float base) {
        if (!withEvents) return;
        for (const SkeletonEventKey& k : clip.events) {
            const float t = base + k.time;
            if ((inclusive ? t >= from : t > from) && t <= to) pending_.push_back({Kind::Fire, e, &k, k.time});
        }
    };
    // Handled apart from looping, which would divide by the duration.
    if (d <= 0) {
        // An animation without length is over as soon as it starts.
        if (inclusive) {
            fire(0);
            ++e->completions_;
            pending_.push_back({Kind::Complete, e, nullptr, 0});
        }
        return;
    }
    if (!e->loop) {
        fire(0);
        // Once, and a hair early rather than never: an entry mixing out over exactly its
        // remaining time may have its mix end a rounding error before its own end.
        if (e->completions_ == 0 && to >= d - kEndTolerance) {
            ++e->completions_;
            pending_.push_back({Kind::Complete, e, nullptr, 0});
        }
        return;
    }
    const double first = std::floor(from / d);
    const double last = std::floor(to / d);
    int loops = 0;
    // With a duration of 1, going from 0.8 to 2.1 visits loops 0, 1 and 2 and completes at 1 and
    // 2. Loops beyond the limit are skipped, not made up later, since the track time has already
    // moved on.
    for (double k = first; k <= last && loops < kMaxLoopsPerUpdate; ++k, ++loops) {
        const float base = static_cast<float>(k * d);
        // Keys go before the completion, so callbacks come in the order of time.
        fire(base);
        const float end = static_cast<float>((k + 1) * d);
        if (end > from && end <= to) {
            ++e->completions_;
            pending_.push_back({Kind::Complete, e, nullptr, 0});
        }
        inclusive = false;  // the next loop's key at 0 is this loop's end, already passed once
    }
}

void SkeletonPlayer::Advance(size_t track, float dt) {
    std::shared_ptr<SkeletonTrack> e = tracks_[track];
    const float step = dt * e->timeScale;
    const float before = e->trackTime_;
    e->trackTime_ += step;
    // Time has to move first: the keys queued are those between the old and the new track time.
    QueueKeys(e, before, e->trackTime_, e->fresh_, true);
    if (step != 0 || e->trackTime_ >= 0) e->fresh_ = false;

    // The entries mixing out go on in time and are dropped once the mix is done.
    for (SkeletonTrack* link = e.get(); link->mixingFrom_; link = link->mixingFrom_.get()) {
        // Mix time ignores the entry's own timeScale, so a mix still finishes when the entry is
        // slowed or paused.
        link->mixTime_ += dt;
        const std::shared_ptr<SkeletonTrack>& out = link->mixingFrom_;
        const float outBefore = out->trackTime_;
        out->trackTime_ += dt * out->timeScale;
        // An entry on its way out still reaches its end (a queued follower overlaps it by the
        // mix), but its event keys stay silent.
        QueueKeys(out, outBefore, out->trackTime_, false, false);
        if (link->mixTime_ >= link->mixDuration) {
            EndChain(link->mixingFrom_);
            link->mixingFrom_.reset();
            // The link just cut is what the loop would follow next, so it has to stop here.
            break;
        }
    }

    // Queued entries take over when their start comes; the time past it is theirs.
    for (int guard = 0; e->next_ && e->trackTime_ >= e->next_->startAt_ && guard < 64; ++guard) {
        std::shared_ptr<SkeletonTrack> next = e->next_;
        e->next_.reset();
        // Turns the overshoot back into unscaled seconds. At timeScale 2, with a start at 1 and a
        // track time of 1.2, 0.1 seconds are over; a follower at timeScale 0.5 then begins at
        // 0.05.
        const float over = (e->trackTime_ - next->startAt_) / (e->timeScale != 0 ? e->timeScale : 1);
        next->trackTime_ = over * next->timeScale;
        next->mixTime_ = over;
        next->mixingFrom_ = e;
        TrimChain(*next);
        tracks_[track] = next;
        pending_.push_back({Kind::Start, next, nullptr, 0});
        QueueKeys(next, 0, next->trackTime_, true, true);
        next->fresh_ = next->trackTime_ == 0;
        if (next->mixTime_ >= next->mixDuration) {
            EndChain(e);
            next->mixingFrom_.reset();
        }
        e = next;
    }

    // An empty entry that has finished mixing leaves its track empty.
    if (!e->clip_ && !e->mixingFrom_ && !e->next_ && e->trackTime_ >= e->mixDuration) {
        EndChain(e);
        tracks_[track].reset();
    }
}

void SkeletonPlayer::Update(float deltaTime) {
    const float dt = deltaTime * timeScale;
    // Holds back the callbacks while tracks move, so none of them can change `tracks_` during the
    // loop.
    updating_ = true;
    for (size_t t = 0; t < tracks_.size(); ++t)
        if (tracks_[t]) Advance(t, dt);
    updating_ = false;
    Drain();
}

void SkeletonPlayer::Drain() {
    if (updating_ || drainingNow_) return;
    drainingNow_ = true;
    // Callbacks may queue more (a complete handler that sets the next animation).
    for (int round = 0; !pending_.empty() && round < 64; ++round) {
        // Callbacks add to `pending_` while `draining_` is walked, so the loop's iterators stay
        // valid.
        draining_.swap(pending_);
        for (Pending& p : draining_) {
            SkeletonTrack& e = *p.entry;
            switch (p.kind) {
                case Kind::Start:
                    if (e.onStart) e.onStart(e);
                    started.Invoke(e);
                    break;
                case Kind::Complete:
                    if (e.onComplete) e.onComplete(e);
                    completed.Invoke(e);
                    break;
                case Kind::End:
                    if (e.onEnd) e.onEnd(e);
                    ended.Invoke(e);
                    break;
                case Kind::Fire: {
                    // The key points into the clip, which `data_` keeps alive for as long as the
                    // player exists.
                    const SkeletonEventKey& k = *p.key;
                    SkeletonEvent ev{data_->events()[static_cast<size_t>(k.event)].name, k.time, k.intValue, k.floatValue,
                                     k.stringValue};
                    if (e.onEvent) e.onEvent(e, ev);
                    eventFired.Invoke(e, ev);
                    break;
                }
            }
        }
        draining_.clear();
    }
    // Drops what is left after the last round, so handlers that keep triggering each other cannot
    // hang the frame.
    pending_.clear();
    drainingNow_ = false;
}

// Writes only what the clip keys and leaves other values as they were; layering tracks and fading
// to the empty animation both rest on this. Targets are not checked, so the vectors must match the
// clip's skeleton.
void SkeletonPlayer::Sample(const SkeletonClip& clip, float t, std::vector<SkeletonBone>& bones,
                            std::vector<SkeletonSlot>& slots) {
    float v[4];
    for (const SkeletonChannel& ch : clip.channels) {
        SampleChannel(ch, t, v);
        const auto target = static_cast<size_t>(ch.target);
        switch (ch.kind) {
            case SkeletonChannelKind::Position: bones[target].x = v[0]; bones[target].y = v[1]; break;
            case SkeletonChannelKind::Angle: bones[target].angle = v[0]; break;
            case SkeletonChannelKind::Scale: bones[target].scaleX = v[0]; bones[target].scaleY = v[1]; break;
            // The region index travels as a float; -1, for nothing shown, survives the cast.
            case SkeletonChannelKind::Region: slots[target].region = static_cast<int>(v[0]); break;
            case SkeletonChannelKind::Tint: slots[target].tint = {v[0], v[1], v[2], v[3]}; break;
        }
    }
}

// The outputs set the count, so the four inputs must be at least as long.
void SkeletonPlayer::Blend(const std::vector<SkeletonBone>& fromBones, const std::vector<SkeletonSlot>& fromSlots,
                           const std::vector<SkeletonBone>& toBones, const std::vector<SkeletonSlot>& toSlots, float m,
                           std::vector<SkeletonBone>& bones, std::vector<SkeletonSlot>& slots) {
    for (size_t i = 0; i < bones.size(); ++i) {
        const SkeletonBone& f = fromBones[i];
        const SkeletonBone& g = toBones[i];
        SkeletonBone& b = bones[i];
        b.x = Lerp(f.x, g.x, m);
        b.y = Lerp(f.y, g.y, m);
        b.angle = LerpAngle(f.angle, g.angle, m);
        b.scaleX = Lerp(f.scaleX, g.scaleX, m);
        b.scaleY = Lerp(f.scaleY, g.scaleY, m);
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        const SkeletonSlot& f = fromSlots[i];
        const SkeletonSlot& g = toSlots[i];
        slots[i].tint = {Lerp(f.tint.r, g.tint.r, m), Lerp(f.tint.g, g.tint.g, m), Lerp(f.tint.b, g.tint.b, m),
                         Lerp(f.tint.a, g.tint.a, m)};
        slots[i].region = m < 0.5f ? f.region : g.region;
    }
}

void SkeletonPlayer::ApplyClip(const SkeletonTrack& e, std::vector<SkeletonBone>& bones,
                               std::vector<SkeletonSlot>& slots) const {
    if (e.clip_) Sample(*e.clip_, e.animationTime(), bones, slots);
}

// On entry `bones` and `slots` hold what lies beneath this track, on return the result. Both sides
// of a mix start from a copy of it, so a value keyed by one side only blends with what was there
// before.
void SkeletonPlayer::Evaluate(const SkeletonTrack& e, std::vector<SkeletonBone>& bones, std::vector<SkeletonSlot>& slots,
                              size_t depth) {
    if (e.trackTime_ < 0 && !e.mixingFrom_) return;  // a delayed start has not come yet
    // `mixDuration` is public and may have changed since the last update, so the division below is
    // guarded here as well.
    if (!e.mixingFrom_ || e.mixDuration <= 0 || e.mixTime_ >= e.mixDuration) {
        ApplyClip(e, bones, slots);
        return;
    }
    // Without a free pair of buffers the incoming animation applies unmixed.
    if (2 * depth + 1 >= scratch_.size()) {
        ApplyClip(e, bones, slots);
        return;
    }
    Scratch& from = scratch_[2 * depth];
    Scratch& to = scratch_[2 * depth + 1];
    from.bones = bones;
    from.slots = slots;
    // The recursion uses the buffers of the next depth and writes its result into `from`, so
    // `bones` and `slots` are still untouched when `to` copies them.
    Evaluate(*e.mixingFrom_, from.bones, from.slots, depth + 1);
    to.bones = bones;
    to.slots = slots;
    ApplyClip(e, to.bones, to.slots);
    // A mix time of 0.1 over 0.4 gives 0.25, so an x going from 10 to 20 lands on 12.5.
    Blend(from.bones, from.slots, to.bones, to.slots, e.mixTime_ / e.mixDuration, bones, slots);
}

void SkeletonPlayer::Apply(SkeletonPose& pose) {
    // Sized once: Evaluate holds references into it while it recurses.
    if (scratch_.size() < 2 * (kMaxMixDepth + 1)) scratch_.resize(2 * (kMaxMixDepth + 1));
    // Clips write only their keyed values, so without this reset the rest would keep those of the
    // last frame.
    pose.SetToSetupPose();
    for (auto& e : tracks_)
        if (e) Evaluate(*e, pose.bones(), pose.slots(), 0);
    // Comes last, since world transforms build on the final local values of all tracks.
    pose.UpdateWorldTransforms();
}

}  // namespace Engine
