/*
 * Keeps one mesh data object and instance per agent build setting, rebuilds them from colliders
 * and listed slow meshes, and maps size and flight to one of six query filters for path and
 * position queries. OnAwake comes first, since it creates the data, filters and radii that the
 * other methods index. Build enables the component and so OnFrame, which drains the request queue
 * by calling EvaluatePathfinding on the agents; that calls back into SamplePosition and
 * CalculatePath. Clear removes the instances but keeps the data, so a later Build can add them
 * again.
 */
#include "library/navigation/Navigation.h"

#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"

namespace library {

using engine::NavMesh;
using engine::Vector3;

namespace {
engine::Transform& MakeContainer(const char* name, engine::Transform& parent) {
    engine::SceneObject& o = engine::SceneObject::Create(name);
    o.GetTransform().SetParent(&parent, true);
    return o.GetTransform();
}
}  // namespace

void Navigation::OnAwake() {
    SetEnabled(false);
    _targetsTransform = &MakeContainer("[Targets]", GetTransform());
    _obstaclesTransform = &MakeContainer("[Obstacles]", GetTransform());

    const int32_t count = NavMesh::GetSettingsCount();
    // One slot per setting, yet the loop fills indices 0 to 2, so at least three settings must
    // exist or at() throws. GetAgentRadius later indexes the table by the numeric value of the
    // size.
    _agentRadiuses.assign(static_cast<std::size_t>(count), 0.0f);
    for (int32_t i = 0; i < 3; ++i)
        _agentRadiuses.at(static_cast<std::size_t>(i)) = NavMesh::GetSettingsByIndex(i).agentRadius;

    // Made and kept as the service always had it; no build reads it.
    engine::SceneObject& plane = engine::Primitives::CreateObject(engine::PrimitiveType::Plane, "FlightNavMeshFilter");
    if (auto* renderer = plane.GetComponent<engine::MeshRenderer>()) renderer->SetSharedMaterial(nullptr);
    plane.GetTransform().SetParent(&GetTransform(), true);
    plane.GetTransform().SetLocalScale(Vector3(0.1f, 1, 0.1f));
    plane.SetActive(false);

    // Area indices become mask bits: with GroundSlow at 1 and Ground at 0, say, the mask is 2 | 1
    // = 3. The shifts need indices from 0 to 31, so the names must be known areas.
    const int32_t groundMask =
        (1 << NavMesh::GetAreaFromName("GroundSlow")) | (1 << NavMesh::GetAreaFromName("Ground"));
    const int32_t flightMask = 1 << NavMesh::GetAreaFromName("Flight");
    engine::NavMeshQueryFilter* ground[3] = {&_navMeshQueryFilterSmallGround, &_navMeshQueryFilterMediumGround,
                                             &_navMeshQueryFilterLargeGround};
    engine::NavMeshQueryFilter* flight[3] = {&_navMeshQueryFilterSmallFlight, &_navMeshQueryFilterMediumFlight,
                                             &_navMeshQueryFilterLargeFlight};
    for (int32_t i = 0; i < count; ++i) {
        const engine::NavMeshBuildSettings settings = NavMesh::GetSettingsByIndex(i);
        if (i < 3) {
            *ground[i] = {};
            ground[i]->SetAgentTypeID(settings.agentTypeID);
            ground[i]->SetAreaMask(groundMask);
            *flight[i] = {};
            flight[i]->SetAgentTypeID(settings.agentTypeID);
            flight[i]->SetAreaMask(flightMask);
        }
        // Runs for every setting, also past the third, which gets no filter. The two vectors stay
        // parallel, and Build relies on equal indices.
        _navMeshData.push_back(std::make_unique<engine::NavMeshData>(settings.agentTypeID));
        _navMeshDataInstances.push_back(NavMesh::AddNavMeshData(*_navMeshData.back()));
    }
    // Done after the loop, since assigning {} there would wipe a cost set earlier. This is the
    // starting value; CalculatePath overwrites it in the ground filters per agent.
    const int32_t slow = NavMesh::GetAreaFromName("GroundSlow");
    const float slowCost = NavMesh::GetAreaCost(slow);
    for (engine::NavMeshQueryFilter* f : {ground[0], ground[1], ground[2], flight[0], flight[1], flight[2]})
        f->SetAreaCost(slow, slowCost);
}

void Navigation::Build(engine::Transform& root, const engine::Rect& rect, int32_t includedLayerMask,
                       const std::vector<engine::MeshFilter*>* slowGroundSources,
                       const std::vector<engine::Transform*>* ignoredTransforms) {
    _navMeshBuildSources.clear();
    _navMeshBuildMarkups.clear();
    if (ignoredTransforms != nullptr)
        for (engine::Transform* t : *ignoredTransforms) {
            engine::NavMeshBuildMarkup m;
            m.root = t;
            m.ignoreFromBuild = true;
            _navMeshBuildMarkups.push_back(m);
        }
    engine::NavMeshBuilder::CollectSources(root, includedLayerMask, NavMesh::GetAreaFromName("Ground"),
                                           _navMeshBuildMarkups, _navMeshBuildSources);
    if (slowGroundSources != nullptr) {
        // One copy of each mesh's triangles however many filters share it.
        std::unordered_map<const engine::Mesh*, std::shared_ptr<const engine::NavMeshSourceMesh>> copies;
        for (engine::MeshFilter* filter : *slowGroundSources) {
            if (filter == nullptr || filter->SharedMesh() == nullptr) continue;
            const engine::Mesh* mesh = filter->SharedMesh();
            // A mesh seen for the first time yields an empty pointer, filled below through the
            // reference. Ten filters on one mesh thus give ten sources, each with its own matrix,
            // and one shared copy.
            auto& copy = copies[mesh];
            if (copy == nullptr) {
                auto m = std::make_shared<engine::NavMeshSourceMesh>();
                m->vertices = mesh->Vertices();
                m->triangles = mesh->Triangles();
                copy = std::move(m);
            }
            engine::NavMeshBuildSource s;
            s.shape = engine::NavMeshBuildSourceShape::Mesh;
            s.sourceObject = copy;
            s.area = NavMesh::GetAreaFromName("GroundSlow");
            s.transform = filter->GetTransform().LocalToWorldMatrix();
            s.component = filter;
            _navMeshBuildSources.push_back(std::move(s));
        }
    }
    // A 40 by 20 rect centred on (5, 3) gives the centre (5, 0.5, 3) and the size (40, 1, 20).
    const engine::Vector2 centre = rect.Center();
    engine::Bounds bounds(Vector3(centre.x, 0, centre.y) + Vector3::Up() * 0.5f, Vector3(rect.width, 1, rect.height));
    bounds.Expand(Vector3(1, 0, 1));
    bounds.extents.y = 1;
    _bounds = bounds;

    // Every agent size gets its own mesh; a size without one could not find a single path.
    for (std::size_t i = 0; i < _navMeshData.size(); ++i) {
        // Clear removes the instance but the data object remains, so an instance that is not valid
        // is added again from it before the update.
        if (!_navMeshDataInstances[i].Valid()) _navMeshDataInstances[i] = NavMesh::AddNavMeshData(*_navMeshData[i]);
        engine::NavMeshBuilder::UpdateNavMeshDataAsync(*_navMeshData[i],
                                                       NavMesh::GetSettingsByID(_navMeshData[i]->AgentTypeID()),
                                                       _navMeshBuildSources, _bounds);
    }
    SetEnabled(true);
}

void Navigation::Clear() {
    for (engine::NavMeshDataInstance& instance : _navMeshDataInstances) NavMesh::RemoveNavMeshData(instance);
    SetEnabled(false);
}

float Navigation::GetAgentRadius(NavigationAgent::SizeType size) const {
    return _agentRadiuses.at(static_cast<std::size_t>(size));
}

engine::NavMeshQueryFilter& Navigation::GetQueryFilter(NavigationAgent::SizeType agentRadiusType, bool isFlight) {
    switch (agentRadiusType) {
        case NavigationAgent::SizeType::Small:
            return isFlight ? _navMeshQueryFilterSmallFlight : _navMeshQueryFilterSmallGround;
        case NavigationAgent::SizeType::Medium:
            return isFlight ? _navMeshQueryFilterMediumFlight : _navMeshQueryFilterMediumGround;
        case NavigationAgent::SizeType::Large:
            return isFlight ? _navMeshQueryFilterLargeFlight : _navMeshQueryFilterLargeGround;
    }
    throw engine::ArgumentOutOfRangeError("agentRadiusType: " + std::to_string(static_cast<int32_t>(agentRadiusType)) +
                                          " is not a size of NavigationAgent (Small, Medium or Large).");
}

// Lifts both ends for a flying agent: (2, 0, 3) is queried as (2, 1, 3). Agents of one size share
// a ground filter, so the slow cost is written before every ground search here; otherwise the cost
// of the previous agent would count.
bool Navigation::CalculatePath(NavigationAgent& agent, const Vector3& targetPosition, engine::NavMeshPath& path) {
    Vector3 source = agent.PositionCenter();
    Vector3 target = targetPosition;
    if (agent.IsFlying()) {
        source += Vector3::Up() * FlightAltitude;
        target += Vector3::Up() * FlightAltitude;
    }
    engine::NavMeshQueryFilter& filter = GetQueryFilter(agent.Size(), agent.IsFlying());
    // Area 1 is "GroundSlow"; the table is shared, so the cost stays in the size's ground filter.
    if (!agent.IsFlying()) filter.SetAreaCost(1, agent.SlowCost());
    return NavMesh::CalculatePath(source, target, filter, path);
}

engine::NavMeshPath& Navigation::CalculatePath(NavigationAgent& agent, const Vector3& targetPosition) {
    CalculatePath(agent, targetPosition, _navMeshPath);
    return _navMeshPath;
}

// Leaves the slow cost alone: a ground search uses the value the last agent of that size wrote, or
// the area's own cost before that.
bool Navigation::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, engine::NavMeshPath& path,
                               NavigationAgent::SizeType size, bool isFlying) {
    if (isFlying) {
        sourcePosition += Vector3::Up() * FlightAltitude;
        targetPosition += Vector3::Up() * FlightAltitude;
    }
    return NavMesh::CalculatePath(sourcePosition, targetPosition, GetQueryFilter(size, isFlying), path);
}

Vector3 Navigation::SamplePosition(const Vector3& position, NavigationAgent& agent) {
    return SamplePosition(position, agent.Size(), agent.IsFlying(), AgentSampleDistance);
}

// Returns the sampled mesh point at height 0. While the service is disabled the input comes back
// with its height unchanged; after a miss its x and z come back with height 0, so the caller
// cannot tell a miss from a hit.
Vector3 Navigation::SamplePosition(Vector3 position, NavigationAgent::SizeType size, bool isFlying, float maxDistance) {
    if (!Enabled()) return position;
    if (isFlying) position += Vector3::Up() * FlightAltitude;
    engine::NavMeshHit hit;
    if (NavMesh::SamplePosition(position, hit, maxDistance, GetQueryFilter(size, isFlying)))
        return Vector3(hit.position.x, 0, hit.position.z);
    return Vector3(position.x, 0, position.z);
}

bool Navigation::SamplePosition(const Vector3& position, engine::NavMeshHit& hit, NavigationAgent& agent) {
    return SamplePosition(position, hit, agent.Size(), agent.IsFlying(), AgentSampleDistance);
}

// Reports a miss through the result and, unlike the overload that returns a position, queries even
// while disabled. The height is zeroed on a miss too; EvaluatePathfinding checks x and z for
// infinity.
bool Navigation::SamplePosition(Vector3 position, engine::NavMeshHit& hit, NavigationAgent::SizeType size,
                                bool isFlying, float maxDistance) {
    if (isFlying) position += Vector3::Up() * FlightAltitude;
    const bool found = NavMesh::SamplePosition(position, hit, maxDistance, GetQueryFilter(size, isFlying));
    hit.position.y = 0;
    return found;
}

void Navigation::RequestCalculation(NavigationAgent& agent) { _requestedCalculations.emplace_back(&agent); }

float Navigation::NextRequestPhase(float interval) {
    // The golden ratio's fractions: any number of agents land evenly over the interval.
    constexpr double GoldenFraction = 0.6180339887498949;
    // With an interval of 0.2, k = 0, 0.618 and 1.236 give phases of 0, 0.124 and 0.047. Double
    // keeps the fraction fine-grained when the counter is large.
    const double k = static_cast<double>(_requestPhases++) * GoldenFraction;
    return static_cast<float>(k - std::floor(k)) * interval;
}

void Navigation::OnFrame() {
    // Requests added while serving are served in this same pass.
    while (_requestHead < _requestedCalculations.size()) {
        // Copied, and the head moved on, before the call: a request added by EvaluatePathfinding
        // may reallocate the vector and leave a reference dangling.
        const engine::Ref<NavigationAgent> next = _requestedCalculations[_requestHead++];
        if (NavigationAgent* agent = next.Get()) agent->EvaluatePathfinding(true);
    }
    // Both resets belong together: a head left behind would skip new requests and make
    // RequestCount wrap around.
    _requestedCalculations.clear();
    _requestHead = 0;
}

}  // namespace library

GR_REGISTER_COMPONENT(library::Navigation);
