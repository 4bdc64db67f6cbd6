/*
 * Turns a scene object or a component into indented JSON text. Both public overloads build a JSON
 * tree with the helpers here and then print it; the object helper uses the component helper for
 * live components and calls itself for child objects.
 */
#include "engine/serialization/ObjectDump.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/JsonValues.h"

namespace engine {

namespace {

// Works for an unregistered class too: the type name then comes from the component's type info,
// and a text stands in place of the fields. A registered class without declared fields gets no
// "fields" entry at all.
json::Json ComponentJson(const Component& c) {
    json::Json out = json::Json::object();
    const ComponentClass* cls = ComponentRegistry::Of(c);
    out["type"] = cls != nullptr ? cls->shortName : std::string(c.TypeInfo().name);
    out["enabled"] = c.Enabled();
    if (cls != nullptr) {
        const TypeDescription& d = cls->Description();
        if (!d.fields.empty()) {
            // Field offsets count from the described class, so the component's address is first
            // converted to that class's. fromObject takes a non-const pointer, hence the cast.
            const void* self = d.fromObject(const_cast<Component*>(&c));
            out["fields"] = json::WriteFields(d, self, json::ReferenceForm::Readable);
        }
    } else {
        out["fields"] = "(not registered: fields unknown)";
    }
    return out;
}

json::Json ObjectJson(const SceneObject& o, bool withChildren) {
    json::Json out = json::Json::object();
    out["name"] = std::string(o.Name());
    out["instanceId"] = o.InstanceId();
    out["active"] = o.ActiveSelf();
    out["layer"] = o.Layer();
    out["static"] = o.IsStatic();
    const Transform& t = o.GetTransform();
    const Vector3 position = t.LocalPosition(), rotation = t.LocalEulerAngles(), scale = t.LocalScale();
    const ValueType& vector = ValueTypeOf<Vector3>();
    json::Json transform = json::Json::object();
    transform["position"] = json::Write(vector, &position, json::ReferenceForm::Readable);
    transform["rotation"] = json::Write(vector, &rotation, json::ReferenceForm::Readable);
    transform["scale"] = json::Write(vector, &scale, json::ReferenceForm::Readable);
    out["transform"] = std::move(transform);
    json::Json components = json::Json::array();
    // Starts at 1: component 0 is left out of the list, and the transform has its own entry above.
    for (std::size_t i = 1; i < o.ComponentCount(); ++i) {
        const Component& c = o.ComponentAt(i);
        if (c.IsAlive()) components.push_back(ComponentJson(c));
    }
    out["components"] = std::move(components);
    if (withChildren && t.ChildCount() > 0) {
        json::Json children = json::Json::array();
        // Goes depth first through the whole subtree; an object without children gets no
        // "children" entry.
        for (std::size_t i = 0; i < t.ChildCount(); ++i) children.push_back(ObjectJson(t.GetChild(i).Owner(), true));
        out["children"] = std::move(children);
    }
    return out;
}

}  // namespace

std::string ObjectDump::Describe(const SceneObject& object, bool withChildren) {
    return ObjectJson(object, withChildren).dump(2);
}

std::string ObjectDump::Describe(const Component& component) { return ComponentJson(component).dump(2); }

}  // namespace engine
