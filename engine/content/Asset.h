#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

// Content loaded by resource path (object templates; later meshes, materials, sounds). Assets
// are kept by the world's resource cache and live as long as the world.
class Asset : public Object {
public:
    explicit Asset(std::string path) : _path(std::move(path)) {}
    const std::string& Path() const { return _path; }
    std::string_view Name() const override { return _path; }

private:
    std::string _path;
};

}  // namespace engine
