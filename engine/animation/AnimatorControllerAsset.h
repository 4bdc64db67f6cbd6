#pragma once

#include <memory>
#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/content/Asset.h"

namespace engine {

// A controller file as a resource: "Animation/Runner" is resources/Animation/Runner.controller.json,
// its clip files named relative to it. Scenes point animators at it by that path.
class AnimatorControllerAsset : public Asset {
public:
    static constexpr const char* Extension = ".controller.json";

    AnimatorControllerAsset(std::string path, std::shared_ptr<const AnimatorController> controller)
        : Asset(std::move(path)), _controller(std::move(controller)) {}
    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

private:
    std::shared_ptr<const AnimatorController> _controller;
};

}  // namespace engine
