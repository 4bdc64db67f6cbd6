#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderEnums.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A level's ambient light and fog, written into the world's lighting environment when the level's
// object is created, so every level looks the way its scene says whatever ran before it.
//
// The ambient is always the three-colour gradient (sky, equator, ground) and the sky box is
// always removed: the levels are lit by colours alone, and FetchFromScene captures a look set up
// by hand in those same terms.
//
// The main camera sees no farther than the fog lets anything show: past FogVisibleDistance a
// thing is the fog's colour to within one step of 8-bit colour, as is the sky's horizon behind
// it, so its far plane is brought in to there and what lies beyond costs no draw calls.
class EnvironmentLighting : public engine::Component {
public:
    // All editor-set.
    engine::Color AmbientSkyColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color AmbientEquatorColor{0, 0, 0, 0};
    engine::Color AmbientGroundColor{0, 0, 0, 0};
    bool Fog = false;
    engine::Color FogColor{0, 0, 0, 0};
    // Files that name no mode get the engine's own default mode.
    engine::FogMode FogMode = engine::FogMode::ExponentialSquared;
    // Scene units.
    float FogStartDistance = 0;
    float FogEndDistance = 0;
    float FogDensity = 0.01f;

    void ApplyToScene();
    // An authoring aid: copies what the scene holds now into the fields.
    void FetchFromScene();

    // How far anything can be seen through this fog (scene units; infinity without fog).
    float FogVisibleDistance() const;

    void OnCreate() override { ApplyToScene(); }
    // The cameras come with the level's other objects, after this one.
    void OnStart() override;

    static void DeclareFields(engine::Declaration<EnvironmentLighting>& d);
};

}  // namespace game
