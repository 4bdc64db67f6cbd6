#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class TrailRenderer;
}

namespace library {

// Empties its trail when disabled, so a pooled or re-shown object does not draw a streak from
// where it last was.
class AutoClearTrail : public engine::Component {
public:
    void OnCreate() override;
    void OnDisable() override;

private:
    engine::Ref<engine::TrailRenderer> _trailRenderer;
};

}  // namespace library
