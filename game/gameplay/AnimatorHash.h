/*
 * Turns animator parameter names into integer constants at compile time, so game code can address
 * a parameter without hashing its name on each call. The constants are independent of one another
 * and the type holds no state.
 */
#pragma once

#include <cstdint>

#include "engine/animation/StringToHash.h"

namespace game {

// Animator parameter identifiers by name, computed at compile time with the animation system's
// own name function. The table holds more names than the runner's controllers use; the ones the
// game drives are IsMoving (bool), MoveSpeed and LimpingLegs (floats) and the triggers Hit, Win,
// Lose and Land.
class AnimatorHash {
public:
    // What has to match the animator controller is the string, not the C++ identifier. Renaming
    // the constant only affects the code that uses it, while a changed string gives another
    // identifier and the parameter is no longer found.
    static constexpr int32_t Activated = engine::AnimatorStringToHash("Activated");
    static constexpr int32_t Attack = engine::AnimatorStringToHash("Attack");
    static constexpr int32_t Blank = engine::AnimatorStringToHash("Blank");
    static constexpr int32_t Blend = engine::AnimatorStringToHash("Blend");
    static constexpr int32_t BoostFoundry = engine::AnimatorStringToHash("BoostFoundry");
    static constexpr int32_t Charge = engine::AnimatorStringToHash("Charge");
    static constexpr int32_t Danger = engine::AnimatorStringToHash("Danger");
    static constexpr int32_t Dash = engine::AnimatorStringToHash("Dash");
    static constexpr int32_t Die = engine::AnimatorStringToHash("Die");
    static constexpr int32_t Digging = engine::AnimatorStringToHash("Digging");
    static constexpr int32_t Display = engine::AnimatorStringToHash("Display");
    // Hash of the word Empty, not of an empty string.
    static constexpr int32_t Empty = engine::AnimatorStringToHash("Empty");
    static constexpr int32_t Flash = engine::AnimatorStringToHash("Flash");
    static constexpr int32_t FiringRifle = engine::AnimatorStringToHash("FiringRifle");
    static constexpr int32_t Ground = engine::AnimatorStringToHash("Ground");
    static constexpr int32_t Hide = engine::AnimatorStringToHash("Hide");
    static constexpr int32_t Hit = engine::AnimatorStringToHash("Hit");
    static constexpr int32_t Hurt = engine::AnimatorStringToHash("Hurt");
    static constexpr int32_t Idle = engine::AnimatorStringToHash("Idle");
    static constexpr int32_t IsDigging = engine::AnimatorStringToHash("IsDigging");
    static constexpr int32_t IsFiring = engine::AnimatorStringToHash("IsFiring");
    static constexpr int32_t IsMining = engine::AnimatorStringToHash("IsMining");
    // Setting a parameter takes the call for its type as well as its identifier; the constant
    // carries no type, so the compiler cannot catch a bool set as a float.
    static constexpr int32_t IsMoving = engine::AnimatorStringToHash("IsMoving");
    static constexpr int32_t IsSitting = engine::AnimatorStringToHash("IsSitting");
    static constexpr int32_t IsFoundryWorking = engine::AnimatorStringToHash("IsFoundryWorking");
    static constexpr int32_t Land = engine::AnimatorStringToHash("Land");
    static constexpr int32_t LimpingLegs = engine::AnimatorStringToHash("LimpingLegs");
    static constexpr int32_t Lose = engine::AnimatorStringToHash("Lose");
    static constexpr int32_t Move = engine::AnimatorStringToHash("Move");
    // MoveSpeed, MiningSpeed and Speed are hashed as whole names, so they are unrelated
    // identifiers and setting one leaves the others as they were.
    static constexpr int32_t MoveSpeed = engine::AnimatorStringToHash("MoveSpeed");
    // The digit and the capital H are part of the hashed name.
    static constexpr int32_t Mining1H = engine::AnimatorStringToHash("Mining1H");
    static constexpr int32_t Mining2H = engine::AnimatorStringToHash("Mining2H");
    static constexpr int32_t MiningSpeed = engine::AnimatorStringToHash("MiningSpeed");
    static constexpr int32_t Press = engine::AnimatorStringToHash("Press");
    static constexpr int32_t Ready = engine::AnimatorStringToHash("Ready");
    static constexpr int32_t Roll = engine::AnimatorStringToHash("Roll");
    static constexpr int32_t Show = engine::AnimatorStringToHash("Show");
    static constexpr int32_t Speed = engine::AnimatorStringToHash("Speed");
    static constexpr int32_t Toggle = engine::AnimatorStringToHash("Toggle");
    // The two strafing axes are separate parameters; a caller that changes direction has to write
    // both, or the other keeps its last value.
    static constexpr int32_t StrafingX = engine::AnimatorStringToHash("StrafingX");
    static constexpr int32_t StrafingZ = engine::AnimatorStringToHash("StrafingZ");
    static constexpr int32_t Twist = engine::AnimatorStringToHash("Twist");
    static constexpr int32_t UseTwoHands = engine::AnimatorStringToHash("UseTwoHands");
    static constexpr int32_t Visible = engine::AnimatorStringToHash("Visible");
    // Declaration order has no effect on the values, so a new name can go anywhere in the list.
    // The values are hashes, not positions, and cannot serve as array indices.
    static constexpr int32_t Win = engine::AnimatorStringToHash("Win");

    // Makes AnimatorHash() a compile error; the constants are reached through the class name.
    AnimatorHash() = delete;
};

}  // namespace game
