// Renderers: what puts something of the scene into the draw order. Nothing is drawn by these
// classes; they hold the state the software renderer reads, and DrawOrder sorts them with the
// canvases by one rule (docs/draw-order.md).
//
//   Renderer             enabled, sorting layer (by name or id), sorting order, material(s)
//   MeshRenderer         draws the mesh of the MeshFilter on its object
//   SkinnedMeshRenderer  draws a mesh deformed by bone transforms (BakeMesh gives the result)
//   LineRenderer         a polyline with widths and colours along it
//
// A renderer is drawn when it is enabled, its object is active and its object's layer is in the
// camera's culling mask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Mesh.h"
#include "platform/anim/SortingLayer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Material.h"

namespace Engine {

class Renderer : public Behaviour {
public:
    static void Reflect(TypeBuilder<Renderer>& b) {
        b.Property("sortingLayerName", &Renderer::sortingLayerName, &Renderer::SetSortingLayerName)
            .Field("sortingOrder", &Renderer::sortingOrder)
            .Field("materials", &Renderer::materials_);
    }

    int sortingOrder = 0;

    std::string sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }
    void SetSortingLayerName(const std::string& name);
    int sortingLayerID() const { return sortingLayerID_; }
    void SetSortingLayerID(int id) { sortingLayerID_ = SortingLayer::IsValid(id) ? id : 0; }

    // The first material; setting it replaces the first entry (or adds one).
    std::shared_ptr<Material> material() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<Material>> ms) { materials_ = std::move(ms); }

    // Enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }

    // Renderers that are enabled and active, in the order they were enabled.
    static const std::vector<Renderer*>& allRenderers();

    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingLayerID_ = 0;
    std::vector<std::shared_ptr<Material>> materials_;
};

class MeshFilter : public Behaviour {
public:
    static void Reflect(TypeBuilder<MeshFilter>& b) { b.Field("sharedMesh", &MeshFilter::sharedMesh); }
    std::shared_ptr<Mesh> sharedMesh;
    // The filter's mesh, made on first use when it has none.
    std::shared_ptr<Mesh> mesh();
};

class MeshRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<MeshRenderer>& b) { b.Base<Renderer>(); }
    // The mesh of the MeshFilter beside it, or null.
    Mesh* mesh() const;
};

class SkinnedMeshRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& b) {
        b.Base<Renderer>()
            .Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
            .Field("bones", &SkinnedMeshRenderer::bones)
            .Field("rootBone", &SkinnedMeshRenderer::rootBone);
    }

    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    // The mesh as posed now, in this renderer's local space: each vertex moved by its weighted
    // bones (bone world matrix times bind pose). Vertices whose weights name a missing bone keep
    // their place for that share. Colours, uvs and triangles are copied.
    void BakeMesh(Mesh& out) const;
};

class LineRenderer : public Renderer {
public:
    static void Reflect(TypeBuilder<LineRenderer>& b) {
        b.Base<Renderer>().Field("positions", &LineRenderer::positions_);
        PlainFields(b);
    }
    // The fields that templates and scripts both see as they are (scripts reach the positions
    // through methods instead).
    template <class B>
    static void PlainFields(B& b) {
        b.Field("startWidth", &LineRenderer::startWidth)
            .Field("endWidth", &LineRenderer::endWidth)
            .Field("widthMultiplier", &LineRenderer::widthMultiplier)
            .Field("startColor", &LineRenderer::startColor)
            .Field("endColor", &LineRenderer::endColor)
            .Field("loop", &LineRenderer::loop)
            .Field("useWorldSpace", &LineRenderer::useWorldSpace);
    }

    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool loop = false;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Growing adds points at the origin; shrinking drops the last ones.
    void SetPositionCount(int n);
    Vector3 GetPosition(int index) const;
    void SetPosition(int index, Vector3 p);
    void SetPositions(std::vector<Vector3> ps) { positions_ = std::move(ps); }
    const std::vector<Vector3>& GetPositions() const { return positions_; }

    // Width and colour at a fraction of the line's length (0 start, 1 end), linear between the
    // two ends; the width includes `widthMultiplier`.
    float WidthAt(float t) const;
    Color ColorAt(float t) const;
    // The line's points in world space (local points go through the transform).
    std::vector<Vector3> WorldPositions() const;

private:
    std::vector<Vector3> positions_;
};

}  // namespace Engine
