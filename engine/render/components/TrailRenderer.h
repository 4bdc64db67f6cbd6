#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/render/assets/Gradient.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/Renderer.h"

namespace engine {

class RenderSystem;
template <class T>
class Declaration;

// A ribbon behind a moving object: a point is left wherever the object has moved at least the
// minimum vertex distance, and points older than Time() seconds (game time) fall away. The
// newest end has the start width and colour. Clear() drops every point at once.
class TrailRenderer final : public Renderer {
public:
    TrailRenderer();

    float Time() const { return _time; }
    void SetTime(float seconds) { _time = seconds; }
    float MinVertexDistance() const { return _minVertexDistance; }
    void SetMinVertexDistance(float d) { _minVertexDistance = d; }
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    float WidthMultiplier() const { return _widthMultiplier; }
    void SetWidthMultiplier(float w) { _widthMultiplier = w; }
    float StartWidth() const { return _startWidth; }
    void SetStartWidth(float w) { _startWidth = w; }
    float EndWidth() const { return _endWidth; }
    void SetEndWidth(float w) { _endWidth = w; }
    Color StartColor() const { return _startColor; }
    void SetStartColor(const Color& c) { _startColor = c, _useGradient = false; }
    Color EndColor() const { return _endColor; }
    void SetEndColor(const Color& c) { _endColor = c, _useGradient = false; }
    void SetColorGradient(Gradient g) { _gradient = std::move(g), _useGradient = true; }

    void Clear() { _points.clear(); }
    int32_t PositionCount() const { return static_cast<int32_t>(_points.size()); }
    Vector3 GetPosition(int32_t index) const { return _points.at(index).position; }

    Bounds WorldBounds() const override;
    void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) override;

    static void DeclareFields(Declaration<TrailRenderer>& d);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    struct Point {
        Vector3 position;
        double time;
    };
    // Called by the render system at the end of each frame with the game time.
    void Advance(float now);

    std::vector<Point> _points;  // oldest first
    float _time = 5.0f;
    float _minVertexDistance = 0.1f;
    bool _emitting = true;
    float _widthMultiplier = 1.0f;
    float _startWidth = 1.0f, _endWidth = 0.0f;
    Color _startColor = Color::White(), _endColor = Color(1, 1, 1, 0);
    Gradient _gradient;
    bool _useGradient = false;
    double _now = 0;
    RenderSystem* _trailSystem = nullptr;
    Mesh _mesh;
};

}  // namespace engine
