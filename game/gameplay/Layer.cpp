/*
 * Looks up every layer name once and keeps the results as plain numbers, so the accessors cost no
 * name lookup later. Build takes the lookup as a function and Get feeds it the engine's names;
 * both the indices and the masks go through that same function.
 */
#include "game/gameplay/Layer.h"

#include <initializer_list>

#include "engine/physics/LayerMask.h"

namespace game {

Layer::Table Layer::Build(const std::function<int32_t(std::string_view)>& nameToLayer) {
    const auto mask = [&](std::initializer_list<std::string_view> names) {
        uint32_t bits = 0;
        for (std::string_view name : names) {
            const int32_t layer = nameToLayer(name);
            // A missing layer (-1) has to be skipped, because a shift by a negative count or by 32
            // and more is undefined. Layers 8 and 10 give 256 + 1024 = 1280.
            if (layer >= 0 && layer < 32) bits |= 1u << layer;
        }
        // With layer 31 in the mask the result is a negative number; the bits are the same.
        return static_cast<int32_t>(bits);
    };

    Table t;
    t.Default = nameToLayer("Default");
    t.TransparentFX = nameToLayer("TransparentFX");
    t.CharacterPhysicDefault = nameToLayer("CharacterPhysic.Default");
    t.CharacterPhysicPassCharacter = nameToLayer("CharacterPhysic.PassCharacter");
    t.CharacterPhysicPassCharacterPitObstacle = nameToLayer("CharacterPhysic.PassCharacterPitObstacle");
    t.CharacterPhysicPassPitObstacle = nameToLayer("CharacterPhysic.PassPitObstacle");
    t.CharacterPhysicPassLowObstacle = nameToLayer("CharacterPhysic.PassLowObstacle");
    t.CharacterPhysicPassAll = nameToLayer("CharacterPhysic.PassAll");
    t.ObstaclePhysicPit = nameToLayer("ObstaclePhysic.Pit");
    t.ObstaclePhysicLow = nameToLayer("ObstaclePhysic.Low");
    t.ObstaclePhysicHigh = nameToLayer("ObstaclePhysic.High");
    t.HitEffectPhysic = nameToLayer("HitEffectPhysic");
    t.FXPhysic = nameToLayer("FXPhysic");
    t.EnvironmentReflection = nameToLayer("Environment.Reflection");
    t.UI = nameToLayer("UI");
    t.CharacterSight = nameToLayer("CharacterSight");
    t.CharacterHitEffectTrigger = nameToLayer("CharacterHitEffectTrigger");

    t.MaskCharacterPhysic =
        mask({"CharacterPhysic.Default", "CharacterPhysic.PassPitObstacle", "CharacterPhysic.PassLowObstacle",
              "CharacterPhysic.PassAll", "CharacterPhysic.PassCharacter"});
    // Leaves out PassAll as well as PassCharacter.
    t.MaskCharacterPhysicNoPassCharacter =
        mask({"CharacterPhysic.Default", "CharacterPhysic.PassPitObstacle", "CharacterPhysic.PassLowObstacle"});
    t.MaskObstaclePhysicPit = mask({"ObstaclePhysic.Pit"});
    t.MaskObstaclePhysicLowHigh = mask({"ObstaclePhysic.Low", "ObstaclePhysic.High"});
    t.MaskObstaclePhysicHigh = mask({"ObstaclePhysic.High"});
    t.MaskObstaclePhysicPitLow = mask({"ObstaclePhysic.Pit", "ObstaclePhysic.Low"});
    t.MaskObstaclePhysicAll = mask({"ObstaclePhysic.Pit", "ObstaclePhysic.Low", "ObstaclePhysic.High"});
    // Equal to MaskObstaclePhysicAll, but listed separately: an obstacle layer added to one does
    // not reach the other.
    t.MaskObstacles = mask({"ObstaclePhysic.Pit", "ObstaclePhysic.Low", "ObstaclePhysic.High"});
    // The two terrain layers are looked up only here and have no index of their own in the table.
    t.MaskNavMeshBuilding = mask({"Terrain.Ground", "Terrain.Water", "ObstaclePhysic.Low", "ObstaclePhysic.High"});
    return t;
}

const Layer::Table& Layer::Get() {
    // The static is filled once, even if several threads ask first at the same moment.
    static const Table table = Build([](std::string_view name) { return engine::LayerMask::NameToLayer(name); });
    return table;
}

}  // namespace game
