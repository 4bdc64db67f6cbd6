#pragma once

namespace engine {
class Scene;
}

namespace app {

// The scene the player opens until the game's own scenes exist: lit primitives throwing hard
// shadows on a ground that fades into fog, a sprite, a looped outline, a trail and a particle
// fountain, seen by a portrait camera.
void BuildDemoScene(engine::Scene& scene);

}  // namespace app
