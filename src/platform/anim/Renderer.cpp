/*
 * Keeps the list of enabled renderers and holds the working parts of the mesh, skinned and line
 * renderers. Renderers enter the list in OnEnable and leave it in OnDisable, so its order is the
 * order of enabling. Baking and world positions are computed afresh from the current transforms on
 * each call.
 */
#include "platform/anim/Renderer.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Engine {

namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

}  // namespace

// Hands out the live list, so enabling or disabling a renderer while looping over it invalidates
// the iterators.
const std::vector<Renderer*>& Renderer::allRenderers() { return Registry(); }

void Renderer::OnEnable() { Registry().push_back(this); }

void Renderer::OnDisable() { std::erase(Registry(), this); }

void Renderer::SetSortingLayerName(const std::string& name) {
    int id = SortingLayer::NameToID(name);
    // Id 0 stands for Default and also for an unknown name, so the name itself decides whether to
    // warn. An unknown name still moves the renderer to Default.
    if (id == 0 && name != "Default" && !name.empty())
        Log::Warning("Renderer " + this->name() + ": sorting layer \"" + name + "\" is not defined; it draws on Default");
    sortingLayerID_ = id;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) materials_.push_back(std::move(m));
    else materials_.front() = std::move(m);
}

// Creates and stores an empty mesh on first use, whereas MeshRenderer::mesh leaves a missing one
// null.
std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!sharedMesh) sharedMesh = Mesh::Create();
    return sharedMesh;
}

Mesh* MeshRenderer::mesh() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh.get() : nullptr;
}

// The output must be a different mesh from sharedMesh, because it is cleared before the source is
// read.
void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    out.Clear();
    if (!sharedMesh) return;
    const Mesh& src = *sharedMesh;
    out.uv = src.uv;
    out.colors = src.colors;
    out.triangles = src.triangles;
    out.subMeshes = src.subMeshes;
    const Matrix4x4 toLocal = transform()->worldToLocalMatrix();
    // One skinning matrix per bone: from the bind pose's space to this renderer's local space.
    std::vector<Matrix4x4> skin(bones.size());
    std::vector<bool> present(bones.size(), false);
    for (size_t i = 0; i < bones.size(); ++i) {
        Transform* b = bones[i].Get();
        if (!b || i >= src.bindposes.size()) continue;
        // Applied right to left: bind pose into the bone's space, bone to world, world to this
        // renderer's space.
        skin[i] = toLocal * b->localToWorldMatrix() * src.bindposes[i];
        present[i] = true;
    }
    out.vertices.resize(src.vertices.size());
    for (size_t v = 0; v < src.vertices.size(); ++v) {
        const Vector3 p = src.vertices[v];
        if (v >= src.boneWeights.size()) {
            out.vertices[v] = p;
            continue;
        }
        const BoneWeight& w = src.boneWeights[v];
        Vector3 acc;
        float used = 0;
        for (int k = 0; k < 4; ++k) {
            if (w.weight[k] <= 0) continue;
            const int bi = w.boneIndex[k];
            if (bi < 0 || static_cast<size_t>(bi) >= skin.size() || !present[static_cast<size_t>(bi)]) continue;
            acc += skin[static_cast<size_t>(bi)].MultiplyPoint(p) * w.weight[k];
            used += w.weight[k];
        }
        // Weight lost to missing bones goes to the unskinned vertex. With weights 0.6 and 0.4 and
        // the second bone gone, 0.4 of p is added; without it the vertex would shrink towards the
        // origin. The max stops weights summing above 1 from subtracting p.
        out.vertices[v] = acc + p * std::max(0.f, 1 - used);
    }
}

// A negative count empties the line; shrinking drops points from the end.
void LineRenderer::SetPositionCount(int n) { positions_.resize(static_cast<size_t>(std::max(n, 0))); }

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer " + name() + ": position " + std::to_string(index) + " is out of range");
        return {};
    }
    return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer " + name() + ": position " + std::to_string(index) + " is out of range");
        return;
    }
    positions_[static_cast<size_t>(index)] = p;
}

float LineRenderer::WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier; }

Color LineRenderer::ColorAt(float t) const { return Color::Lerp(startColor, endColor, t); }

// Returns a copy in both cases, so changing it does not move the line.
std::vector<Vector3> LineRenderer::WorldPositions() const {
    if (useWorldSpace) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    const Matrix4x4 m = transform()->localToWorldMatrix();
    for (auto& p : positions_) out.push_back(m.MultiplyPoint(p));
    return out;
}

}  // namespace Engine
