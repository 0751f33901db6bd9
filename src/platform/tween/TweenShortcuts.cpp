/*
 * Builds tweens on transforms and UI rectangles by pairing a plain getter and setter with an end
 * value or a list of offsets; path tweens take the transform itself. Calls go through a file-local
 * helper or straight to Property, and both routes end in Adopt, which sets the target, hands the
 * tween to the frame loop and kills it when the target is null. Callers therefore get a tween
 * object back even for a null target, and can chain settings on it. Snapping is set after
 * adoption, when the tween is already managed.
 */
#include "platform/tween/TweenShortcuts.h"

#include "platform/tween/OffsetTweener.h"
#include "platform/tween/PathTweener.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

namespace {

// Wraps member functions as free functions of the exact shapes PropertyAccess is given here: T
// (*)(const Target&) to read and void (*)(Target&, const T&) to write. Both halves of a pair must
// use the same T and the same space, or a tween would read one property and write another.
Vector3 WorldPosition(const Transform& t) { return t.position(); }
void SetWorldPosition(Transform& t, const Vector3& v) { t.SetPosition(v); }
Vector3 LocalPosition(const Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, const Vector3& v) { t.SetLocalPosition(v); }
Quaternion WorldRotation(const Transform& t) { return t.rotation(); }
void SetWorldRotation(Transform& t, const Quaternion& q) { t.SetRotation(q); }
Quaternion LocalRotation(const Transform& t) { return t.localRotation(); }
void SetLocalRotation(Transform& t, const Quaternion& q) { t.SetLocalRotation(q); }
Vector3 LocalScale(const Transform& t) { return t.localScale(); }
void SetLocalScale(Transform& t, const Vector3& v) { t.SetLocalScale(v); }
// Punches and shakes of rotation use Euler angles because their offsets are Vector3 values; the
// rotate shortcuts go through the quaternion pairs instead.
Vector3 LocalEuler(const Transform& t) { return t.localEulerAngles(); }
void SetLocalEuler(Transform& t, const Vector3& v) { t.SetLocalEulerAngles(v); }
Vector2 AnchoredPosition(const RectTransform& t) { return t.anchoredPosition(); }
void SetAnchoredPosition(RectTransform& t, const Vector2& v) { t.SetAnchoredPosition(v); }
Vector2 SizeDelta(const RectTransform& t) { return t.sizeDelta(); }
void SetSizeDelta(RectTransform& t, const Vector2& v) { t.SetSizeDelta(v); }

using Vec3Get = Vector3 (*)(const Transform&);
using Vec3Set = void (*)(Transform&, const Vector3&);

// Tweens one component of a Vector3 property. The mask uses the AxisConstraint bits, so it must be
// 1 (x), 2 (y) or 4 (z); any other value would leave the end vector all zero.
std::shared_ptr<Tweener> Axis(Transform* t, Vec3Get get, Vec3Set set, int mask, float end, float duration, bool snapping) {
    // Puts the end in the slot the mask names: mask 2 with end 5 gives (0, 5, 0). The zeros are
    // fillers for axes the mask leaves out, not values to move to.
    Vector3 v(mask == 1 ? end : 0, mask == 2 ? end : 0, mask == 4 ? end : 0);
    auto tw = TweenShortcuts::Property<Transform, Vector3>(t, get, set, v, duration, mask);
    tw->SetSnapping(snapping);
    return tw;
}

// Adopts a tween that was built directly rather than through Property, and returns it with its
// concrete type, which is what lets the path shortcuts return a PathTweener.
template <class Tw>
std::shared_ptr<Tw> Managed(std::shared_ptr<Tw> t, Object* target) {
    TweenShortcuts::Adopt(*t, target);
    return t;
}

// Common end of all punches and shakes: the offsets are worked out beforehand by the caller and
// moved into the tween, which gets the property to apply them to.
std::shared_ptr<Tweener> Offsets(Transform* t, Vec3Get get, Vec3Set set, std::vector<Vector3> offsets, float duration) {
    using A = PropertyAccess<Transform, Vector3>;
    return Managed(std::make_shared<OffsetTweener<A>>(A{Ref<Transform>(t), get, set}, std::move(offsets), duration), t);
}

// Shakes of one object vary with the object and the settings, never with the moment.
uint64_t ShakeSeed(const Transform* t, int kind) {
    // The id is widened to 64 bits before the shift, so a 32-bit id loses no bits. The low 8 bits
    // are left for the kind: id 5 gives 1281 for kind 1 and 1282 for kind 2, so position, rotation
    // and scale shakes of one object differ. The null check is needed here because the seed is
    // computed before Adopt gets to deal with a null target.
    return (static_cast<uint64_t>(t ? t->GetInstanceID() : 0) << 8) ^ static_cast<uint64_t>(kind);
}

// Takes the end as Euler angles but reads and writes quaternions. The angles are passed on
// unconverted because the mode needs them: 720 about z means two turns under FastBeyond360, which
// a quaternion could not express.
std::shared_ptr<Tweener> Rotation(Transform* t, bool local, Vector3 end, float duration, RotateMode mode) {
    using A = PropertyAccess<Transform, Quaternion>;
    // Getter and setter must be chosen by the same flag; mixing spaces would write a local
    // rotation as a world one for any object under a rotated parent.
    A access{Ref<Transform>(t), local ? &LocalRotation : &WorldRotation, local ? &SetLocalRotation : &SetWorldRotation};
    return Managed(std::make_shared<RotationTweener<A>>(access, end, duration, mode), t);
}

}  // namespace

// No mask is passed, so it stays 0 and all three axes are animated.
std::shared_ptr<Tweener> TweenShortcuts::DOMove(Transform* t, Vector3 end, float duration, bool snapping) {
    auto tw = Property<Transform, Vector3>(t, &WorldPosition, &SetWorldPosition, end, duration);
    tw->SetSnapping(snapping);
    return tw;
}
// Only x is animated, through mask 1, so a second tween can drive y or z of the same object at the
// same time.
std::shared_ptr<Tweener> TweenShortcuts::DOMoveX(Transform* t, float end, float duration, bool snapping) {
    return Axis(t, &WorldPosition, &SetWorldPosition, 1, end, duration, snapping);
}
std::shared_ptr<Tweener> TweenShortcuts::DOMoveY(Transform* t, float end, float duration, bool snapping) {
    return Axis(t, &WorldPosition, &SetWorldPosition, 2, end, duration, snapping);
}
std::shared_ptr<Tweener> TweenShortcuts::DOMoveZ(Transform* t, float end, float duration, bool snapping) {
    return Axis(t, &WorldPosition, &SetWorldPosition, 4, end, duration, snapping);
}
// Same as DOMove but in the parent's space, so the end is relative to the parent and keeps its
// meaning when the parent moves.
std::shared_ptr<Tweener> TweenShortcuts::DOLocalMove(Transform* t, Vector3 end, float duration, bool snapping) {
    auto tw = Property<Transform, Vector3>(t, &LocalPosition, &SetLocalPosition, end, duration);
    tw->SetSnapping(snapping);
    return tw;
}
std::shared_ptr<Tweener> TweenShortcuts::DOLocalMoveX(Transform* t, float end, float duration, bool snapping) {
    return Axis(t, &LocalPosition, &SetLocalPosition, 1, end, duration, snapping);
}
std::shared_ptr<Tweener> TweenShortcuts::DOLocalMoveY(Transform* t, float end, float duration, bool snapping) {
    return Axis(t, &LocalPosition, &SetLocalPosition, 2, end, duration, snapping);
}
std::shared_ptr<Tweener> TweenShortcuts::DOLocalMoveZ(Transform* t, float end, float duration, bool snapping) {
    return Axis(t, &LocalPosition, &SetLocalPosition, 4, end, duration, snapping);
}

// World-space form; the end is in Euler angles and the mode decides the way round.
std::shared_ptr<Tweener> TweenShortcuts::DORotate(Transform* t, Vector3 end, float duration, RotateMode mode) {
    return Rotation(t, false, end, duration, mode);
}
std::shared_ptr<Tweener> TweenShortcuts::DOLocalRotate(Transform* t, Vector3 end, float duration, RotateMode mode) {
    return Rotation(t, true, end, duration, mode);
}
// Goes through Property rather than RotationTweener, so there is no RotateMode: a quaternion holds
// an orientation and not a number of turns, and 360 degrees about z is the same rotation as none.
std::shared_ptr<Tweener> TweenShortcuts::DORotateQuaternion(Transform* t, Quaternion end, float duration) {
    return Property<Transform, Quaternion>(t, &WorldRotation, &SetWorldRotation, end, duration);
}
std::shared_ptr<Tweener> TweenShortcuts::DOLocalRotateQuaternion(Transform* t, Quaternion end, float duration) {
    return Property<Transform, Quaternion>(t, &LocalRotation, &SetLocalRotation, end, duration);
}

// Scale exists only in local space here, and has no snapping option.
std::shared_ptr<Tweener> TweenShortcuts::DOScale(Transform* t, Vector3 end, float duration) {
    return Property<Transform, Vector3>(t, &LocalScale, &SetLocalScale, end, duration);
}
// Uniform scale: an end of 2 becomes (2, 2, 2) and goes to the overload above.
std::shared_ptr<Tweener> TweenShortcuts::DOScale(Transform* t, float end, float duration) {
    return DOScale(t, Vector3(end, end, end), duration);
}
// Passes false for snapping, since whole-number steps would make a scale from 1 to 2 a single
// jump.
std::shared_ptr<Tweener> TweenShortcuts::DOScaleX(Transform* t, float end, float duration) {
    return Axis(t, &LocalScale, &SetLocalScale, 1, end, duration, false);
}
std::shared_ptr<Tweener> TweenShortcuts::DOScaleY(Transform* t, float end, float duration) {
    return Axis(t, &LocalScale, &SetLocalScale, 2, end, duration, false);
}
std::shared_ptr<Tweener> TweenShortcuts::DOScaleZ(Transform* t, float end, float duration) {
    return Axis(t, &LocalScale, &SetLocalScale, 4, end, duration, false);
}

// Works on the local position, so a moving parent does not disturb it. The offsets depend on
// punch, vibrato and elasticity but not on the duration, which goes only to the tween.
std::shared_ptr<Tweener> TweenShortcuts::DOPunchPosition(Transform* t, Vector3 punch, float duration, int vibrato,
                                                         float elasticity, bool snapping) {
    auto tw = Offsets(t, &LocalPosition, &SetLocalPosition, TweenPunchOffsets(punch, vibrato, elasticity), duration);
    tw->SetSnapping(snapping);
    return tw;
}
// Here the punch is in Euler angles, applied to the local rotation.
std::shared_ptr<Tweener> TweenShortcuts::DOPunchRotation(Transform* t, Vector3 punch, float duration, int vibrato,
                                                         float elasticity) {
    return Offsets(t, &LocalEuler, &SetLocalEuler, TweenPunchOffsets(punch, vibrato, elasticity), duration);
}
std::shared_ptr<Tweener> TweenShortcuts::DOPunchScale(Transform* t, Vector3 punch, float duration, int vibrato,
                                                      float elasticity) {
    return Offsets(t, &LocalScale, &SetLocalScale, TweenPunchOffsets(punch, vibrato, elasticity), duration);
}
// Unlike a punch, the shake offsets also depend on the duration. The seed comes from the object
// and kind 1, so repeating the call with equal settings on the same object passes the same seed.
std::shared_ptr<Tweener> TweenShortcuts::DOShakePosition(Transform* t, float duration, Vector3 strength, int vibrato,
                                                         float randomness, bool snapping, bool fadeOut) {
    auto tw = Offsets(t, &LocalPosition, &SetLocalPosition,
                      TweenShakeOffsets(strength, duration, vibrato, randomness, fadeOut, ShakeSeed(t, 1)), duration);
    tw->SetSnapping(snapping);
    return tw;
}
// Kind 2 keeps this shake from following the same seed as a position shake of the object. The
// strength is in Euler angles.
std::shared_ptr<Tweener> TweenShortcuts::DOShakeRotation(Transform* t, float duration, Vector3 strength, int vibrato,
                                                         float randomness, bool fadeOut) {
    return Offsets(t, &LocalEuler, &SetLocalEuler,
                   TweenShakeOffsets(strength, duration, vibrato, randomness, fadeOut, ShakeSeed(t, 2)), duration);
}
// Kind 3 completes the set; a further kind of shake needs a number of its own, below 256 to stay
// clear of the id bits.
std::shared_ptr<Tweener> TweenShortcuts::DOShakeScale(Transform* t, float duration, Vector3 strength, int vibrato,
                                                      float randomness, bool fadeOut) {
    return Offsets(t, &LocalScale, &SetLocalScale,
                   TweenShakeOffsets(strength, duration, vibrato, randomness, fadeOut, ShakeSeed(t, 3)), duration);
}

// The false argument selects world space, the one difference from DOLocalPath.
std::shared_ptr<PathTweener> TweenShortcuts::DOPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                                                    PathType type, PathMode mode, int resolution) {
    return Managed(std::make_shared<PathTweener>(t, false, std::move(waypoints), duration, type, mode, resolution), t);
}
// The true argument makes the waypoints local to the parent.
std::shared_ptr<PathTweener> TweenShortcuts::DOLocalPath(Transform* t, std::vector<Vector3> waypoints, float duration,
                                                         PathType type, PathMode mode, int resolution) {
    return Managed(std::make_shared<PathTweener>(t, true, std::move(waypoints), duration, type, mode, resolution), t);
}

std::shared_ptr<Tweener> TweenShortcuts::DOAnchorPos(RectTransform* t, Vector2 end, float duration, bool snapping) {
    auto tw = Property<RectTransform, Vector2>(t, &AnchoredPosition, &SetAnchoredPosition, end, duration);
    tw->SetSnapping(snapping);
    return tw;
}
// Axis works only with Transform and Vector3, so the mask is given to Property directly: 1 for x,
// with 0 as filler for y.
std::shared_ptr<Tweener> TweenShortcuts::DOAnchorPosX(RectTransform* t, float end, float duration, bool snapping) {
    auto tw = Property<RectTransform, Vector2>(t, &AnchoredPosition, &SetAnchoredPosition, Vector2(end, 0), duration, 1);
    tw->SetSnapping(snapping);
    return tw;
}
// Mask 2 selects y; the 0 in x is a filler and not an end value.
std::shared_ptr<Tweener> TweenShortcuts::DOAnchorPosY(RectTransform* t, float end, float duration, bool snapping) {
    auto tw = Property<RectTransform, Vector2>(t, &AnchoredPosition, &SetAnchoredPosition, Vector2(0, end), duration, 2);
    tw->SetSnapping(snapping);
    return tw;
}
// Changes sizeDelta, which equals the size itself only when the rectangle's anchors coincide; with
// stretched anchors it is added to the anchored size.
std::shared_ptr<Tweener> TweenShortcuts::DOSizeDelta(RectTransform* t, Vector2 end, float duration, bool snapping) {
    auto tw = Property<RectTransform, Vector2>(t, &SizeDelta, &SetSizeDelta, end, duration);
    tw->SetSnapping(snapping);
    return tw;
}

}  // namespace Engine
