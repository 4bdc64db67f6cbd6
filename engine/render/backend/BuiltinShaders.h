#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Shader;

// The shaders the engine ships: lit ("Standard"), unlit, sprites, particles, lines, stencil mask
// and masked, and the hidden ones the renderer uses for shadow maps, depth textures and blits.
class BuiltinShaders {
public:
    static std::vector<std::shared_ptr<Shader>> Create();
    // The preamble put in front of every pass source, for desktop GLSL or GLSL ES.
    static std::string Preamble(bool gles, bool fragment);
    // GLSL helpers any pass may paste in: ApplyFog, TrilightAmbient, ShadowAttenuation.
    static const char* LightingLibrary();
};

}  // namespace engine
