// A mesh: vertices with texture coordinates and colours, triangles grouped in sub-meshes, and
// for skinning the bind poses and per-vertex bone weights. Meshes are data: renderers hold them,
// the skeletal view rebuilds its own every frame, and the software renderer draws them.
//
// Each sub-mesh may name the texture its triangles sample, because one skeleton mixes regions
// of several atlases; a sub-mesh without one uses the renderer's material.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Object.h"
#include "platform/media/Texture2D.h"

namespace Engine {

struct BoneWeight {
    std::array<int, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0, 0, 0, 0};
};

struct SubMesh {
    int indexStart = 0;
    int indexCount = 0;
    std::shared_ptr<Texture2D> texture;
};

class Mesh : public Object {
public:
    Mesh() = default;
    static std::shared_ptr<Mesh> Create() { return std::make_shared<Mesh>(); }

    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    std::vector<int> triangles;  // three vertex indices per triangle
    std::vector<SubMesh> subMeshes;
    std::vector<Matrix4x4> bindposes;
    std::vector<BoneWeight> boneWeights;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    // Empties the arrays but keeps their storage, so a mesh rebuilt each frame allocates once.
    void Clear();
};

}  // namespace Engine
