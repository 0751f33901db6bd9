/*
 * Empties all the arrays together, so that none outlives the others.
 */
#include "platform/anim/Mesh.h"

namespace Engine {

void Mesh::Clear() {
    vertices.clear();
    uv.clear();
    colors.clear();
    triangles.clear();
    subMeshes.clear();
    bindposes.clear();
    boneWeights.clear();
}

}  // namespace Engine
