/*
 * Walks the transform trees under a scene's ordered roots to list the root objects or find one by
 * name.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace engine {

void Scene::GetRootObjects(std::vector<SceneObject*>& out) const {
    for (Transform* t : _roots) out.push_back(&t->Owner());
}

namespace {
// Tests an object before its children, so a parent wins over a descendant of the same name;
// activity is not considered.
SceneObject* FindIn(Transform& t, std::string_view name) {
    if (t.Owner().Name() == name) return &t.Owner();
    for (std::size_t i = 0; i < t.ChildCount(); ++i)
        if (SceneObject* found = FindIn(t.GetChild(i), name)) return found;
    return nullptr;
}
}  // namespace

SceneObject* Scene::Find(std::string_view name) const {
    for (Transform* t : _roots)
        if (SceneObject* found = FindIn(*t, name)) return found;
    return nullptr;
}

}  // namespace engine
