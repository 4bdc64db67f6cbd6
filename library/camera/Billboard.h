#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
template <class E>
class EnumDeclaration;
}  // namespace engine

namespace library {

// Turns its object (a sprite, a label, a flat effect) to look the way the main camera looks: fully,
// only about the vertical axis, or holding the world facing it had when it first saw the camera.
//
// The camera found first stays in use: a later change of the main camera is not followed. An
// object marked static aligns once and then drops this component, since nothing will turn it again.
// A vertical billboard under a camera looking straight up or down keeps its last facing, the
// horizontal direction being zero then.
class Billboard : public engine::Component {
public:
    enum class ModeType : int32_t { Default = 0, Vertical = 1, Static = 2 };

    ModeType Mode() const { return _mode; }

    // Aligns once to the given camera: Vertical faces along the camera's forward laid flat, Default
    // along the camera's forward, Static leaves the object as it is.
    void ResetTransform(engine::Transform& cameraTransform);

    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<Billboard>& d);

private:
    ModeType _mode = ModeType::Default;  // editor-set
    engine::Ref<engine::Transform> _transform;
    bool _cameraTransformIsSet = false;
    engine::Ref<engine::Transform> _cameraTransform;
    engine::Vector3 _initialForward;
};

void DeclareEnum(engine::EnumDeclaration<Billboard::ModeType>& e);

}  // namespace library
