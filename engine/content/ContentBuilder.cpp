/*
 * Turns the JSON of a scene or template into live objects in two passes. The first makes objects,
 * components and template instances, registers their ids and sets aside each "fields" object;
 * Finish then reads those fields, when every id is known and references can point forwards. While
 * fields are read, the builder itself is the context's resolver for references and asset paths.
 * Rollback destroys the recorded roots after a failure. The JSON document has to outlive Finish,
 * since the waiting fields are kept as pointers into it.
 */
#include "engine/content/ContentBuilder.h"

#include <exception>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

#include "engine/content/AssetDirectory.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/Cloner.h"
#include "engine/content/ResourceCache.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

using json::Fail;
using json::Json;
using json::PathScope;

namespace {

// Marked as not returning, so a function may end with this call in place of a return, as Resolve
// does.
[[noreturn]] void Expected(const json::ReadContext& ctx, const std::string& what, const Json& found) {
    Fail(ctx, "expected " + what + ", found " + json::Describe(found));
}

bool ReadFlag(const Json& value, json::ReadContext& ctx) {
    if (!value.is_boolean()) Expected(ctx, "true or false", value);
    return value.get<bool>();
}

// Objects may nest this deep, counting through the templates they place: building, cloning and
// destroying walk the hierarchy recursively, and no level needs more than a few dozen.
constexpr int MaxObjectDepth = 100;
// Template instances are built by builders of their own, so the depth is counted per thread
// rather than per builder.
thread_local int objectDepth = 0;

// With the error_code overload, a path that cannot be examined counts as missing instead of
// throwing a filesystem error past the caller's own message.
bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

// The context keeps a pointer back to this builder, so the builder must stay at its address while
// the context is in use. Objects made directly under rootParent are the ones Rollback destroys.
ContentBuilder::ContentBuilder(World& world, ResourceCache& cache, std::string source, Transform* rootParent)
    : _world(world), _cache(cache), _rootParent(rootParent) {
    _ctx.source = std::move(source);
    _ctx.references = this;
}

// Makes a misspelt member an error instead of a silently ignored one: "postion" in a transform
// fails with the list of accepted names. It stops at the first unknown member. The entry must
// already be known to be an object, as the keys of other JSON values cannot be read.
void ContentBuilder::CheckMembers(const Json& entry, std::initializer_list<const char*> allowed, const char* what,
                                  json::ReadContext& ctx) {
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known |= it.key() == a;
        if (known) continue;
        std::string names;
        for (const char* a : allowed) names += (names.empty() ? "" : ", ") + std::string(a);
        PathScope at(ctx, it.key());
        Fail(ctx, "unknown member '" + it.key() + "' of " + what + "; expected " + names);
    }
}

// ---------------------------------------------------------------- first pass

void ContentBuilder::BuildList(const Json& list, Transform* parent) {
    if (!list.is_array()) Expected(_ctx, "a list of objects", list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        PathScope at(_ctx, i);
        Build(list[i], parent);
    }
}

SceneObject& ContentBuilder::Build(const Json& entry, Transform* parent) {
    if (!entry.is_object()) Expected(_ctx, "an object entry", entry);
    // Tested before counting this object, so 100 nested levels pass and the 101st fails.
    if (objectDepth >= MaxObjectDepth)
        Fail(_ctx, "objects nest deeper than " + std::to_string(MaxObjectDepth) +
                       " levels (children and placed templates together)");
    // The count goes down in a destructor so that it is also restored when a build throws;
    // otherwise the thread's later builds would start too deep. Copying is ruled out because a
    // copy would count down a second time.
    struct Deeper {
        Deeper() { ++objectDepth; }
        ~Deeper() { --objectDepth; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;
    } deeper;
    return entry.contains("template") ? BuildInstance(entry, parent) : BuildPlain(entry, parent);
}

// Makes an object written out in the file. Its transform class has to be known before the object
// is made, so "type" is looked up here, ahead of the rest of the transform. A "transform" that is
// not an object is passed over at this point and refused in ApplyTransform.
SceneObject& ContentBuilder::BuildPlain(const Json& entry, Transform* parent) {
    CheckMembers(entry, {"id", "name", "active", "layer", "static", "transform", "components", "children"}, "an object",
                 _ctx);
    std::string name = "Object";
    if (auto it = entry.find("name"); it != entry.end()) {
        PathScope at(_ctx, "name");
        if (!it->is_string()) Expected(_ctx, "a name", *it);
        name = it->get<std::string>();
    }
    const ComponentClass* transformClass = nullptr;
    if (auto t = entry.find("transform"); t != entry.end() && t->is_object()) {
        if (auto type = t->find("type"); type != t->end()) {
            PathScope at(_ctx, "transform");
            PathScope typeAt(_ctx, "type");
            if (!type->is_string()) Expected(_ctx, "a transform class name", *type);
            std::string problem;
            transformClass = ComponentRegistry::Find(type->get_ref<const std::string&>(), &problem);
            if (transformClass == nullptr) Fail(_ctx, problem);
            // Naming the base class is the same as naming none: the object is then made by the
            // world.
            if (transformClass->typeInfo == &TypeInfoOf<Transform>()) {
                transformClass = nullptr;
            } else if (transformClass->createObject == nullptr) {
                Fail(_ctx, transformClass->name +
                               " is not a transform class that files can make (it needs a static "
                               "CreateObject(name, parent))");
            }
        }
    }
    SceneObject& o = transformClass != nullptr ? transformClass->createObject(std::move(name), parent)
                                               : _world.CreateObject(std::move(name), parent);
    // Recorded at once: if anything below fails, rollback finds it.
    if (parent == _rootParent) _roots.push_back(&o);
    // Has to run before the children are built, because a child without a "static" of its own
    // reads this object's flag.
    ApplyProperties(o, entry, true);
    if (auto it = entry.find("id"); it != entry.end()) {
        PathScope at(_ctx, "id");
        Register(ReadId(*it), o);
    }
    AddComponentsAndChildren(o, entry);
    return o;
}

// Clones the template's hierarchy and then applies what the entry changes, in a fixed order: its
// own properties, ids, overrides, and last the added components and children. Deferred fields are
// read in the order they were set aside, so where "fields" and "overrides" write the same field,
// the override comes later.
SceneObject& ContentBuilder::BuildInstance(const Json& entry, Transform* parent) {
    CheckMembers(entry,
                 {"template", "id", "name", "active", "layer", "static", "transform", "fields", "overrides",
                  "components", "children"},
                 "a template instance", _ctx);
    Template* source = nullptr;
    {
        PathScope at(_ctx, "template");
        // Build has already found "template" in the entry, which matters because operator[] on a
        // const Json needs the key to exist.
        source = &TemplateAt(entry["template"]);
    }
    auto instance = std::make_unique<Instance>();
    instance->source = source;
    // The clone starts with the local placement of the template's root and keeps whatever parts of
    // it the entry's "transform" does not set.
    SceneObject& o = Cloner::Clone(source->Root(), parent, false, &instance->map);
    if (parent == _rootParent) _roots.push_back(&o);
    // Refers to the heap object, not to the pointer, so it stays good after the move and when
    // _instances grows.
    Instance& inst = *instance;
    _instances.push_back(std::move(instance));

    ApplyProperties(o, entry, false);
    // Without an id, the parts of the instance cannot be referred to from this file, though
    // "overrides" still reaches them through the template's own ids. With the id "gate", the
    // template's "lever" becomes "gate/lever".
    if (auto it = entry.find("id"); it != entry.end()) {
        PathScope at(_ctx, "id");
        const std::string id = ReadId(*it);
        Register(id, o);
        // The template's own ids, reached from this file through the instance's id.
        for (const auto& [local, prototype] : source->Ids())
            if (Object* clone = inst.map.Find(prototype)) Register(id + "/" + local, *clone);
    }
    if (auto it = entry.find("overrides"); it != entry.end()) {
        PathScope at(_ctx, "overrides");
        if (!it->is_array()) Expected(_ctx, "a list of overrides [{\"target\": id, ...}]", *it);
        for (std::size_t i = 0; i < it->size(); ++i) {
            PathScope item(_ctx, i);
            ApplyOverride(inst, (*it)[i]);
        }
    }
    AddComponentsAndChildren(o, entry);
    return o;
}

// Plain objects and template instances both take added components and children last.
void ContentBuilder::AddComponentsAndChildren(SceneObject& o, const Json& entry) {
    if (auto it = entry.find("components"); it != entry.end()) {
        PathScope at(_ctx, "components");
        AddComponents(o, *it);
    }
    if (auto it = entry.find("children"); it != entry.end()) {
        PathScope at(_ctx, "children");
        BuildList(*it, &o.GetTransform());
    }
}

// Serves plain objects, instance roots and object overrides; a member that is absent leaves the
// object as it is. The plain flag turns on the inherited static flag and lets the transform name
// its class. "fields" only gets here from instances and overrides, since the member check in
// BuildPlain refuses it.
void ContentBuilder::ApplyProperties(SceneObject& o, const Json& entry, bool plain) {
    if (auto it = entry.find("name"); it != entry.end()) {
        PathScope at(_ctx, "name");
        if (!it->is_string()) Expected(_ctx, "a name", *it);
        o.SetName(it->get<std::string>());
    }
    if (auto it = entry.find("active"); it != entry.end()) {
        PathScope at(_ctx, "active");
        o.SetActive(ReadFlag(*it, _ctx));
    }
    // A written flag wins over the parent's, so "static": false under a static parent stays false.
    // Instances without the member keep what their template says.
    if (auto it = entry.find("static"); it != entry.end()) {
        PathScope at(_ctx, "static");
        o.SetStatic(ReadFlag(*it, _ctx));
    } else if (plain && o.GetTransform().Parent() != nullptr && o.GetTransform().Parent()->Owner().IsStatic()) {
        // Scenery is marked once at its root: the pieces written inside it stand still too.
        o.SetStatic(true);
    }
    if (auto it = entry.find("layer"); it != entry.end()) {
        PathScope at(_ctx, "layer");
        int32_t layer = -1;
        if (it->is_number_integer()) {
            // Checked as a 64-bit number before narrowing, because 4294967297 would otherwise pass
            // as layer 1.
            const int64_t n = it->get<int64_t>();
            if (n < 0 || n > 31) Fail(_ctx, "a layer is 0 to 31, found " + it->dump());
            layer = static_cast<int32_t>(n);
        } else if (it->is_string()) {
            // Names go through the layer table of the current build settings, so a file that uses
            // numbers does not need one here.
            const BuildSettings& settings = BuildSettings::Current();
            layer = settings.LayerIndex(it->get_ref<const std::string&>());
            if (layer < 0)
                Fail(_ctx, "'" + it->get<std::string>() + "' is not a layer of the build settings; they name " +
                               settings.LayerNames());
        } else {
            Expected(_ctx, "a layer number (0 to 31) or layer name", *it);
        }
        o.SetLayer(layer);
    }
    if (auto it = entry.find("transform"); it != entry.end()) {
        PathScope at(_ctx, "transform");
        ApplyTransform(o.GetTransform(), *it, plain);
    }
    if (auto it = entry.find("fields"); it != entry.end()) {
        PathScope at(_ctx, "fields");
        OverrideByType(o, *it);
    }
}

// Position, rotation and scale are set at once, in local space; only the class's declared "fields"
// wait for Finish, since they may hold references.
void ContentBuilder::ApplyTransform(Transform& t, const Json& value, bool plain) {
    if (!value.is_object()) Expected(_ctx, "a transform {\"position\", \"rotation\", \"scale\"}", value);
    if (plain) {
        CheckMembers(value, {"type", "position", "rotation", "scale", "fields"}, "a transform", _ctx);
    } else {
        // Tested ahead of the member check so that the error gives the reason instead of calling
        // "type" unknown.
        if (value.contains("type")) {
            PathScope at(_ctx, "type");
            Fail(_ctx, "an instance keeps its template's transform class");
        }
        CheckMembers(value, {"position", "rotation", "scale", "fields"}, "a transform", _ctx);
    }
    const ValueType& vector = ValueTypeOf<Vector3>();
    if (auto it = value.find("position"); it != value.end()) {
        PathScope at(_ctx, "position");
        Vector3 p = t.LocalPosition();
        json::Read(vector, &p, *it, _ctx);
        t.SetLocalPosition(p);
    }
    if (auto it = value.find("rotation"); it != value.end()) {
        PathScope at(_ctx, "rotation");
        // The length decides the form: [0, 90, 0] is a quarter turn about y in degrees, and [0,
        // 0.7071, 0, 0.7071] is the same turn as a quaternion.
        if (it->is_array() && it->size() == 3) {
            Vector3 e;
            json::Read(vector, &e, *it, _ctx);
            t.SetLocalEulerAngles(e);
        } else if (it->is_array() && it->size() == 4) {
            Quaternion q;
            json::Read(ValueTypeOf<Quaternion>(), &q, *it, _ctx);
            t.SetLocalRotation(q);
        } else {
            Expected(_ctx, "Euler angles in degrees [x, y, z] or a quaternion [x, y, z, w]", *it);
        }
    }
    if (auto it = value.find("scale"); it != value.end()) {
        PathScope at(_ctx, "scale");
        Vector3 s = t.LocalScale();
        json::Read(vector, &s, *it, _ctx);
        t.SetLocalScale(s);
    }
    if (auto it = value.find("fields"); it != value.end()) {
        PathScope at(_ctx, "fields");
        const ComponentClass* cls = ComponentRegistry::Of(t);
        if (cls == nullptr) Fail(_ctx, "the transform class " + std::string(t.TypeInfo().name) + " declares no fields");
        Defer(t, cls->Description(), *it);
    }
}

// Makes the components in list order with their default field values. Their fields are only set
// aside, so they may refer to components further down the list or to objects not yet built.
void ContentBuilder::AddComponents(SceneObject& o, const Json& list) {
    if (!list.is_array()) Expected(_ctx, "a list of components [{\"type\": name, ...}]", list);
    for (std::size_t i = 0; i < list.size(); ++i) {
        PathScope at(_ctx, i);
        const Json& entry = list[i];
        if (!entry.is_object()) Expected(_ctx, "a component {\"type\": name, ...}", entry);
        CheckMembers(entry, {"type", "id", "enabled", "fields"}, "a component", _ctx);
        auto type = entry.find("type");
        if (type == entry.end()) Fail(_ctx, "the component has no \"type\"");
        const ComponentClass* cls = nullptr;
        {
            PathScope t(_ctx, "type");
            if (!type->is_string()) Expected(_ctx, "a component class name", *type);
            std::string problem;
            cls = ComponentRegistry::Find(type->get_ref<const std::string&>(), &problem);
            if (cls == nullptr) Fail(_ctx, problem);
            // Comes before the test for create, so the message can point to the member that does
            // set the transform.
            if (cls->typeInfo == &TypeInfoOf<Transform>())
                Fail(_ctx, "every object has its transform already; set it with the object's \"transform\"");
            if (cls->create == nullptr)
                Fail(_ctx,
                     cls->name + " cannot be added from a file: it is abstract or has no public default constructor");
        }
        Component& c = cls->create(o);
        if (auto it = entry.find("enabled"); it != entry.end()) {
            PathScope e(_ctx, "enabled");
            c.SetEnabled(ReadFlag(*it, _ctx));
        }
        if (auto it = entry.find("id"); it != entry.end()) {
            PathScope idScope(_ctx, "id");
            Register(ReadId(*it), c);
        }
        if (auto it = entry.find("fields"); it != entry.end()) {
            PathScope f(_ctx, "fields");
            Defer(c, cls->Description(), *it);
        }
    }
}

// Sets fields by class name, without needing an id in the template. The fields are read with the
// description of the class named in the key, even where the component found is of a derived class.
void ContentBuilder::OverrideByType(SceneObject& o, const Json& map) {
    if (!map.is_object()) Expected(_ctx, "an object of component class names to fields", map);
    for (auto it = map.begin(); it != map.end(); ++it) {
        PathScope at(_ctx, it.key());
        std::string problem;
        const ComponentClass* cls = ComponentRegistry::Find(it.key(), &problem);
        if (cls == nullptr) Fail(_ctx, problem);
        const TypeDescription& d = cls->Description();
        Component* target = nullptr;
        // Takes the first live component that the named class accepts, the transform included.
        // With two of the same class, the second is reached only through "overrides" and its id.
        for (std::size_t i = 0; i < o.ComponentCount() && target == nullptr; ++i) {
            Component& c = o.ComponentAt(i);
            if (c.IsAlive() && d.fromObject(&c) != nullptr) target = &c;
        }
        if (target == nullptr) Fail(_ctx, "'" + std::string(o.Name()) + "' has no " + cls->shortName + " to override");
        Defer(*target, d, it.value());
    }
}

// Finds the target by the id it has inside the template, then goes through the instance's clone
// map from the template's object to this instance's copy. The template itself is not changed, so
// other instances do not see the override.
void ContentBuilder::ApplyOverride(const Instance& instance, const Json& entry) {
    if (!entry.is_object()) Expected(_ctx, "an override {\"target\": id, ...}", entry);
    auto target = entry.find("target");
    if (target == entry.end()) Fail(_ctx, "the override has no \"target\"");
    Object* clone = nullptr;
    {
        PathScope at(_ctx, "target");
        if (!target->is_string()) Expected(_ctx, "an id of the template", *target);
        const std::string& id = target->get_ref<const std::string&>();
        Object* prototype = instance.source->FindById(id);
        if (prototype == nullptr)
            Fail(_ctx, "template '" + instance.source->Path() + "' has no id '" + id + "'; its ids are " +
                           instance.source->IdList());
        clone = instance.map.Find(prototype);
    }
    // An id may belong to an object or to a component, and each kind accepts different members, so
    // the member check waits until the kind is known.
    if (auto* o = dynamic_cast<SceneObject*>(clone)) {
        CheckMembers(entry, {"target", "name", "active", "layer", "static", "transform", "fields"},
                     "an override of an object", _ctx);
        ApplyProperties(*o, entry, false);
        return;
    }
    auto* c = dynamic_cast<Component*>(clone);
    CheckMembers(entry, {"target", "enabled", "fields"}, "an override of a component", _ctx);
    if (auto it = entry.find("enabled"); it != entry.end()) {
        PathScope at(_ctx, "enabled");
        c->SetEnabled(ReadFlag(*it, _ctx));
    }
    if (auto it = entry.find("fields"); it != entry.end()) {
        PathScope at(_ctx, "fields");
        const ComponentClass* cls = ComponentRegistry::Of(*c);
        Defer(*c, cls->Description(), *it);
    }
}

// Remembers a component's fields for Finish. The path is copied because the scopes that built it
// close before the fields are read; the component, description and JSON are only pointed to and
// must last until then. A value that is not an object fails here, in the first pass.
void ContentBuilder::Defer(Component& component, const TypeDescription& description, const Json& fields) {
    if (!fields.is_object()) Expected(_ctx, "an object of fields of " + description.name, fields);
    _pending.push_back(Pending{&component, &description, &fields, _ctx.path});
}

std::string ContentBuilder::ReadId(const Json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        Expected(_ctx, "an id (a non-empty string)", value);
    const std::string& id = value.get_ref<const std::string&>();
    // If "gate/lever" could be written as an id, it would clash with the "lever" inside an
    // instance called "gate".
    if (id.find('/') != std::string::npos)
        Fail(_ctx, "an id may not contain '/': it separates a template instance's id from the ids inside it");
    return id;
}

// An id is given once per file, shared by objects and components. For the inner ids of an
// instance, the recorded place is that of the instance's own id.
void ContentBuilder::Register(const std::string& id, Object& object) {
    const std::string place = _ctx.path.Pointer();
    // emplace leaves an existing entry alone, so on a duplicate _idPlaces still holds the first
    // place for the message.
    auto [it, added] = _ids.emplace(id, &object);
    if (!added) Fail(_ctx, "the id '" + id + "' is used twice; it was first given at " + _idPlaces[id]);
    _idPlaces.emplace(id, place);
    // Keeps the ids in the order they were registered, beside the lookup map.
    _idOrder.emplace_back(id, &object);
}

Template& ContentBuilder::TemplateAt(const Json& path) {
    if (!path.is_string() || path.get_ref<const std::string&>().empty())
        Expected(_ctx, "a template's resource path (\"Templates/Pickup\")", path);
    const std::string& p = path.get_ref<const std::string&>();
    // Must come before the load. If A places B and B places A, the second request for A arrives
    // while A is still loading, and it ends here with the chain of templates instead of recursing.
    if (_cache.IsLoading(p)) Fail(_ctx, "template '" + p + "' places itself: " + _cache.LoadingChain(p));
    const ResourceCache::Placement placedAt{_ctx.source, _ctx.path.Pointer()};
    Template* t = _cache.LoadTemplate(p, &placedAt);
    if (t == nullptr)
        Fail(_ctx, "there is no template at resource path '" + p + "' (" + AssetDirectory::ResourceFile(p).string() +
                       " does not exist)");
    return *t;
}

// ---------------------------------------------------------------- second pass

void ContentBuilder::Finish() {
    // Nothing may call Defer on this builder during the loop, because growing _pending would
    // invalidate the iteration. Templates loaded by a reference use builders of their own.
    for (const Pending& p : _pending) {
        // Puts back the path where the fields were written, so an error names that place and not
        // the end of the first pass.
        _ctx.path = p.path;
        json::ReadFields(*p.description, p.description->fromObject(p.component), *p.fields, _ctx);
    }
    _pending.clear();
}

// Drops the waiting fields first, as they point at components about to be destroyed. Roots go in
// reverse order of making and take their children with them; one that is already destroyed is
// skipped.
void ContentBuilder::Rollback() {
    _pending.clear();
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it)
        if ((*it)->IsAlive()) Object::DestroyImmediate(*it);
    _roots.clear();
}

// Turns a reference in a field into an object: a string is an id of this file, and {"template":
// path} is the root of the template.
Object* ContentBuilder::Resolve(const Json& value, json::ReadContext& ctx) {
    if (value.is_string()) {
        const std::string& id = value.get_ref<const std::string&>();
        if (auto it = _ids.find(id); it != _ids.end()) return it->second;
        std::string hint;
        if (id.find('/') != std::string::npos)
            hint =
                " (an id inside a placed template is reached as <instance id>/<id in the template>, and the "
                "instance needs an id)";
        Fail(ctx, "no object or component in this file has the id '" + id + "'" + hint);
    }
    if (value.is_object()) {
        CheckMembers(value, {"template"}, "a reference", ctx);
        auto it = value.find("template");
        if (it == value.end())
            Fail(ctx, "expected an id or {\"template\": path} for a reference, found an empty object");
        PathScope at(ctx, "template");
        // The template's own root, shared by everything that refers to it, not a new instance.
        return &TemplateAt(*it).Root();
    }
    Expected(ctx, "an id or {\"template\": path} for a reference", value);
}

// Checks an asset path while the file that holds it is being read. A type with neither a loader
// nor a template's handling passes unchecked.
void ContentBuilder::CheckAsset(const std::string& path, const std::type_info& type, json::ReadContext& ctx) {
    if (type == typeid(Template) || Resources::HasLoader(type)) {
        const auto file = Resources::FileOf(type, path);
        if (!Exists(file))
            Fail(ctx, "there is no " + detail::ShortTypeName(type) + " at resource path '" + path + "' (" +
                          file.string() + " does not exist)");
        // A template only has to exist. It is not loaded here, so a file may hold the path of a
        // template that is still being loaded, itself included.
        if (type == typeid(Template)) return;
        // Loaded now, into the cache the first use reads: a damaged file (a WAV, a controller) is
        // this file's error at this place, not an exception logged at every use.
        try {
            _cache.LoadAsset(type, path);
        } catch (const std::bad_alloc&) {
            // Running out of memory does not mean the asset is damaged, so it passes through
            // unchanged. This handler has to stand before the one for std::exception, which would
            // catch bad_alloc too.
            throw;
        } catch (const std::exception& e) {
            Fail(ctx,
                 "the " + detail::ShortTypeName(type) + " at resource path '" + path + "' cannot be read: " + e.what());
        }
    }
}

}  // namespace engine
