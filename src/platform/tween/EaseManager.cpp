/*
 * Turns an ease number, a time and a duration into an eased fraction. Evaluate first brings its
 * inputs into range, then works in double on t, the elapsed share of the duration from 0 to 1, and
 * picks the equation by a switch. The helpers before it supply the bounces, the phase of the
 * elastic curves and the flash swings. No state is kept between calls, so the result depends on
 * the arguments alone. Back and elastic eases may leave the range 0 … 1 on the way.
 */
#include "platform/tween/EaseManager.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = kPi / 2;
constexpr double kTwoPi = kPi * 2;

// Four parabolas of equal steepness, 7.5625 being 2.75 squared, so the first reaches exactly 1 at
// t = 1/2.75. The others are centred on their own low points of 0.75, 0.9375 and 0.984375; at t =
// 1 the last gives 0.125² + 0.984375 = 1.
double OutBounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
// The out curve run backwards in both time and value, so it starts at 1 - OutBounce(1) = 0.
double InBounce(double t) { return 1 - OutBounce(1 - t); }

// The phase shift of the elastic curves: an amplitude below 1 cannot reach the end value, so it
// counts as 1.
void ElasticShape(double period, double* amplitude, double* shift) {
    // The shift makes the sine -1/amplitude at time zero, so OutElastic begins at -1 + 1 = 0. For
    // an amplitude of 1, asin(1) is a quarter turn, which agrees with period / 4.
    if (*amplitude < 1) {
        *amplitude = 1;
        *shift = period / 4;
    } else {
        *shift = period / kTwoPi * std::asin(1 / *amplitude);
    }
}

// `n` swings between 0 and 1; odd swings (counted from 0) run back down. The shape of one
// swing is linear, or eased in, out or in and out by a quadratic.
double Flash(double t, double overshoot, int shape) {
    // Rounds to the nearest count and ignores the sign: the default overshoot of 1.70158 gives 2
    // swings.
    double swings = std::floor(std::min(std::fabs(overshoot), 1e6) + 0.5);
    if (swings < 1) swings = 1;
    // With 3 swings, t = 0.5 is halfway through swing 1. At t = 1 the floor would name a swing 3
    // that does not exist, so k is held at 2 and u becomes 1.
    double k = std::min(swings - 1, std::floor(t * swings));
    double u = t * swings - k;
    double v;
    switch (shape) {
        case 1: v = u * u; break;
        case 2: v = 1 - (1 - u) * (1 - u); break;
        case 3: v = u < 0.5 ? 2 * u * u : 1 - 2 * (1 - u) * (1 - u); break;
        default: v = u; break;
    }
    return std::fmod(k, 2) == 0 ? v : 1 - v;
}

}  // namespace

float EaseManager::Evaluate(Ease ease, float timeSeconds, float durationSeconds, float overshootOrAmplitude, float period) {
    // Written as a negation so that a NaN duration also counts as ended; it also keeps the
    // division below from dividing by zero.
    if (!(durationSeconds > 0)) return 1;
    const double d = durationSeconds;
    // std::clamp would let a NaN through, so that is turned into the start first.
    double time = std::isnan(timeSeconds) ? 0.0 : std::clamp(static_cast<double>(timeSeconds), 0.0, d);
    double t = time / d;
    double s = std::isfinite(overshootOrAmplitude) ? overshootOrAmplitude : kDefaultOvershoot;
    double p = std::isfinite(period) ? period : 0.0;
    switch (ease) {
        case Ease::Linear: return static_cast<float>(t);
        case Ease::InSine: return static_cast<float>(1 - std::cos(t * kHalfPi));
        case Ease::OutSine: return static_cast<float>(std::sin(t * kHalfPi));
        case Ease::InOutSine: return static_cast<float>(-0.5 * (std::cos(kPi * t) - 1));
        case Ease::Unset:
        case Ease::INTERNAL_Custom:
        case Ease::OutQuad: return static_cast<float>(-t * (t - 2));
        case Ease::InQuad: return static_cast<float>(t * t);
        case Ease::InOutQuad:
            // The in-out eases stretch t to 0 … 2 and join two half-height curves at 1. Here t =
            // 0.75 becomes 1.5, then 0.5, and yields 0.875.
            t *= 2;
            if (t < 1) return static_cast<float>(0.5 * t * t);
            t -= 1;
            return static_cast<float>(-0.5 * (t * (t - 2) - 1));
        case Ease::InCubic: return static_cast<float>(t * t * t);
        case Ease::OutCubic: t -= 1; return static_cast<float>(t * t * t + 1);
        case Ease::InOutCubic:
            t *= 2;
            if (t < 1) return static_cast<float>(0.5 * t * t * t);
            // Taking off 2 leaves t in -1 … 0, where a cube is negative and climbs to 0: t = 0.75
            // becomes -0.5 and yields 0.9375.
            t -= 2;
            return static_cast<float>(0.5 * (t * t * t + 2));
        case Ease::InQuart: return static_cast<float>(t * t * t * t);
        case Ease::OutQuart: t -= 1; return static_cast<float>(-(t * t * t * t - 1));
        case Ease::InOutQuart:
            t *= 2;
            if (t < 1) return static_cast<float>(0.5 * t * t * t * t);
            t -= 2;
            // An even power is positive for negative t, so the signs are turned round compared
            // with the cubic and quintic forms.
            return static_cast<float>(-0.5 * (t * t * t * t - 2));
        case Ease::InQuint: return static_cast<float>(t * t * t * t * t);
        case Ease::OutQuint: t -= 1; return static_cast<float>(t * t * t * t * t + 1);
        case Ease::InOutQuint:
            t *= 2;
            if (t < 1) return static_cast<float>(0.5 * t * t * t * t * t);
            t -= 2;
            return static_cast<float>(0.5 * (t * t * t * t * t + 2));
        // At t = 0 the power is still 2^-10, about 0.001, so the start is pinned to an exact 0.
        case Ease::InExpo: return t == 0 ? 0.f : static_cast<float>(std::pow(2.0, 10 * (t - 1)));
        case Ease::OutExpo: return t == 1 ? 1.f : static_cast<float>(1 - std::pow(2.0, -10 * t));
        case Ease::InOutExpo:
            if (t == 0) return 0;
            if (t == 1) return 1;
            t *= 2;
            if (t < 1) return static_cast<float>(0.5 * std::pow(2.0, 10 * (t - 1)));
            return static_cast<float>(0.5 * (2 - std::pow(2.0, -10 * (t - 1))));
        case Ease::InCirc: return static_cast<float>(-(std::sqrt(1 - t * t) - 1));
        // With t moved to -1 … 0, the value under the root stays within 0 … 1.
        case Ease::OutCirc: t -= 1; return static_cast<float>(std::sqrt(1 - t * t));
        case Ease::InOutCirc:
            t *= 2;
            if (t < 1) return static_cast<float>(-0.5 * (std::sqrt(1 - t * t) - 1));
            t -= 2;
            return static_cast<float>(0.5 * (std::sqrt(1 - t * t) + 1));
        case Ease::InElastic: {
            if (t == 0) return 0;
            if (t == 1) return 1;
            if (p == 0) p = d * 0.3;
            double a = s, shift;
            ElasticShape(p, &a, &shift);
            // Runs the decaying wave backwards from the end. The period is in seconds, hence t * d
            // inside the sine.
            t -= 1;
            return static_cast<float>(-(a * std::pow(2.0, 10 * t) * std::sin((t * d - shift) * kTwoPi / p)));
        }
        case Ease::OutElastic: {
            if (t == 0) return 0;
            if (t == 1) return 1;
            if (p == 0) p = d * 0.3;
            double a = s, shift;
            ElasticShape(p, &a, &shift);
            return static_cast<float>(a * std::pow(2.0, -10 * t) * std::sin((t * d - shift) * kTwoPi / p) + 1);
        }
        case Ease::InOutElastic: {
            if (t == 0) return 0;
            if (t == 1) return 1;
            if (p == 0) p = d * (0.3 * 1.5);
            double a = s, shift;
            ElasticShape(p, &a, &shift);
            // t now runs from -1 to 1: the wave grows up to the middle and dies away after it.
            t = t * 2 - 1;
            if (t < 0) return static_cast<float>(-0.5 * (a * std::pow(2.0, 10 * t) * std::sin((t * d - shift) * kTwoPi / p)));
            return static_cast<float>(a * std::pow(2.0, -10 * t) * std::sin((t * d - shift) * kTwoPi / p) * 0.5 + 1);
        }
        // Negative while t is below s / (s + 1), about 0.63 with the default overshoot; that is
        // the pull back before the move.
        case Ease::InBack: return static_cast<float>(t * t * ((s + 1) * t - s));
        case Ease::OutBack: t -= 1; return static_cast<float>(t * t * ((s + 1) * t + s) + 1);
        case Ease::InOutBack:
            // Each half is drawn at half height, so s is enlarged to keep the dip about as deep as
            // InBack's, near 0.1 with the default overshoot.
            s *= 1.525;
            t *= 2;
            if (t < 1) return static_cast<float>(0.5 * (t * t * ((s + 1) * t - s)));
            t -= 2;
            return static_cast<float>(0.5 * (t * t * ((s + 1) * t + s) + 2));
        case Ease::InBounce: return static_cast<float>(InBounce(t));
        case Ease::OutBounce: return static_cast<float>(OutBounce(t));
        case Ease::InOutBounce:
            if (t < 0.5) return static_cast<float>(InBounce(t * 2) * 0.5);
            return static_cast<float>(OutBounce(t * 2 - 1) * 0.5 + 0.5);
        case Ease::Flash: return static_cast<float>(Flash(t, s, 0));
        case Ease::InFlash: return static_cast<float>(Flash(t, s, 1));
        case Ease::OutFlash: return static_cast<float>(Flash(t, s, 2));
        case Ease::InOutFlash: return static_cast<float>(Flash(t, s, 3));
        case Ease::INTERNAL_Zero: return 1;
    }
    return static_cast<float>(t);
}

}  // namespace Engine
