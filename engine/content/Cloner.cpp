/*
 * Copies an object hierarchy within its world in separate passes. The source objects are listed
 * and their classes checked first, then the objects and components are made while a map records
 * each original with its clone, and the declared fields are copied last through that map. All
 * making and copying happens inside one activation batch, and a failure destroys the partial clone
 * before the batch ends. The public overloads differ only in how the root is placed.
 */
#include "engine/content/Cloner.h"

#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/ValueCopier.h"

namespace engine {

namespace {

// Governs the root only: Local keeps its local values under the parent, World takes the original's
// world placement, At takes the caller's position and rotation. Descendants keep their local
// values.
enum class Placement { Local, World, At };

struct Source {
    const SceneObject* object;
    std::size_t parent;  // index of the parent in the list; the root has none
};

// Lists parents before their children, so a clone's parent exists by the time the clone is made. A
// with children B and D, where B holds C, gives A, B, C, D with parent indices 0, 0, 1, 0; the
// root's 0 is not used.
void Collect(const SceneObject& o, std::size_t parent, std::vector<Source>& out) {
    const std::size_t self = out.size();
    out.push_back({&o, parent});
    const Transform& t = o.GetTransform();
    for (std::size_t i = 0; i < t.ChildCount(); ++i) Collect(t.GetChild(i).Owner(), self, out);
}

struct Pair {
    const Component* original;
    Component* clone;
    const ComponentClass* cls;
};

// A hierarchy holds few classes: remember the ones seen rather than asking the registry for
// every component.
class ClassCache {
public:
    // A null result for an unregistered class is remembered as well. The search is linear, which
    // suits a short list.
    const ComponentClass* Of(const Component& c) {
        const ComponentTypeInfo* type = &c.TypeInfo();
        for (const auto& [t, cls] : _seen)
            if (t == type) return cls;
        const ComponentClass* cls = ComponentRegistry::Find(*type);
        _seen.emplace_back(type, cls);
        return cls;
    }

private:
    std::vector<std::pair<const ComponentTypeInfo*, const ComponentClass*>> _seen;
};

SceneObject& CloneHierarchy(const SceneObject& original, Transform* parent, Placement placement,
                            const Vector3& position, const Quaternion& rotation, CloneMap* mapOut) {
    if (!original.IsAlive()) throw ArgumentError("A destroyed object cannot be cloned.");
    World& world = original.GetWorld();

    std::vector<Source> sources;
    // The list is complete before anything is made, so a clone placed under a parent inside the
    // original hierarchy does not get copied into itself.
    Collect(original, 0, sources);
    // Every class is checked before anything is made, so a clone is made whole or not at all.
    ClassCache classes;
    std::vector<const ComponentClass*> classOf;                                    // per live component, in order
    std::vector<const ComponentClass*> transformClassOf(sources.size(), nullptr);  // for transform subclasses
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& s = sources[i];
        const Transform& t = s.object->GetTransform();
        // A plain transform comes with World::CreateObject; a subclass has to be made together
        // with its object by the class's own createObject.
        if (&t.TypeInfo() != &TypeInfoOf<Transform>()) {
            const ComponentClass* cls = classes.Of(t);
            if (cls == nullptr || cls->createObject == nullptr)
                throw InvalidOperationError("'" + std::string(s.object->Name()) +
                                            "' cannot be cloned: its transform class " +
                                            std::string(t.TypeInfo().name) +
                                            " is not registered with GR_REGISTER_COMPONENT "
                                            "or has no static CreateObject(name, parent).");
            transformClassOf[i] = cls;
        }
        // Starts at 1 because the transform, at 0, was dealt with above.
        for (std::size_t k = 1; k < s.object->ComponentCount(); ++k) {
            const Component& c = s.object->ComponentAt(k);
            if (!c.IsAlive()) continue;
            const ComponentClass* cls = classes.Of(c);
            if (cls == nullptr || cls->create == nullptr)
                throw InvalidOperationError(
                    std::string(c.TypeInfo().name) + " on '" + std::string(s.object->Name()) +
                    "' cannot be cloned: its class is not registered with GR_REGISTER_COMPONENT.");
            classOf.push_back(cls);
        }
    }
    const std::size_t componentCount = classOf.size();

    CloneMap local;
    CloneMap& map = mapOut != nullptr ? *mapOut : local;
    // Each object adds two entries, itself and its transform: 3 objects with 4 further components
    // need room for 10 more.
    map.Reserve(map.Size() + sources.size() * 2 + componentCount);
    std::vector<SceneObject*> clones(sources.size(), nullptr);
    std::vector<Pair> pairs;
    pairs.reserve(componentCount);
    // Walks classOf in step with the components. The loop below must visit and skip exactly the
    // components the check above did, or the later ones would be made with the wrong class.
    std::size_t nextClass = 0;

    world.BeginActivationBatch();
    try {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const SceneObject& o = *sources[i].object;
            // For World and At the root starts without a parent, so the local values written below
            // are world values until SetParent moves it.
            Transform* under = i == 0 ? (placement == Placement::Local ? parent : nullptr)
                                      : &clones[sources[i].parent]->GetTransform();
            const ComponentClass* transformClass = transformClassOf[i];
            SceneObject& c = transformClass != nullptr ? transformClass->createObject(std::string(o.Name()), under)
                                                       : world.CreateObject(std::string(o.Name()), under);
            clones[i] = &c;
            // Inactive before its children exist, so they are never active for a moment.
            if (!o.ActiveSelf()) c.SetActive(false);
            c.SetLayer(o.Layer());
            c.SetStatic(o.IsStatic());
            const Transform& ot = o.GetTransform();
            Transform& ct = c.GetTransform();
            if (i == 0 && placement == Placement::World) {
                ct.SetLocalPositionAndRotation(ot.Position(), ot.Rotation());
                ct.SetLocalScale(ot.LossyScale());
            } else if (i == 0 && placement == Placement::At) {
                ct.SetLocalPositionAndRotation(position, rotation);
                ct.SetLocalScale(ot.LocalScale());
            } else {
                ct.SetLocalPositionAndRotation(ot.LocalPosition(), ot.LocalRotation());
                ct.SetLocalScale(ot.LocalScale());
            }
            map.Add(&o, &c);
            map.Add(&ot, &ct);
            // A plain transform is fully copied by the placement above; only a subclass can have
            // further declared fields.
            if (transformClass != nullptr) pairs.push_back({&ot, &ct, transformClass});
            for (std::size_t k = 1; k < o.ComponentCount(); ++k) {
                const Component& oc = o.ComponentAt(k);
                if (!oc.IsAlive()) continue;
                const ComponentClass* cls = classOf[nextClass++];
                Component& nc = cls->create(c);
                if (!oc.Enabled()) nc.SetEnabled(false);
                map.Add(&oc, &nc);
                pairs.push_back({&oc, &nc, cls});
            }
        }
        // Keeps the world placement: a root at (5, 0, 0) put under an unrotated, unscaled parent
        // at (2, 0, 0) ends with local position (3, 0, 0).
        if (placement != Placement::Local && parent != nullptr) clones[0]->GetTransform().SetParent(parent, true);
        // Fields wait until the map holds every object and component, so a reference to something
        // made later still finds its counterpart.
        for (const Pair& p : pairs) {
            const TypeDescription& d = p.cls->Description();
            if (d.fields.empty()) continue;
            ValueCopier::CopyFields(d, p.cls->fieldsOf(const_cast<Component*>(p.original)), p.cls->fieldsOf(p.clone),
                                    &map);
        }
    } catch (...) {
        // The root is null if making it was what failed. Destroying comes before the batch ends,
        // so no half-made clone is left for it to activate.
        if (clones[0] != nullptr) Object::DestroyImmediate(clones[0]);
        world.EndActivationBatch();
        throw;
    }
    world.EndActivationBatch();
    return *clones[0];
}

}  // namespace

SceneObject& Cloner::Clone(const SceneObject& original, Transform* parent, bool instantiateInWorldSpace,
                           CloneMap* map) {
    return CloneHierarchy(original, parent, instantiateInWorldSpace ? Placement::World : Placement::Local, Vector3(),
                          Quaternion(), map);
}

SceneObject& Cloner::Clone(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                           Transform* parent, CloneMap* map) {
    return CloneHierarchy(original, parent, Placement::At, position, rotation, map);
}

}  // namespace engine
