/*
 * Answers each static input query by asking InputSystem::Current() again on every call, so nothing
 * is cached here and the answers follow whichever system is current; GetTouch and Touches pass on
 * references instead of copying the touches here.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {

int32_t Input::TouchCount() { return InputSystem::Current().TouchCount(); }
const Touch& Input::GetTouch(int32_t index) { return InputSystem::Current().GetTouch(index); }
const std::vector<Touch>& Input::Touches() { return InputSystem::Current().Touches(); }
Vector2 Input::MousePosition() { return InputSystem::Current().MousePosition(); }
bool Input::GetMouseButton(int32_t button) { return InputSystem::Current().GetMouseButton(button); }
bool Input::GetMouseButtonDown(int32_t button) { return InputSystem::Current().GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int32_t button) { return InputSystem::Current().GetMouseButtonUp(button); }
Vector2 Input::MouseScrollDelta() { return InputSystem::Current().MouseScrollDelta(); }

}  // namespace engine
