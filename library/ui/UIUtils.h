#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Builds a list of UI elements from a template element and a list of data items: one clone per
// item, named after the template with a running count, beside the template under its parent.
class UIUtils {
public:
    // Marks a clone the list builder made, and carries the template's references over to the
    // clone's own counterparts (its button, its text).
    class UIUtilsItem : public engine::Component {
    public:
        std::vector<engine::Ref<engine::Object>> Objects;

        static void DeclareFields(engine::Declaration<UIUtilsItem>& d);
    };

    using References = std::vector<engine::Ref<engine::Object>>;
    template <class TData>
    using Refresher = std::function<void(const References& objects, const TData& item, int index)>;

    // Destroys the earlier clones (at the end of the frame; with destroyInstancesOnly false every
    // other child of the parent too), leaves the template inactive, makes one clone per item in
    // order and hands each to the refresher with its references before activating it.
    template <class TData>
    static void RefreshList(engine::Transform& templ, const std::vector<TData>& dataList,
                            const Refresher<TData>& refresher, bool destroyInstancesOnly,
                            const std::vector<engine::Object*>& templateReferences) {
        const std::vector<UIUtilsItem*> clones =
            MakeClones(templ, dataList.size(), destroyInstancesOnly, templateReferences);
        for (std::size_t i = 0; i < clones.size(); ++i) {
            if (refresher) refresher(clones[i]->Objects, dataList[i], static_cast<int>(i));
            clones[i]->Owner().SetActive(true);
        }
    }

    // The typed form: the clone's first and second references as T1 and T2 (null when a reference
    // is not of that type).
    template <class T1, class T2, class TData>
    static void RefreshList(engine::Transform& templ, const std::vector<TData>& dataList, T1* templateObject1,
                            T2* templateObject2, const std::function<void(T1*, T2*, const TData&, int)>& refresher,
                            bool destroyInstancesOnly) {
        const Refresher<TData> typed = [&refresher](const References& objects, const TData& item, int index) {
            if (!refresher) return;
            T1* first = objects.size() > 0 ? dynamic_cast<T1*>(objects[0].Get()) : nullptr;
            T2* second = objects.size() > 1 ? dynamic_cast<T2*>(objects[1].Get()) : nullptr;
            refresher(first, second, item, index);
        };
        RefreshList<TData>(templ, dataList, typed, destroyInstancesOnly, {templateObject1, templateObject2});
    }

private:
    static std::vector<UIUtilsItem*> MakeClones(engine::Transform& templ, std::size_t count, bool destroyInstancesOnly,
                                                const std::vector<engine::Object*>& templateReferences);
};

}  // namespace library
