#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace game {

// The physics layers the scenes name, as indices and masks for physics and scene-object calls.
// The table is read from the engine's layer names the first time any value is asked for and never
// changes afterwards, so the layer names must be installed before gameplay starts. A name without
// a layer reads as -1 and adds no bit to a mask.
class Layer {
public:
    struct Table {
        int32_t Default = -1;
        int32_t TransparentFX = -1;
        int32_t CharacterPhysicDefault = -1;
        int32_t CharacterPhysicPassCharacter = -1;
        int32_t CharacterPhysicPassCharacterPitObstacle = -1;
        int32_t CharacterPhysicPassPitObstacle = -1;
        int32_t CharacterPhysicPassLowObstacle = -1;
        int32_t CharacterPhysicPassAll = -1;
        int32_t ObstaclePhysicPit = -1;
        int32_t ObstaclePhysicLow = -1;
        int32_t ObstaclePhysicHigh = -1;
        int32_t HitEffectPhysic = -1;
        int32_t FXPhysic = -1;
        int32_t EnvironmentReflection = -1;
        int32_t UI = -1;
        int32_t CharacterSight = -1;
        int32_t CharacterHitEffectTrigger = -1;

        int32_t MaskCharacterPhysic = 0;
        int32_t MaskCharacterPhysicNoPassCharacter = 0;
        int32_t MaskObstaclePhysicPit = 0;
        int32_t MaskObstaclePhysicLowHigh = 0;
        int32_t MaskObstaclePhysicHigh = 0;
        int32_t MaskObstaclePhysicPitLow = 0;
        int32_t MaskObstaclePhysicAll = 0;
        int32_t MaskObstacles = 0;
        int32_t MaskNavMeshBuilding = 0;
    };

    // A table from any name lookup (-1 for a name without a layer), in the order of the fields:
    // every index first, then every mask.
    static Table Build(const std::function<int32_t(std::string_view)>& nameToLayer);
    // The game's table, built from the engine's layer names on first use.
    static const Table& Get();

    static int32_t Default() { return Get().Default; }
    static int32_t TransparentFX() { return Get().TransparentFX; }
    static int32_t CharacterPhysicDefault() { return Get().CharacterPhysicDefault; }
    static int32_t CharacterPhysicPassCharacter() { return Get().CharacterPhysicPassCharacter; }
    static int32_t CharacterPhysicPassCharacterPitObstacle() { return Get().CharacterPhysicPassCharacterPitObstacle; }
    static int32_t CharacterPhysicPassPitObstacle() { return Get().CharacterPhysicPassPitObstacle; }
    static int32_t CharacterPhysicPassLowObstacle() { return Get().CharacterPhysicPassLowObstacle; }
    static int32_t CharacterPhysicPassAll() { return Get().CharacterPhysicPassAll; }
    static int32_t ObstaclePhysicPit() { return Get().ObstaclePhysicPit; }
    static int32_t ObstaclePhysicLow() { return Get().ObstaclePhysicLow; }
    static int32_t ObstaclePhysicHigh() { return Get().ObstaclePhysicHigh; }
    static int32_t HitEffectPhysic() { return Get().HitEffectPhysic; }
    static int32_t FXPhysic() { return Get().FXPhysic; }
    static int32_t EnvironmentReflection() { return Get().EnvironmentReflection; }
    static int32_t UI() { return Get().UI; }
    static int32_t CharacterSight() { return Get().CharacterSight; }
    static int32_t CharacterHitEffectTrigger() { return Get().CharacterHitEffectTrigger; }

    static int32_t MaskCharacterPhysic() { return Get().MaskCharacterPhysic; }
    static int32_t MaskCharacterPhysicNoPassCharacter() { return Get().MaskCharacterPhysicNoPassCharacter; }
    static int32_t MaskObstaclePhysicPit() { return Get().MaskObstaclePhysicPit; }
    static int32_t MaskObstaclePhysicLowHigh() { return Get().MaskObstaclePhysicLowHigh; }
    static int32_t MaskObstaclePhysicHigh() { return Get().MaskObstaclePhysicHigh; }
    static int32_t MaskObstaclePhysicPitLow() { return Get().MaskObstaclePhysicPitLow; }
    static int32_t MaskObstaclePhysicAll() { return Get().MaskObstaclePhysicAll; }
    static int32_t MaskObstacles() { return Get().MaskObstacles; }
    static int32_t MaskNavMeshBuilding() { return Get().MaskNavMeshBuilding; }

    Layer() = delete;
};

}  // namespace game
