/*
 * Guards access to a template's prototype, clones it on request and looks up its objects by id.
 * Instantiating goes through the checked root, so it throws once the prototype is gone instead of
 * cloning nothing.
 */
#include "engine/content/Template.h"

#include "engine/base/Errors.h"
#include "engine/content/Cloner.h"

namespace engine {

SceneObject& Template::Root() const {
    SceneObject* root = _root.Get();
    if (root == nullptr) throw InvalidOperationError("The prototype of template '" + Path() + "' is gone.");
    return *root;
}

SceneObject& Template::Instantiate(Transform* parent) const { return Cloner::Clone(Root(), parent); }

SceneObject& Template::Instantiate(const Vector3& position, const Quaternion& rotation, Transform* parent) const {
    return Cloner::Clone(Root(), position, rotation, parent);
}

Object* Template::FindById(std::string_view id) const {
    for (const auto& [name, object] : _ids)
        if (name == id) return object;
    return nullptr;
}

std::string Template::IdList() const {
    std::string out;
    // Joins the names in stored order, as in "glow, inner/spark"; a template without ids gives
    // "none".
    for (const auto& [name, object] : _ids) out += (out.empty() ? "" : ", ") + name;
    return out.empty() ? "none" : out;
}

}  // namespace engine
