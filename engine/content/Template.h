#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// An object template loaded from resources/<path>.json. Its prototype is a real hierarchy of
// scene objects that never runs a hook (it sits under an inactive holder that survives scene
// loads); instantiating clones it. References of the prototype point inside it or at other
// templates, so a clone's references point at the clone's own counterparts.
class Template final : public Asset {
public:
    Template(std::string path, SceneObject& root, std::vector<std::pair<std::string, Object*>> ids)
        : Asset(std::move(path)), _root(&root), _ids(std::move(ids)) {}

    // False once the prototype is gone (the world shut down).
    bool IsLoaded() const { return static_cast<bool>(_root); }
    // The prototype. Throws InvalidOperationError once it is gone.
    SceneObject& Root() const;
    template <class T>
    T* GetComponent() const {
        return _root ? _root->GetComponent<T>() : nullptr;
    }

    // A clone in the active scene (or under parent, keeping the template's local placement).
    // Its creation and enable hooks run when it is complete (after an open activation batch).
    SceneObject& Instantiate(Transform* parent = nullptr) const;
    SceneObject& Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) const;

    // The ids the file gave its objects and components ("glow", "inner/spark" for an id inside a
    // placed template), with the prototype's object for each.
    const std::vector<std::pair<std::string, Object*>>& Ids() const { return _ids; }
    Object* FindById(std::string_view id) const;
    std::string IdList() const;

private:
    Ref<SceneObject> _root;
    std::vector<std::pair<std::string, Object*>> _ids;
};

}  // namespace engine
