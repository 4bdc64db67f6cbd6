#pragma once

#include <cstdint>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/OffMeshLink.h"

namespace engine {
class Collider;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Marks agents that stand in an off-mesh link's trigger volume (a capsule collider on the same
// object), so that their next path evaluation continues at the link's corners instead of
// walking back to the start of the path.
class NavigationOffMeshLink : public engine::Component {
public:
    engine::OffMeshLink* Link() const { return _offMeshLink.Get(); }

    // The corner at which an agent standing at position should go on: the first corner at one of
    // the link's ends (or count when none is), one further when it stands between the two ends.
    int32_t GetNextCornerIndex(std::span<const engine::Vector3> corners, int32_t navMeshPathCornerCount,
                               const engine::Vector3& position) const;

    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<NavigationOffMeshLink>& d);

private:
    engine::Ref<engine::OffMeshLink> _offMeshLink;
};

}  // namespace library
