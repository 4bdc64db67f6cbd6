/*
 * Merges the meshes of static renderers into shared world-space meshes and tells each merged
 * renderer which index range is its own. Both Combine overloads collect renderers and pass them to
 * CombineRenderers, which groups the eligible ones by look and bakes a group of two or more into
 * one or several batches. A finished batch is handed to the RenderSystem first, and the renderers
 * are then linked to the stored object. A hook registered during static initialisation runs the
 * same pass over the roots of a scene opened for play.
 */
#include "engine/render/batching/StaticBatchingUtility.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/batching/StaticBatch.h"
#include "engine/render/batching/StaticBatchRoot.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"

namespace engine {

namespace {
// Index buffers are 32-bit, but the phone target prefers batches it can draw in one go.
constexpr std::size_t MaxBatchVertices = 1u << 20;
}  // namespace

// Wraps the single root in a one-element array so that both overloads share one path.
std::size_t StaticBatchingUtility::Combine(SceneObject& root) {
    SceneObject* roots[] = {&root};
    return Combine(std::span<SceneObject* const>(roots));
}

// Gathers from all roots into one list before grouping, so objects under different roots can land
// in the same batch. Null roots are skipped.
std::size_t StaticBatchingUtility::Combine(std::span<SceneObject* const> roots) {
    std::vector<MeshRenderer*> renderers;
    for (SceneObject* root : roots)
        if (root != nullptr) root->GetComponentsInChildren<MeshRenderer>(renderers, false);
    return CombineRenderers(renderers);
}

// Works in two passes: the first sorts eligible renderers into groups, the second bakes the
// groups. The result counts renderers, not batches, and is 0 for an empty list.
std::size_t StaticBatchingUtility::CombineRenderers(std::span<MeshRenderer* const> renderers) {
    if (renderers.empty()) return 0;
    using Key = std::tuple<const Material*, int32_t, int32_t, bool>;
    std::map<Key, std::vector<std::pair<MeshRenderer*, int32_t>>> groups;
    for (MeshRenderer* r : renderers) {
        // Renderers that already belong to a batch are passed over, so calling this again on the
        // same branch picks up newcomers without baking the old members twice.
        if (!r->Owner().IsStatic() || r->IsPartOfStaticBatch() || !r->IsActiveAndEnabled()) continue;
        const Mesh* mesh = r->DrawnMesh();
        // One material and one sub-mesh per batched renderer keeps the member ranges simple;
        // multi-material renderers keep drawing alone.
        if (mesh == nullptr || mesh->VertexCount() == 0 || r->MaterialCount() != 1 || mesh->SubMeshCount() != 1)
            continue;
        const Material* m = r->SharedMaterial();
        if (m == nullptr) continue;
        // The key holds the material's address, so two separate materials with equal settings form
        // two groups. Layer and shadow settings are part of it because a batch stores one value of
        // each for all its members.
        groups[Key{m, r->Owner().Layer(), static_cast<int32_t>(r->ShadowCasting()), r->ReceiveShadows()}].push_back(
            {r, 0});
    }

    std::size_t batched = 0;
    // The first renderer decides the system for the whole list, so callers must pass renderers of
    // a single world. The early return for an empty list keeps front() valid.
    RenderSystem& system = RenderSystem::Of(renderers.front()->Owner().GetWorld());
    for (auto& [key, members] : groups) {
        if (members.size() < 2) continue;  // nothing to gain
        std::size_t i = 0;
        // Each turn builds one batch, and i carries on where the previous batch stopped. With the
        // limit of 1,048,576 vertices, three meshes of 500,000 give a batch of two and then a
        // batch of one.
        while (i < members.size()) {
            auto batch = std::make_unique<StaticBatch>();
            MeshRenderer* first = members[i].first;
            // The group key has a bare pointer; the batch takes the shared one and so keeps the
            // material alive. Index 0 exists because renderers without exactly one material were
            // filtered out above.
            batch->material = first->SharedMaterials()[0];
            batch->layer = std::get<1>(key);
            batch->shadowCasting = first->ShadowCasting();
            batch->receiveShadows = first->ReceiveShadows();
            std::vector<Vector3> vertices, normals;
            std::vector<Vector2> uv;
            std::vector<Color> colors;
            std::vector<int32_t> indices;
            for (; i < members.size(); ++i) {
                MeshRenderer* r = members[i].first;
                const Mesh& mesh = *r->DrawnMesh();
                // The limit is tested only once the batch has something in it. A single mesh above
                // the limit therefore still gets a batch, and the outer loop moves forward on
                // every turn.
                if (!vertices.empty() && vertices.size() + mesh.VertexCount() > MaxBatchVertices) break;
                const Matrix4x4& m = r->GetTransform().LocalToWorldMatrix();
                // The inverse transpose keeps normals perpendicular to their surface under uneven
                // scale, which the plain matrix would not. It can change their length, hence the
                // Normalized() below.
                const Matrix4x4 normalMatrix = Matrix4x4::Transpose(Matrix4x4::Inverse(m));
                // Indices of this member are shifted by the vertices already written: after a
                // first mesh of 24 vertices, index 0 of the second becomes 24.
                const auto base = static_cast<int32_t>(vertices.size());
                // An attribute counts as present only when it has one entry per vertex. Otherwise
                // a default is written for each vertex, so the four arrays stay equally long
                // across members.
                const bool hasNormals = mesh.Normals().size() == mesh.Vertices().size();
                const bool hasUV = mesh.UV().size() == mesh.Vertices().size();
                const bool hasColors = mesh.Colors().size() == mesh.Vertices().size();
                for (std::size_t v = 0; v < mesh.Vertices().size(); ++v) {
                    vertices.push_back(m.MultiplyPoint3x4(mesh.Vertices()[v]));
                    normals.push_back(hasNormals ? normalMatrix.MultiplyVector(mesh.Normals()[v]).Normalized()
                                                 : Vector3::Up());
                    uv.push_back(hasUV ? mesh.UV()[v] : Vector2());
                    colors.push_back(hasColors ? mesh.Colors()[v] : Color::White());
                }
                // A mirrored placement turns the winding over; flip it back so fronts stay fronts.
                const bool mirrored = Matrix4x4::Determinant(m) < 0;
                StaticBatch::Member member;
                member.renderer = Ref<Renderer>(r);
                member.first = static_cast<uint32_t>(indices.size());
                const auto& src = mesh.Indices();
                // The bound drops an incomplete triangle at the end. For a mirrored member the
                // last two corners swap, so (0, 1, 2) is written as (0, 2, 1).
                for (std::size_t t = 0; t + 2 < src.size(); t += 3) {
                    indices.push_back(base + static_cast<int32_t>(src[t]));
                    indices.push_back(base + static_cast<int32_t>(src[mirrored ? t + 2 : t + 1]));
                    indices.push_back(base + static_cast<int32_t>(src[mirrored ? t + 1 : t + 2]));
                }
                member.count = static_cast<uint32_t>(indices.size()) - member.first;
                member.bounds = r->WorldBounds();
                batch->members.push_back(member);
            }
            auto combined = std::make_shared<Mesh>();
            combined->SetName("Combined Mesh (" + std::string(batch->material->Name()) + ")");
            combined->SetVertices(std::move(vertices));
            combined->SetNormals(std::move(normals));
            combined->SetUV(std::move(uv));
            combined->SetColors(std::move(colors));
            combined->SetTriangles(indices, 0, true, 0);
            batch->mesh = std::move(combined);
            // Ownership moves to the system here and the local pointer is empty afterwards, so the
            // links below must use the returned reference.
            StaticBatch& stored = system.AddStaticBatch(std::move(batch));
            for (StaticBatch::Member& member : stored.members) {
                Renderer* r = member.renderer.Get();
                r->_batch = &stored;
                r->_batchFirst = member.first;
                r->_batchCount = member.count;
                r->_batchMaterial = stored.material.get();
                ++batched;
            }
        }
    }
    return batched;
}

namespace {
// A scene opened for play has its static scenery baked into batches, as a player build would.
const bool RegisteredPlayHook = [] {
    // The lambda runs while statics are initialised, before any scene is opened through main, and
    // leaves the hook with the loader.
    SceneLoader::AddPlayHook([](std::span<SceneObject* const> roots) {
        std::vector<MeshRenderer*> renderers;
        for (SceneObject* root : roots)
            if (root != nullptr) root->GetComponentsInChildren<MeshRenderer>(renderers, false);
        // Branches that combine themselves later are theirs to batch.
        std::erase_if(renderers,
                      [](MeshRenderer* r) { return r->GetComponentInParent<StaticBatchRoot>(true) != nullptr; });
        // One call for all roots lets scenery from different roots share batches.
        StaticBatchingUtility::CombineRenderers(renderers);
    });
    return true;
}();
}  // namespace

}  // namespace engine
