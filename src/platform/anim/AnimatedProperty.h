// One property of one object that a clip's curve drives, resolved once from the curve's path,
// type and property (see AnimationClip for the names), then read and written as a float.
//
// Transform and rectangle values and the active flag go straight to their setters; every other
// property goes through the type registry's field (slower, but any registered float, int, bool
// or vector channel works). Bools and the active flag are on above 0.5; ints round.
//
// Euler angles are kept per transform by the caller's `EulerCache`, so that writing x, y and z
// one after another never reads an angle back through a quaternion (which would turn 190
// degrees into -170).
#pragma once

#include <map>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class GameObject;
class Transform;
class RectTransform;
struct AnimationCurveBinding;

class AnimatedProperty {
public:
    using EulerCache = std::map<const Transform*, Vector3>;

    // The property `binding` names below `root`; `why` says what could not be found.
    static AnimatedProperty Resolve(GameObject* root, const AnimationCurveBinding& binding, std::string* why);

    bool valid() const;
    bool discrete() const { return discrete_; }
    float Get() const;
    // `euler` may be null (a one-off sample reads the current angles instead).
    void Set(float value, EulerCache* euler) const;
    // The same target (so two clips' curves on it blend as one value).
    bool SameTarget(const AnimatedProperty& o) const;

private:
    enum class Kind {
        None, Active, LocalPosition, LocalEuler, LocalScale, AnchoredPosition, SizeDelta, AnchorMin, AnchorMax, Pivot, Field
    };
    Kind kind_ = Kind::None;
    int channel_ = 0;
    Ref<Object> object_;
    const FieldInfo* field_ = nullptr;
    bool discrete_ = false;
};

// Splits "color.a" into "color" and channel 3 (x r 0, y g 1, z b 2, w a 3; for rectangles x y
// width height). -1 when the property has no channel suffix, -2 when the suffix is unknown.
int PropertyChannel(const std::string& property, std::string* base);

}  // namespace Engine
