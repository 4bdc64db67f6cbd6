#pragma once

// Render assets as editor-set fields: a `std::shared_ptr<Material>` (or Mesh, Texture2D, Sprite,
// Shader, RenderTexture, and lists of them) is written in files as its resource path, like an
// AssetRef, and read back through the render asset loaders. Clones share the same object, files
// made at run time write null. Include this before declaring such a field.

#include <memory>
#include <string>
#include <type_traits>

#include "engine/content/Resources.h"
#include "engine/render/assets/RenderAsset.h"
#include "engine/render/assets/RenderAssetLoaders.h"
#include "engine/render/assets/SharedAsset.h"
#include "engine/serialization/Declaration.h"

namespace engine {

namespace detail {
// The field as files see it: the path, and the object it named when the value was taken.
template <class T>
struct RenderAssetSlot {
    std::string path;
    std::shared_ptr<T> value;
    bool read = false;  // the file reader touched the path
};
}  // namespace detail

template <class T>
struct ValueTraits<detail::RenderAssetSlot<T>> {
    static void Describe(ValueType& v) {
        using Slot = detail::RenderAssetSlot<T>;
        v.kind = ValueKind::Asset;
        v.name = "asset " + detail::ShortTypeName(typeid(T));
        v.assign = &detail::Assign<Slot>;
        v.assetType = &typeid(SharedAsset<T>);
        v.assetPath = [](void* p) -> std::string* {
            auto& slot = *static_cast<Slot*>(p);
            slot.read = true;
            return &slot.path;
        };
    }
};

template <class T>
struct ValueTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<RenderAsset, T>>> {
    static void Describe(ValueType& v) {
        using Slot = detail::RenderAssetSlot<T>;
        RenderAssetLoaders::Register();
        v.kind = ValueKind::Proxy;
        v.name = "asset " + detail::ShortTypeName(typeid(T));
        v.element = &ValueTypeOf<Slot>();
        v.assign = &detail::Assign<std::shared_ptr<T>>;
        v.makeProxy = []() -> void* { return new Slot(); };
        v.freeProxy = [](void* p) { delete static_cast<Slot*>(p); };
        v.toProxy = [](const void* value, void* proxy) {
            auto& slot = *static_cast<Slot*>(proxy);
            slot.value = *static_cast<const std::shared_ptr<T>*>(value);
            slot.path = slot.value != nullptr ? slot.value->AssetPath() : std::string();
            slot.read = false;
        };
        v.fromProxy = [](void* value, const void* proxy) {
            const auto& slot = *static_cast<const Slot*>(proxy);
            auto& out = *static_cast<std::shared_ptr<T>*>(value);
            if (!slot.read || (slot.value != nullptr && slot.value->AssetPath() == slot.path && !slot.path.empty())) {
                out = slot.value;  // a copy (clone), or a file naming what is already there
            } else if (slot.path.empty()) {
                out = nullptr;
            } else {
                auto* asset = Resources::Load<SharedAsset<T>>(slot.path);
                out = asset != nullptr ? asset->Value() : nullptr;
            }
        };
    }
};

}  // namespace engine
