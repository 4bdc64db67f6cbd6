#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/content/Asset.h"

namespace engine {

// What the resource cache keeps for a render asset read from a file: a share of the object, so
// that renderers holding it do not depend on how long the cache keeps its entry.
template <class T>
class SharedAsset final : public Asset {
public:
    SharedAsset(std::string path, std::shared_ptr<T> value) : Asset(std::move(path)), _value(std::move(value)) {}
    const std::shared_ptr<T>& Value() const { return _value; }

private:
    std::shared_ptr<T> _value;
};

}  // namespace engine
