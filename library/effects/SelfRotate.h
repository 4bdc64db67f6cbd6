#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
template <class E>
class EnumDeclaration;
}  // namespace engine

namespace library {

// Spins its object about one of its own axes at a constant rate, in the late frame (after
// whatever animation placed it this frame).
class SelfRotate : public engine::Component {
public:
    enum class AxisType : int32_t { X = 0, Y = 1, Z = 2 };

    AxisType Axis = AxisType::Y;  // editor-set
    float AngularSpeed = 30;      // editor-set, degrees per second of game time

    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<SelfRotate>& d);
};

void DeclareEnum(engine::EnumDeclaration<SelfRotate::AxisType>& e);

}  // namespace library
