#pragma once

// Engine-internal: builds scene objects from the JSON of a scene or template file. Includes the
// JSON library through JsonValues.h, so only engine sources include it.

#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/serialization/CloneMap.h"
#include "engine/serialization/JsonValues.h"

namespace engine {

class Component;
class ResourceCache;
class SceneObject;
class Template;
class Transform;
class TypeDescription;
class World;

// Two passes: the first makes every object and component (template instances are cloned) and
// collects ids; the second reads fields and overrides, when every id a reference may name
// exists. Callers hold an activation batch around both, and Rollback on failure.
class ContentBuilder final : public json::ReferenceSource {
public:
    // Objects made directly under rootParent (null: the scene's root) are the builder's roots.
    ContentBuilder(World& world, ResourceCache& cache, std::string source, Transform* rootParent);

    json::ReadContext& Context() { return _ctx; }
    // Objects of a list at the current path, under parent (or at the scene's root).
    void BuildList(const json::Json& list, Transform* parent);
    SceneObject& Build(const json::Json& entry, Transform* parent);
    // The second pass.
    void Finish();
    // Destroys everything made so far (no hook has run for it).
    void Rollback();

    const std::vector<SceneObject*>& Roots() const { return _roots; }
    std::vector<std::pair<std::string, Object*>> TakeIds() { return std::move(_idOrder); }

    Object* Resolve(const json::Json& value, json::ReadContext& ctx) override;
    void CheckAsset(const std::string& path, const std::type_info& type, json::ReadContext& ctx) override;

    // Checks that an object has only the given members.
    static void CheckMembers(const json::Json& entry, std::initializer_list<const char*> allowed, const char* what,
                             json::ReadContext& ctx);

private:
    struct Pending {
        Component* component;
        const TypeDescription* description;
        const json::Json* fields;
        json::Path path;
    };
    struct Instance {
        const Template* source;
        CloneMap map;
    };

    SceneObject& BuildPlain(const json::Json& entry, Transform* parent);
    SceneObject& BuildInstance(const json::Json& entry, Transform* parent);
    // plain: an object of this file (not a template instance), which may choose its transform class.
    void AddComponentsAndChildren(SceneObject& object, const json::Json& entry);
    void ApplyProperties(SceneObject& object, const json::Json& entry, bool plain);
    void ApplyTransform(Transform& transform, const json::Json& value, bool plain);
    void AddComponents(SceneObject& object, const json::Json& list);
    void OverrideByType(SceneObject& object, const json::Json& map);
    void ApplyOverride(const Instance& instance, const json::Json& entry);
    void Defer(Component& component, const TypeDescription& description, const json::Json& fields);
    void Register(const std::string& id, Object& object);
    Template& TemplateAt(const json::Json& path);
    std::string ReadId(const json::Json& value);

    World& _world;
    ResourceCache& _cache;
    json::ReadContext _ctx;
    Transform* _rootParent;
    std::vector<SceneObject*> _roots;
    std::vector<Pending> _pending;
    std::vector<std::unique_ptr<Instance>> _instances;
    std::unordered_map<std::string, Object*> _ids;
    std::unordered_map<std::string, std::string> _idPlaces;
    std::vector<std::pair<std::string, Object*>> _idOrder;
};

}  // namespace engine
