/*
 * Clones a template for RefreshList, which then fills and activates the results. A temporary
 * marker on the template carries the references into the clones, so it must be added before the
 * cloning and removed after it. A count of zero still clears the old siblings, hides the template
 * and returns an empty list.
 */
#include "library/ui/UIUtils.h"

#include <fmt/format.h>

#include "engine/content/Cloner.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void UIUtils::UIUtilsItem::DeclareFields(engine::Declaration<UIUtilsItem>& d) {
    d.Field("Objects", &UIUtilsItem::Objects);
}

std::vector<UIUtils::UIUtilsItem*> UIUtils::MakeClones(engine::Transform& templ, std::size_t count,
                                                       bool destroyInstancesOnly,
                                                       const std::vector<engine::Object*>& templateReferences) {
    engine::Transform* parent = templ.Parent();
    if (parent != nullptr) {
        // Counts down so that removing a child cannot shift the ones still to be visited.
        for (std::size_t i = parent->ChildCount(); i-- > 0;) {
            engine::Transform& child = parent->GetChild(i);
            if (&child == &templ) continue;
            if (destroyInstancesOnly && child.Owner().GetComponent<UIUtilsItem>() == nullptr) continue;
            engine::Object::Destroy(child.Owner());
        }
    }
    engine::SceneObject& original = templ.Owner();
    original.SetActive(false);
    // The template carries the marker only while it is cloned, so every clone gets one with the
    // references pointed at its own parts.
    UIUtilsItem& marker = original.AddComponent<UIUtilsItem>();
    // The order must be kept, as the typed RefreshList reads entry 0 as its first object and entry
    // 1 as its second.
    for (engine::Object* o : templateReferences) marker.Objects.emplace_back(o);
    std::vector<UIUtilsItem*> clones;
    clones.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        engine::CloneMap map;
        engine::SceneObject& clone = engine::Cloner::Clone(original, parent, false, &map);
        clone.SetName(fmt::format("{0} {1}", original.Name(), i + 1));
        clones.push_back(clone.GetComponent<UIUtilsItem>());
    }
    // Removed at once, because a marker that lingered until the end of the frame would be cloned
    // along with the new one by a second call in that frame.
    engine::Object::DestroyImmediate(marker);
    return clones;
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIUtils::UIUtilsItem);
