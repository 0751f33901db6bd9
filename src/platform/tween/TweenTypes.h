// The small enumerations of the tweening library. Their numbers are what scripts pass, so they
// never change; each value says what it does.
#pragma once

#include <cstdint>

namespace Engine {

// What a tween does when a loop ends and another begins.
enum class LoopType : int32_t {
    Restart = 0,      // the next loop starts again from the start value
    Yoyo = 1,         // every other loop runs backwards, eases mirrored in time
    Incremental = 2,  // each loop continues from where the last one ended
};

// The shape of a path through its points.
enum class PathType : int32_t {
    Linear = 0,       // straight segments
    CatmullRom = 1,   // a curve through every point
    CubicBezier = 2,  // points in threes after the start: control 1, control 2, end of segment
};

// How a path tween turns its object when it looks ahead (and which axes the path uses).
enum class PathMode : int32_t {
    Ignore = 0,
    Full3D = 1,          // the forward axis follows the path, world up stays up
    TopDown2D = 2,       // turns about the vertical axis only; the path's height is kept
    Sidescroller2D = 3,  // turns about the view axis only: the right axis follows the path
};

// How a rotation tween reaches its end.
enum class RotateMode : int32_t {
    Fast = 0,           // the shortest way per axis, never more than 180 degrees
    FastBeyond360 = 1,  // the Euler angles as given: 720 about z turns twice
    WorldAxisAdd = 2,   // the angles are added about the world axes
    LocalAxisAdd = 3,   // the angles are added about the object's own axes
};

// Which characters fill the part of a text that is not typed yet.
enum class ScrambleMode : int32_t {
    None = 0,
    All = 1,  // capitals, small letters and digits
    Uppercase = 2,
    Lowercase = 3,
    Numerals = 4,
    Custom = 5,  // the characters given with the mode
};

// When a tween advances.
enum class UpdateType : int32_t {
    Normal = 0,  // once per frame, in the frame's tween phase, on the frame's time
    Late = 1,    // in the same phase, after every normal tween
    Fixed = 2,   // once per fixed step, on the fixed step's time
    Manual = 3,  // only when Tweens::ManualUpdate is called
};

// The axes a vector tween animates (a set of flags; None animates every axis).
enum class AxisConstraint : int32_t {
    None = 0,
    X = 1,
    Y = 2,
    Z = 4,
    W = 8,
};

// The options of a vector tween in one record: the axes it animates and whether it snaps to
// whole numbers.
struct VectorOptions {
    AxisConstraint axisConstraint = AxisConstraint::None;
    bool snapping = false;
};

// Which new tweens start playing by themselves.
enum class AutoPlay : int32_t {
    None = 0,
    AutoPlaySequences = 1,
    AutoPlayTweeners = 2,
    All = 3,
};

// What the library logs.
enum class LogBehaviour : int32_t {
    Default = 0,     // warnings and errors
    Verbose = 1,     // also informational lines
    ErrorsOnly = 2,
};

}  // namespace Engine
