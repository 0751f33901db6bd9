/*
 * Turns particle settings into JSON text and back, and pulls stray values from code into range.
 * Text goes through AssetJson to Read, which starts from the struct's defaults and overwrites what
 * the document names; a preset wraps the result in a shared asset object. ToJson writes the same
 * keys that Read accepts, and Sanitize applies largely the same bounds to a struct in memory. A
 * new setting therefore needs its key, bounds and enum names kept in step in all three.
 */
#include "platform/anim/ParticleSystemSettings.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>

#include "platform/media/AssetJson.h"

namespace Engine {

namespace {

// A plain number becomes a constant range, so 3 gives min 3 and max 3, while [1, 3] gives the two
// bounds. The lines after the size check index both entries, so they depend on Fail not returning.
ParticleRange Range(const JsonNode& v, float lo, float hi) {
    if (v.IsNumber()) return ParticleRange(v.FloatIn(lo, hi));
    if (v.Size() != 2) v.Fail("is neither a number nor [min, max]");
    ParticleRange r(v.At(0).FloatIn(lo, hi), v.At(1).FloatIn(lo, hi));
    if (r.min > r.max) v.Fail("has its minimum above its maximum");
    return r;
}

ParticleRange Range(const JsonNode& root, const char* key, ParticleRange fallback, float lo, float hi) {
    return root.Has(key) ? Range(root[key], lo, hi) : fallback;
}

// The limit of 8 is given separately for colour keys and alpha keys, so the two lists may differ
// in length and in their times.
Gradient ReadGradient(const JsonNode& g) {
    g.AllowOnly({"colors", "alphas", "mode"});
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (g.Has("colors"))
        g["colors"].ForEach([&](size_t, const JsonNode& k) {
            if (k.Size() != 4) k.Fail("is not [time, r, g, b]");
            // The document puts the time first and the key struct puts it last: [0.5, 1, 0, 0]
            // becomes red at time 0.5. Alpha is a constant 1 here because opacity comes from the
            // separate "alphas" list.
            colors.push_back({{k.At(1).FloatIn(0, 1), k.At(2).FloatIn(0, 1), k.At(3).FloatIn(0, 1), 1}, k.At(0).FloatIn(0, 1)});
        }, 8);
    if (g.Has("alphas"))
        g["alphas"].ForEach([&](size_t, const JsonNode& k) {
            if (k.Size() != 2) k.Fail("is not [time, alpha]");
            alphas.push_back({k.At(1).FloatIn(0, 1), k.At(0).FloatIn(0, 1)});
        }, 8);
    Gradient out(std::move(colors), std::move(alphas));
    // The position in the list is cast to the enum, so the names must stay in the order of the
    // GradientMode values.
    out.mode = static_cast<GradientMode>(g.Choice("mode", 0, {"blend", "fixed"}));
    return out;
}

// Builds a fresh settings struct instead of changing an existing one, so a key missing from the
// document means the default and not the value a system had before. Each key must also be in the
// AllowOnly list, including "format", which is not read here.
ParticleSystemSettings Read(const JsonNode& root) {
    root.AllowOnly({"format", "duration", "looping", "prewarm", "startDelay", "startLifetime", "startSpeed", "startSize",
                    "startRotation", "startColor", "gravityModifier", "rateOverTime", "bursts", "shape", "simulationSpace",
                    "simulationSpeed", "useUnscaledTime", "colorOverLifetime", "sizeOverLifetime", "maxParticles",
                    "useAutoRandomSeed", "seed", "playOnAwake"});
    constexpr float kBig = 1e6f;
    ParticleSystemSettings s;
    s.duration = root.FloatIn("duration", s.duration, 0.05f, 100000);
    s.looping = root.Bool("looping", s.looping);
    s.prewarm = root.Bool("prewarm", s.prewarm);
    s.startDelay = Range(root, "startDelay", s.startDelay, 0, kBig);
    s.startLifetime = Range(root, "startLifetime", s.startLifetime, 0, kBig);
    s.startSpeed = Range(root, "startSpeed", s.startSpeed, -kBig, kBig);
    s.startSize = Range(root, "startSize", s.startSize, 0, kBig);
    s.startRotation = Range(root, "startRotation", s.startRotation, -kBig, kBig);
    if (root.Has("startColor")) {
        JsonNode c = root["startColor"];
        // Two forms are accepted: an object with "min" and "max", or a single colour, which is
        // used for both ends and so gives no variation. ToJson writes the object form.
        if (c.IsObject()) {
            c.AllowOnly({"min", "max"});
            s.startColor = {c["min"].ColorValue(), c["max"].ColorValue()};
        } else {
            Color one = c.ColorValue();
            s.startColor = {one, one};
        }
    }
    s.gravityModifier = root.FloatIn("gravityModifier", s.gravityModifier, -kBig, kBig);
    s.rateOverTime = Range(root, "rateOverTime", s.rateOverTime, 0, kBig);
    if (root.Has("bursts")) {
        root["bursts"].ForEach([&](size_t, const JsonNode& b) {
            b.AllowOnly({"time", "count", "cycles", "interval", "probability"});
            ParticleBurst burst;
            burst.time = b.FloatIn("time", 0, 0, kBig);
            // A burst without a count keeps the struct's default of 30 particles. The upper bound
            // is the limit that also applies to maxParticles.
            burst.count = Range(b, "count", burst.count, 0, ParticleSystemSettings::kMaxParticlesLimit);
            burst.cycles = b.Int("cycles", 1, 1, 1000);
            // The interval's lower bound is above zero, so the repeats of a burst with several
            // cycles keep distinct nominal times.
            burst.interval = b.FloatIn("interval", burst.interval, 0.0001f, kBig);
            burst.probability = b.FloatIn("probability", 1, 0, 1);
            s.bursts.push_back(burst);
        }, 64);
    }
    if (root.Has("shape")) {
        JsonNode sh = root["shape"];
        sh.AllowOnly({"type", "radius", "radiusThickness", "angle", "arc", "box"});
        // The list follows the numbering of ParticleShapeType, so "cone" at position 2 becomes
        // Cone. Unlike the other shape keys, "type" is read without a fallback.
        s.shape = static_cast<ParticleShapeType>(sh["type"].Choice({"point", "circle", "cone", "box"}));
        s.radius = sh.FloatIn("radius", s.radius, 0, kBig);
        s.radiusThickness = sh.FloatIn("radiusThickness", s.radiusThickness, 0, 1);
        s.angle = sh.FloatIn("angle", s.angle, 0, 90);
        s.arc = sh.FloatIn("arc", s.arc, 0, 360);
        if (sh.Has("box")) {
            s.box = sh["box"].Vec3();
            // Vec3 is given no bounds, so the sign is checked here by hand. Zero is accepted,
            // which allows a box flattened to a plane, a line or a point.
            if (s.box.x < 0 || s.box.y < 0 || s.box.z < 0) sh["box"].Fail("is negative");
        }
    }
    s.simulationSpace = static_cast<ParticleSimulationSpace>(root.Choice("simulationSpace", 0, {"local", "world"}));
    s.simulationSpeed = root.FloatIn("simulationSpeed", s.simulationSpeed, 0, 100);
    s.useUnscaledTime = root.Bool("useUnscaledTime", s.useUnscaledTime);
    if (root.Has("colorOverLifetime")) {
        // The presence of the key is the switch: the format has no separate enabled flag, and
        // ToJson writes the key just when the flag is set. The size curve below works the same
        // way.
        s.colorOverLifetimeEnabled = true;
        s.colorOverLifetime = ReadGradient(root["colorOverLifetime"]);
    }
    if (root.Has("sizeOverLifetime")) {
        s.sizeOverLifetimeEnabled = true;
        s.sizeOverLifetime = root["sizeOverLifetime"].Curve(256);
    }
    s.maxParticles = root.Int("maxParticles", s.maxParticles, 0, ParticleSystemSettings::kMaxParticlesLimit);
    s.useAutoRandomSeed = root.Bool("useAutoRandomSeed", s.useAutoRandomSeed);
    if (root.Has("seed")) {
        JsonNode seed = root["seed"];
        // Seeds use the full unsigned 32-bit range, half of which would not fit an int. IsUint
        // turns down negatives, larger numbers and values written with a fraction, such as 1.0.
        if (!seed.value().IsUint()) seed.Fail("is not a whole number from 0 to 4294967295");
        s.randomSeed = seed.value().GetUint();
    }
    s.playOnAwake = root.Bool("playOnAwake", s.playOnAwake);
    return s;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The overloads take float, bool or ParticleRange. An int would be ambiguous between float and
// bool, and a string literal would silently pick bool, so those values are written with w.Int and
// w.String directly.
void Put(Writer& w, const char* key, float v) {
    w.Key(key);
    w.Double(static_cast<double>(v));
}
void Put(Writer& w, const char* key, bool v) {
    w.Key(key);
    w.Bool(v);
}
void Put(Writer& w, const char* key, ParticleRange r) {
    w.Key(key);
    w.StartArray();
    w.Double(r.min);
    w.Double(r.max);
    w.EndArray();
}
void PutColor(Writer& w, Color c) {
    w.StartArray();
    w.Double(c.r);
    w.Double(c.g);
    w.Double(c.b);
    w.Double(c.a);
    w.EndArray();
}
// JSON has no infinite number and the writer's Double refuses one by default, so a stepped key's
// infinite tangent is written as a string.
void PutTangent(Writer& w, float t) {
    if (std::isinf(t)) w.String(t > 0 ? "Infinity" : "-Infinity");
    else w.Double(t);
}

// The finite check comes first because std::clamp lets NaN through. Infinity also takes the
// fallback and not the nearest bound: an infinite duration becomes 5, while 200000 becomes 100000.
float Clamp(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// Changes the range in place. A minimum that is not finite becomes 0 where the bounds straddle
// zero, otherwise the lower bound; a maximum that is not finite takes the minimum already cleaned
// above, so {3, infinity} becomes the constant 3. Swapped bounds such as {4, 1} end as {1, 4},
// where Read would reject them.
void Clamp(ParticleRange& r, float lo, float hi) {
    r.min = Clamp(r.min, lo, hi, lo < 0 && hi > 0 ? 0 : lo);
    r.max = Clamp(r.max, lo, hi, r.min);
    if (r.max < r.min) std::swap(r.min, r.max);
}

Color Clamp(Color c) {
    return {Clamp(c.r, 0, 1, 1), Clamp(c.g, 0, 1, 1), Clamp(c.b, 0, 1, 1), Clamp(c.a, 0, 1, 1)};
}

}  // namespace

// Corrects silently instead of reporting, since these values come from code and not from a
// document. The fallbacks repeat the defaults in the struct.
void ParticleSystemSettings::Sanitize() {
    constexpr float kBig = 1e6f;
    duration = Clamp(duration, 0.05f, 100000, 5);
    Clamp(startDelay, 0, kBig);
    Clamp(startLifetime, 0, kBig);
    Clamp(startSpeed, -kBig, kBig);
    Clamp(startSize, 0, kBig);
    Clamp(startRotation, -kBig, kBig);
    startColor.min = Clamp(startColor.min);
    startColor.max = Clamp(startColor.max);
    gravityModifier = Clamp(gravityModifier, -kBig, kBig, 0);
    Clamp(rateOverTime, 0, kBig);
    // The first 64 bursts are kept, the same number Read passes for the list.
    if (bursts.size() > 64) bursts.resize(64);
    for (ParticleBurst& b : bursts) {
        b.time = Clamp(b.time, 0, kBig, 0);
        Clamp(b.count, 0, kMaxParticlesLimit);
        b.cycles = std::clamp(b.cycles, 1, 1000);
        b.interval = Clamp(b.interval, 0.0001f, kBig, 0.01f);
        b.probability = Clamp(b.probability, 0, 1, 1);
    }
    radius = Clamp(radius, 0, kBig, 1);
    radiusThickness = Clamp(radiusThickness, 0, 1, 1);
    angle = Clamp(angle, 0, 90, 25);
    arc = Clamp(arc, 0, 360, 360);
    box = {Clamp(box.x, 0, kBig, 1), Clamp(box.y, 0, kBig, 1), Clamp(box.z, 0, kBig, 1)};
    simulationSpeed = Clamp(simulationSpeed, 0, 100, 1);
    maxParticles = std::clamp(maxParticles, 0, kMaxParticlesLimit);
    // Keeps the first 256 keys, the number Read passes to Curve, so a long curve loses its tail.
    if (sizeOverLifetime.length() > 256)
        sizeOverLifetime.SetKeys({sizeOverLifetime.keys().begin(), sizeOverLifetime.keys().begin() + 256});
}

// Passes Read as the callback along with kFormat, the number ToJson stores under "format".
Tovela::Result<ParticleSystemSettings> ParticleSystemSettings::FromJson(std::string_view json, const std::string& documentName) {
    return AssetJson::Read<ParticleSystemSettings>(json, documentName, kFormat, Read);
}

// Writes defaults too, so the text does not depend on them staying the same. The two over-lifetime
// blocks are the exception and appear only when enabled.
std::string ParticleSystemSettings::ToJson() const {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.StartObject();
    w.Key("format");
    w.Int(kFormat);
    Put(w, "duration", duration);
    Put(w, "looping", looping);
    Put(w, "prewarm", prewarm);
    Put(w, "startDelay", startDelay);
    Put(w, "startLifetime", startLifetime);
    Put(w, "startSpeed", startSpeed);
    Put(w, "startSize", startSize);
    Put(w, "startRotation", startRotation);
    w.Key("startColor");
    w.StartObject();
    w.Key("min");
    PutColor(w, startColor.min);
    w.Key("max");
    PutColor(w, startColor.max);
    w.EndObject();
    Put(w, "gravityModifier", gravityModifier);
    Put(w, "rateOverTime", rateOverTime);
    w.Key("bursts");
    w.StartArray();
    for (const ParticleBurst& b : bursts) {
        w.StartObject();
        Put(w, "time", b.time);
        Put(w, "count", b.count);
        w.Key("cycles");
        w.Int(b.cycles);
        Put(w, "interval", b.interval);
        Put(w, "probability", b.probability);
        w.EndObject();
    }
    w.EndArray();
    w.Key("shape");
    w.StartObject();
    static const char* kShapes[] = {"point", "circle", "cone", "box"};
    w.Key("type");
    // Indexed by the enum's value, so the names must follow ParticleShapeType's order and shape
    // must hold one of its four values.
    w.String(kShapes[static_cast<int>(shape)]);
    Put(w, "radius", radius);
    Put(w, "radiusThickness", radiusThickness);
    Put(w, "angle", angle);
    Put(w, "arc", arc);
    w.Key("box");
    w.StartArray();
    w.Double(box.x);
    w.Double(box.y);
    w.Double(box.z);
    w.EndArray();
    w.EndObject();
    w.Key("simulationSpace");
    w.String(simulationSpace == ParticleSimulationSpace::World ? "world" : "local");
    Put(w, "simulationSpeed", simulationSpeed);
    Put(w, "useUnscaledTime", useUnscaledTime);
    if (colorOverLifetimeEnabled) {
        w.Key("colorOverLifetime");
        w.StartObject();
        w.Key("colors");
        w.StartArray();
        for (auto& k : colorOverLifetime.colorKeys()) {
            // Time goes first, as ReadGradient expects. The colour's own alpha is left out because
            // the alpha keys carry opacity.
            w.StartArray();
            w.Double(k.time);
            w.Double(k.color.r);
            w.Double(k.color.g);
            w.Double(k.color.b);
            w.EndArray();
        }
        w.EndArray();
        w.Key("alphas");
        w.StartArray();
        for (auto& k : colorOverLifetime.alphaKeys()) {
            w.StartArray();
            w.Double(k.time);
            w.Double(k.alpha);
            w.EndArray();
        }
        w.EndArray();
        w.Key("mode");
        w.String(colorOverLifetime.mode == GradientMode::Fixed ? "fixed" : "blend");
        w.EndObject();
    }
    if (sizeOverLifetimeEnabled) {
        static const char* kWraps[] = {"Clamp", "Loop", "PingPong"};
        w.Key("sizeOverLifetime");
        w.StartObject();
        w.Key("keys");
        w.StartArray();
        for (const Keyframe& k : sizeOverLifetime.keys()) {
            // Each key is a row of seven entries whose meaning lies in their position: time,
            // value, in and out tangent, in and out weight, weighted mode.
            w.StartArray();
            w.Double(k.time);
            w.Double(k.value);
            PutTangent(w, k.inTangent);
            PutTangent(w, k.outTangent);
            w.Double(k.inWeight);
            w.Double(k.outWeight);
            w.Int(static_cast<int>(k.weightedMode));
            w.EndArray();
        }
        w.EndArray();
        w.Key("preWrapMode");
        w.String(kWraps[static_cast<int>(sizeOverLifetime.preWrapMode)]);
        w.Key("postWrapMode");
        w.String(kWraps[static_cast<int>(sizeOverLifetime.postWrapMode)]);
        w.EndObject();
    }
    w.Key("maxParticles");
    w.Int(maxParticles);
    Put(w, "useAutoRandomSeed", useAutoRandomSeed);
    w.Key("seed");
    // Written unsigned: as an int, a seed above 2147483647 would come out negative and Read would
    // refuse it.
    w.Uint(randomSeed);
    Put(w, "playOnAwake", playOnAwake);
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize());
}

// The preset is created after the settings have parsed, so a failure passes on the parse error and
// leaves no half-filled object.
Tovela::Result<std::shared_ptr<ParticleSystemPreset>> ParticleSystemPreset::FromJson(std::string_view json,
                                                                                     const std::string& documentName) {
    auto s = ParticleSystemSettings::FromJson(json, documentName);
    if (!s) return Tovela::Result<std::shared_ptr<ParticleSystemPreset>>::Fail(s.error());
    auto preset = std::make_shared<ParticleSystemPreset>();
    preset->settings = std::move(s).value();
    return preset;
}

}  // namespace Engine

