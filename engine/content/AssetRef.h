#pragma once

#include <string>
#include <utility>

#include "engine/content/Resources.h"
#include "engine/core/Ref.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// An editor-set reference to an asset by resource path ("Materials/Dressed"). Files write the
// path as a string; the asset is loaded on first Get and kept by the world's resource cache.
// Loading checks that the file exists when a loader for T is registered.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    void SetPath(std::string path) {
        _path = std::move(path);
        _cached.Reset();
    }
    bool Empty() const { return _path.empty(); }

    // Null for an empty path or one that names no file.
    T* Get() const {
        if (_path.empty()) return nullptr;
        if (T* t = _cached.Get()) return t;
        T* loaded = Resources::Load<T>(_path);
        _cached = loaded;
        return loaded;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a._path == b._path; }

private:
    friend struct ValueTraits<AssetRef<T>>;
    std::string _path;
    mutable Ref<T> _cached;
};

template <class T>
struct ValueTraits<AssetRef<T>> {
    static void Describe(ValueType& v) {
        v.kind = ValueKind::Asset;
        v.name = "asset " + detail::ShortTypeName(typeid(T));
        v.assign = &detail::Assign<AssetRef<T>>;
        v.assetType = &typeid(T);
        v.assetPath = [](void* p) -> std::string* {
            auto& ref = *static_cast<AssetRef<T>*>(p);
            ref._cached.Reset();
            return &ref._path;
        };
    }
};

}  // namespace engine
