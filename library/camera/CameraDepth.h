#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Chooses which depth textures its camera renders before its image (depth 1, depth and normals
// 2, motion vectors 4, combinable), so that shaders on the scene's materials can read them.
// The choice is stored here and handed to the camera as the object is created.
class CameraDepth : public engine::Component {
public:
    // Reads what the camera renders now; writing stores the flags and applies them at once.
    int32_t Mode() const;
    void SetMode(int32_t mode);

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<CameraDepth>& d);

private:
    int32_t _depthTextureMode = 0;  // editor-set
};

}  // namespace library
