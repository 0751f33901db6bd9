// The water-ripple post-effect as a CPU pass: it redraws a finished image from the properties of
// a ripple material, read by name, so whatever sets the material (the ripple effect component,
// a test, content) drives it:
//
//   "_Drop1" … "_Drop3"  per droplet (x × aspect, y, age in seconds, unused); x and y are
//                        viewport coordinates (0 to 1, origin bottom left)
//   "_Params1"           (aspect, 1, 1 / wave speed, unused)
//   "_Params2"           (1, 1 / aspect, refraction strength, reflection strength)
//   "_Reflection"        the colour the steep parts of a wave are tinted towards
//   "_SeaLevel"          viewport height below which the image stays still (-1: none)
//   "_GradTex"           the wave profile: its alpha over the first row, sampled at the phase
//
// A droplet of age t raises a ring: at distance d from its point (in aspect-corrected viewport
// units) the phase is t - d / speed and the height 2 × (profile(phase) - 0.5). The profile is
// clamped at both ends, so ahead of the ring and far behind it the water is flat. The image is
// then sampled through the slope of the summed heights (refraction) and tinted by the slope's
// size (reflection). Where no droplet's ring reaches, pixels are copied as they are: with no
// droplet alive (every age far past the profile, as a new droplet is) the pass is an exact copy.
#pragma once

#include <cstdint>

#include "platform/render/Frame.h"
#include "platform/render/SoftwareRenderer.h"

namespace Engine {

class Material;

class RipplePass {
public:
    // Pixels are premultiplied RGBA8 (opaque pixels read the same either way), rows top-down,
    // `stride` bytes from one row to the next. `source` and `destination` are distinct images
    // of the same size.
    static void Apply(const uint8_t* source, int sourceStride, uint8_t* destination, int destinationStride, int width,
                      int height, const Material& material);
    // Redraws the viewport of a frame in place: a camera's image hook.
    static void Apply(Frame& frame, PixelRect viewport, const Material& material);
    // Whether any droplet's ring reaches the screen, i.e. whether Apply would change anything.
    static bool AnyDropletAlive(const Material& material);
};

}  // namespace Engine
