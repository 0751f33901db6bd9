/*
 * Registers the rendering, light, particle and animation components with TypeRegistry, the table
 * in which AnimatedProperty looks up a component's type names and fields when a curve binds to
 * something other than a transform or the active flag.
 */
#include "platform/anim/AnimTypes.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Light.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/Renderer.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

void RegisterAnimTypes() {
    TypeRegistry::Register<Renderer>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<SkinnedMeshRenderer>();
    TypeRegistry::Register<LineRenderer>();
    TypeRegistry::Register<Light>();
    TypeRegistry::Register<ParticleSystemRenderer>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<Animator>();
    TypeRegistry::Register<SkeletonView>();
}

}  // namespace Engine
