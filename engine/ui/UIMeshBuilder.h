#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/UIVertex.h"

namespace engine {

// The triangles one graphic draws, in its RectTransform's local space (relative to the pivot).
class UIMeshBuilder {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    uint32_t AddVertex(const Vector3& position, const Color& color, const Vector2& uv) {
        vertices.push_back(UIVertex{position, color, uv});
        return static_cast<uint32_t>(vertices.size() - 1);
    }
    // Indices into the vertices of this builder.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // A rectangle with texture coordinates spanning uv.
    void AddQuad(const Rect& area, const Color& color, const Rect& uv) {
        const uint32_t i = AddVertex(Vector3(area.XMin(), area.YMin(), 0), color, Vector2(uv.XMin(), uv.YMin()));
        AddVertex(Vector3(area.XMin(), area.YMax(), 0), color, Vector2(uv.XMin(), uv.YMax()));
        AddVertex(Vector3(area.XMax(), area.YMax(), 0), color, Vector2(uv.XMax(), uv.YMax()));
        AddVertex(Vector3(area.XMax(), area.YMin(), 0), color, Vector2(uv.XMax(), uv.YMin()));
        AddTriangle(i, i + 1, i + 2);
        AddTriangle(i + 2, i + 3, i);
    }
    bool Empty() const { return indices.empty(); }

    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
};

}  // namespace engine
