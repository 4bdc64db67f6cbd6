/*
 * Builds a ribbon mesh from a polyline by placing two vertices at each point, one on either side,
 * and joining neighbouring pairs with two triangles. The mesh is cleared first, so input with
 * fewer than two points, or without widths or colours, leaves it empty.
 */
#include "engine/render/components/StripBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine {

void BuildStrip(Mesh& mesh, const std::vector<Vector3>& points, const std::vector<float>& widths,
                const std::vector<Color>& colors, bool loop, const StripFacing& facing) {
    mesh.Clear();
    const std::size_t n = points.size();
    if (n < 2 || widths.empty() || colors.empty()) return;
    const std::size_t count = loop ? n + 1 : n;  // a loop repeats its first point at the end
    std::vector<Vector3> vertices;
    std::vector<Color> vertexColors;
    std::vector<Vector2> uv;
    vertices.reserve(count * 2);
    // The modulo closes a loop: with three points, index 3 is the first point again and index 4
    // the second, so both ends of the loop get the same tangent.
    auto at = [&](std::size_t i) -> const Vector3& { return points[i % n]; };
    for (std::size_t i = 0; i < count; ++i) {
        const Vector3& p = at(i);
        Vector3 in, out;
        if (i > 0 || loop) in = (p - at(i == 0 ? n - 1 : i - 1)).Normalized();
        if (i + 1 < count || loop) out = (at(i + 1) - p).Normalized();
        // Open ends and coincident neighbours leave one direction zero, so the other stands in for
        // it.
        if (in.SqrMagnitude() == 0) in = out;
        if (out.SqrMagnitude() == 0) out = in;
        Vector3 tangent = (in + out).Normalized();
        if (tangent.SqrMagnitude() == 0) tangent = out;
        const Vector3 normal = facing.towardsPoint ? (facing.value - p).Normalized() : facing.value.Normalized();
        Vector3 side = Vector3::Cross(tangent, normal).Normalized();
        if (side.SqrMagnitude() == 0)
            side = Vector3::AnyPerpendicular(tangent.SqrMagnitude() > 0 ? tangent : Vector3::Up());
        // Mitre: a corner's half-width grows by 1 / cos(half the turn), capped so that hairpin
        // turns do not shoot spikes.
        const Vector3 segmentSide = Vector3::Cross(out, normal).Normalized();
        // For a 90 degree turn seen face on, cosHalf is about 0.707 and the mitre 1.414, so a
        // width of 1 gives a half-width of 0.707. From 120 degrees on, the factor stays at 2.
        const float cosHalf = std::fabs(Vector3::Dot(side, segmentSide));
        const float mitre = cosHalf > 0.5f ? 1.0f / cosHalf : 2.0f;
        const float half = widths[std::min(i, widths.size() - 1)] * 0.5f * mitre;
        vertices.push_back(p - side * half);
        vertices.push_back(p + side * half);
        const Color c = colors[std::min(i, colors.size() - 1)];
        vertexColors.push_back(c);
        vertexColors.push_back(c);
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        uv.emplace_back(t, 0.0f);
        uv.emplace_back(t, 1.0f);
    }
    std::vector<int32_t> indices;
    indices.reserve((count - 1) * 6);
    // Point i owns vertices 2i and 2i + 1. Three points make two quads, the second using 2, 3, 5
    // and 2, 5, 4.
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const auto a = static_cast<int32_t>(i * 2);
        indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    mesh.SetVertices(std::move(vertices));
    mesh.SetColors(std::move(vertexColors));
    mesh.SetUV(std::move(uv));
    mesh.SetTriangles(indices);
}

}  // namespace engine
