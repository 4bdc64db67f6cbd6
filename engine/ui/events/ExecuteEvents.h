#pragma once

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/events/EventHandlers.h"
#include "engine/ui/events/PointerEventData.h"

namespace engine {

// Sends events to the handlers of an object, or of the nearest object up the hierarchy that has
// one. Only running (enabled and active) components take events; a handler that throws is
// logged and the others still run.
class ExecuteEvents {
public:
    template <class H>
    static bool HasHandler(const SceneObject& object) {
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            Component& c = object.ComponentAt(i);
            if (c.IsAlive() && c.IsActiveAndEnabled() && dynamic_cast<H*>(&c) != nullptr) return true;
        }
        return false;
    }

    // The object at or above `object` that takes this event, or nullptr.
    template <class H>
    static SceneObject* GetEventHandler(SceneObject* object) {
        for (const Transform* t = object != nullptr ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent())
            if (HasHandler<H>(t->Owner())) return &t->Owner();
        return nullptr;
    }

    // Calls every running handler on the object. True when there was one.
    template <class H, class F>
    static bool Execute(SceneObject* object, PointerEventData& data, F call) {
        if (object == nullptr || !object->IsAlive()) return false;
        bool any = false;
        // Handlers may add or destroy components: walk by index and re-check each.
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component& c = object->ComponentAt(i);
            if (!c.IsAlive() || !c.IsActiveAndEnabled()) continue;
            H* h = dynamic_cast<H*>(&c);
            if (h == nullptr) continue;
            any = true;
            try {
                call(*h, data);
            } catch (const std::exception& e) {
                Log::Exception(e, &c);
            } catch (...) {
                Log::Exception("unknown exception in a UI event handler", &c);
            }
            if (!object->IsAlive()) break;
        }
        return any;
    }

    // Sends to the nearest object at or above `object` that takes the event; returns it.
    template <class H, class F>
    static SceneObject* ExecuteHierarchy(SceneObject* object, PointerEventData& data, F call) {
        SceneObject* target = GetEventHandler<H>(object);
        if (target != nullptr) Execute<H>(target, data, call);
        return target;
    }
};

}  // namespace engine
