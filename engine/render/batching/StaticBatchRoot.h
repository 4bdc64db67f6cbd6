#pragma once

#include "engine/core/Component.h"

namespace engine {

// Marks a branch whose static meshes are combined by a component of its own (after its parts
// have picked their looks) instead of by the scene's load-time batching: the load-time pass
// leaves every renderer at or below such a component alone. The component itself decides when
// to call StaticBatchingUtility::Combine on its object.
class StaticBatchRoot : public Component {
protected:
    StaticBatchRoot() = default;
};

}  // namespace engine
