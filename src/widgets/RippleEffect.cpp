/*
 * Start bakes the wave profile into a texture and creates the droplets and the material. After
 * that, each Update ages the droplets and uploads them with the tuning values, while Emit restarts
 * one droplet's age at 0. Field changes made between frames therefore reach the shader at the next
 * Update without a further call. The profile is the exception, since it is read only in Start.
 */
#include "widgets/RippleEffect.h"

#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

namespace Tovela {

using namespace Engine;

void RippleEffect::Reflect(TypeBuilder<RippleEffect>& b) {
    b.Field("c", &RippleEffect::c)
        .Field("seaLevel", &RippleEffect::seaLevel)
        .Field("waveform", &RippleEffect::waveform)
        .Field("refractionStrength", &RippleEffect::refractionStrength)
        .Field("reflectionColor", &RippleEffect::reflectionColor)
        .Field("reflectionStrength", &RippleEffect::reflectionStrength)
        .Field("waveSpeed", &RippleEffect::waveSpeed)
        .Field("shader", &RippleEffect::shader)
        .Field("dropCount", &RippleEffect::dropCount);
}

AnimationCurve RippleEffect::DefaultWaveform() {
    // The swings about 0.5 shrink from key to key: +0.5, -0.4, +0.3, -0.2, +0.1, and so on. The
    // curve starts and ends at exactly 0.5, its rest level.
    return AnimationCurve({{0.00f, 0.50f, 0, 0}, {0.05f, 1.00f, 0, 0}, {0.15f, 0.10f, 0, 0}, {0.25f, 0.80f, 0, 0},
                           {0.35f, 0.30f, 0, 0}, {0.45f, 0.60f, 0, 0}, {0.55f, 0.40f, 0, 0}, {0.65f, 0.55f, 0, 0},
                           {0.75f, 0.46f, 0, 0}, {0.85f, 0.52f, 0, 0}, {0.99f, 0.50f, 0, 0}});
}

void RippleEffect::Start() {
    if (!c) Log::Error("error  it is null");
    droplets.assign(kDropletCount, Droplet{});

    gradTexture = Texture2D::Create(kGradientWidth, 1, TextureFormat::Alpha8, false);
    // Clamping makes a lookup past the right edge return the last pixel, near the rest level,
    // where repeating would start the wave again.
    gradTexture->wrapMode = TextureWrapMode::Clamp;
    gradTexture->filterMode = FilterMode::Bilinear;
    for (int i = 0; i < kGradientWidth; ++i) {
        // The divisor is the full width, so the last pixel samples 2047 / 2048, about 0.9995, and
        // not 1.
        const float v = waveform.Evaluate(static_cast<float>(i) / kGradientWidth);
        gradTexture->SetPixel(i, 0, Color{v, v, v, v});
    }
    gradTexture->Apply();

    material = Material::Create(shader);
    material->hideFlags = HideFlags::DontSave;
    material->SetTexture("_GradTex", gradTexture);
    UpdateShaderParameters();
}

void RippleEffect::Update() {
    for (auto& d : droplets) d.time += Time::deltaTime();
    UpdateShaderParameters();
}

void RippleEffect::Emit(float x, float y) {
    if (droplets.empty()) {
        Log::Warning("RippleEffect: Emit(" + std::to_string(x) + ", " + std::to_string(y) +
                     ") before the effect's first frame has no droplet to go to; it is dropped");
        return;
    }
    // The counter wraps into a slot: emissions 0, 1, 2 fill slots 0, 1, 2, and emission 3 takes
    // slot 0 again.
    const int index = dropCount % kDropletCount;
    dropCount += 1;
    droplets[static_cast<size_t>(index)].Reset({x, y});
}

float RippleEffect::Aspect() const {
    if (c) return c->aspect();
    return Screen::height() > 0 ? static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) : 1.f;
}

void RippleEffect::UpdateShaderParameters() {
    // The method is public and may be called before Start has made the material.
    if (!material) return;
    const float a = Aspect();
    static const char* const kDrops[kDropletCount] = {"_Drop1", "_Drop2", "_Drop3"};
    for (size_t i = 0; i < droplets.size() && i < kDropletCount; ++i)
        material->SetVector(kDrops[i], droplets[i].MakeShaderParameter(a));
    material->SetFloat("_SeaLevel", seaLevel);
    material->SetColor("_Reflection", reflectionColor);
    // The wave speed goes up as its reciprocal: the default 1.25 is sent as 0.8.
    material->SetVector("_Params1", Vector4{a, 1, 1 / waveSpeed, 0});
    material->SetVector("_Params2", Vector4{1, 1 / a, refractionStrength, reflectionStrength});
}

void RippleEffect::OnRenderImage(const std::shared_ptr<Texture2D>& source, const std::shared_ptr<Texture2D>& destination) {
    if (!source || !destination || source == destination) return;
    // The pixel copy below needs a destination of matching size and format, so it is reshaped only
    // when one of these differs.
    if (destination->width() != source->width() || destination->height() != source->height() ||
        destination->format() != source->format())
        destination->Reinitialize(source->width(), source->height(), source->format(), false);
    destination->SetPixels(source->GetPixels());
    destination->Apply(false);
}

}  // namespace Tovela
