/*
 * Keeps an agent informed of the off-mesh link whose trigger volume it stands in, and works out
 * where a path goes on from there. Trigger enter and exit set and clear the link on the agent that
 * AgentOf finds behind the collider. GetNextCornerIndex changes nothing: it compares the given
 * corners with the link's current end positions.
 */
#include "library/navigation/NavigationOffMeshLink.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/CharacterController.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/navigation/NavigationAgent.h"

namespace library {

using engine::Vector3;

namespace {
NavigationAgent* AgentOf(engine::Collider& other) {
    auto* controller = dynamic_cast<engine::CharacterController*>(&other);
    return controller != nullptr ? controller->Owner().GetComponent<NavigationAgent>() : nullptr;
}
}  // namespace

void NavigationOffMeshLink::OnCreate() {
    _offMeshLink = GetComponent<engine::OffMeshLink>();
    const engine::OffMeshLink* link = _offMeshLink.Get();
    // A link with a missing end takes its whole scene object with it, not just this component.
    if (link == nullptr || link->StartTransform() == nullptr || link->EndTransform() == nullptr) {
        engine::Log::Warning("OffMeshLink not connected. Destroying it...", this);
        engine::Object::Destroy(&Owner());
    }
}

void NavigationOffMeshLink::OnTriggerEnter(engine::Collider& other) {
    if (NavigationAgent* agent = AgentOf(other)) agent->SetOffMeshLink(this);
}

void NavigationOffMeshLink::OnTriggerExit(engine::Collider& other) {
    NavigationAgent* agent = AgentOf(other);
    // Volumes can overlap: an agent that entered a second link before leaving this one already
    // holds the second, which this exit must not clear.
    if (agent != nullptr && agent->OffMeshLink() == this) agent->SetOffMeshLink(nullptr);
}

int32_t NavigationOffMeshLink::GetNextCornerIndex(std::span<const Vector3> corners, int32_t navMeshPathCornerCount,
                                                  const Vector3& position) const {
    const engine::OffMeshLink* link = _offMeshLink.Get();
    const engine::Transform* start = link != nullptr ? link->StartTransform() : nullptr;
    const engine::Transform* end = link != nullptr ? link->EndTransform() : nullptr;
    if (start == nullptr || end == nullptr) return navMeshPathCornerCount;
    const Vector3 s = start->Position();
    const Vector3 e = end->Position();
    // Height is ignored. The limit applies to the squared distance, so 0.001 allows about 0.03
    // units.
    auto near = [](const Vector3& a, const Vector3& b) {
        const float x = a.x - b.x, z = a.z - b.z;
        return x * x + z * z < 0.001f;
    };
    int32_t i = navMeshPathCornerCount;
    const int32_t count = std::min<int32_t>(navMeshPathCornerCount, static_cast<int32_t>(corners.size()));
    for (int32_t k = 0; k < count; ++k)
        if (near(corners[static_cast<std::size_t>(k)], s) || near(corners[static_cast<std::size_t>(k)], e)) {
            i = k;
            break;
        }
    // Negative when the ends lie on opposite sides of the agent. With ends at x = 0 and x = 4, x =
    // 1 gives -1 * 3 = -3 and moves on a corner; x = 5 gives -5 * -1 = 5 and does not.
    if (Vector3::Dot(s - position, e - position) < 0) ++i;
    return i;
}

void NavigationOffMeshLink::DeclareFields(engine::Declaration<NavigationOffMeshLink>&) {}

}  // namespace library

GR_REGISTER_COMPONENT(library::NavigationOffMeshLink);
