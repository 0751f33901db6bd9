// A full-screen water-ripple post-effect on the camera's scene object. Up to three droplets are
// alive at a time (a fourth emission reuses the oldest); each frame their emission points and
// ages, a wave-profile texture and the tuning values go to the ripple shader's material, which
// redraws the camera image in the image hook.
//
// The shader is authored content; this component fixes only its inputs:
//
//   "_Drop1" … "_Drop3"  per droplet (x × aspect, y, age in seconds, 0)
//   "_SeaLevel"          seaLevel
//   "_Reflection"        reflectionColor
//   "_Params1"           (aspect, 1, 1 / waveSpeed, 0)
//   "_Params2"           (1, 1 / aspect, refractionStrength, reflectionStrength)
//   "_GradTex"           the profile: 2048 × 1 Alpha8, pixel i = waveform(i / 2048), clamped,
//                        bilinear, bound once at set-up
//
// The aspect is the camera's width over height. Droplets, texture and material are made on the
// first frame; an emission before then has no droplet to go to and is dropped with a warning.
// Without a camera the set-up logs "error  it is null" and the screen's aspect is used.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Material.h"
#include "platform/media/Shader.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/Camera.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class RippleEffect : public MonoSingleton<RippleEffect> {
public:
    static constexpr int kDropletCount = 3;
    static constexpr int kGradientWidth = 2048;
    // A new droplet is this old: far past its wave, so it draws nothing until emitted.
    static constexpr float kRestingAge = 1000;

    struct Droplet {
        Engine::Vector2 position;
        float time = kRestingAge;

        void Reset(Engine::Vector2 pos) {
            position = pos;
            time = 0;
        }
        Engine::Vector4 MakeShaderParameter(float aspect) const { return {position.x * aspect, position.y, time, 0}; }
    };

    static void Reflect(Engine::TypeBuilder<RippleEffect>& b);
    // The damped oscillation about 0.5 that content gets unless it authors its own profile.
    static Engine::AnimationCurve DefaultWaveform();

    Engine::Ref<Engine::Camera> c;
    float seaLevel = -1.0f;
    Engine::AnimationCurve waveform = DefaultWaveform();
    float refractionStrength = 0.5f;
    Engine::Color reflectionColor{0.5f, 0.5f, 0.5f, 1};
    float reflectionStrength = 0.7f;
    float waveSpeed = 1.25f;
    std::shared_ptr<Engine::Shader> shader;
    std::vector<Droplet> droplets;
    std::shared_ptr<Engine::Texture2D> gradTexture;
    std::shared_ptr<Engine::Material> material;
    int dropCount = 0;

    void Emit(float x, float y);
    void SetSeaLevel(float seaLevel_) { seaLevel = seaLevel_; }
    void UpdateShaderParameters();
    // The image hook, called once the camera has rendered: one full-screen pass of the ripple
    // material from `source` to `destination`. Nothing here runs shaders, so the pass carries
    // the image over as it is (the destination takes the source's size and format).
    void OnRenderImage(const std::shared_ptr<Engine::Texture2D>& source,
                       const std::shared_ptr<Engine::Texture2D>& destination);

    void Start() override;
    void Update() override;

private:
    float Aspect() const;
};

}  // namespace Tovela
