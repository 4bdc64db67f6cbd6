/*
 * Keeps the table of component classes that can be looked up by name or by type record. Each class
 * passes through Insert, which derives its two names from the C++ type, stores one owned record
 * and indexes it in three maps. Everything works on the single Registry from TheRegistry, which is
 * built on first use with Transform already in it. Nothing here takes a lock, so registrations
 * must not run alongside lookups on other threads.
 */
#include "engine/serialization/ComponentRegistry.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include <cxxabi.h>

#include "engine/core/Transform.h"

namespace engine {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Registry {
    // Each record sits in its own allocation, so the raw pointers in the maps and in callers'
    // hands stay valid when this vector grows.
    std::vector<std::unique_ptr<ComponentClass>> classes;
    std::unordered_map<const ComponentTypeInfo*, const ComponentClass*> byType;
    std::unordered_map<std::string, const ComponentClass*, TextHash, std::equal_to<>> byName;
    std::unordered_map<std::string, std::vector<const ComponentClass*>, TextHash, std::equal_to<>> byShortName;
};

std::string QualifiedName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = (status == 0 && raw != nullptr) ? raw : type.name();
    // The demangled text comes from malloc and is ours to free; on failure raw is null, which free
    // ignores.
    std::free(raw);
    return full;
}

// "game::PlayerInfo" is "PlayerInfo"; "library::Item<library::PoolItem>" is "Item<library::PoolItem>":
// only namespaces outside template arguments go.
std::string ShortName(const std::string& qualified) {
    int depth = 0;
    std::size_t start = 0;
    // For "a::Item<b::X>" start moves to 3 at the first "::"; the one inside the brackets is at
    // depth 1 and is passed over, leaving "Item<b::X>".
    for (std::size_t i = 0; i < qualified.size(); ++i) {
        const char c = qualified[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < qualified.size() && qualified[i + 1] == ':')
            start = i + 2;
    }
    return qualified.substr(start);
}

const ComponentClass& Insert(Registry& r, ComponentClass c, const std::type_info& type) {
    // A class registered twice keeps its first record, so pointers already handed out still
    // describe it.
    if (auto it = r.byType.find(c.typeInfo); it != r.byType.end()) return *it->second;
    c.name = QualifiedName(type);
    c.shortName = ShortName(c.name);
    auto owned = std::make_unique<ComponentClass>(std::move(c));
    const ComponentClass* p = owned.get();
    r.classes.push_back(std::move(owned));
    r.byType.emplace(p->typeInfo, p);
    r.byName.emplace(p->name, p);
    r.byShortName[p->shortName].push_back(p);
    return *p;
}

Registry& TheRegistry() {
    // A function-local static exists by the time the first registration object needs it, whatever
    // order the source files' static objects are built in.
    static Registry registry = [] {
        Registry r;
        // The transform is part of every object: files set it through "transform", never add it.
        ComponentClass t;
        t.typeInfo = &TypeInfoOf<Transform>();
        t.describe = &DescriptionOf<Transform>;
        t.fieldsOf = [](Component* component) -> void* { return static_cast<Transform*>(component); };
        Insert(r, std::move(t), typeid(Transform));
        return r;
    }();
    return registry;
}

}  // namespace

const ComponentClass& ComponentRegistry::Add(ComponentClass component, const std::type_info& type) {
    return Insert(TheRegistry(), std::move(component), type);
}

const ComponentClass* ComponentRegistry::Find(std::string_view name, std::string* problem) {
    Registry& r = TheRegistry();
    // Qualified names win: a class outside any namespace has the same text for both names and is
    // found here even if a namespaced class shares its short name.
    if (auto it = r.byName.find(name); it != r.byName.end()) return it->second;
    auto it = r.byShortName.find(name);
    if (it == r.byShortName.end()) {
        if (problem) *problem = "no component class is registered as '" + std::string(name) + "'";
        return nullptr;
    }
    if (it->second.size() > 1) {
        if (problem) {
            std::string names;
            for (const ComponentClass* c : it->second) names += (names.empty() ? "" : " or ") + c->name;
            *problem = "the component class name '" + std::string(name) + "' is ambiguous: write " + names;
        }
        return nullptr;
    }
    return it->second.front();
}

const ComponentClass* ComponentRegistry::Find(const ComponentTypeInfo& type) {
    Registry& r = TheRegistry();
    auto it = r.byType.find(&type);
    return it != r.byType.end() ? it->second : nullptr;
}

std::vector<const ComponentClass*> ComponentRegistry::Classes() {
    std::vector<const ComponentClass*> out;
    for (const auto& c : TheRegistry().classes) out.push_back(c.get());
    return out;
}

}  // namespace engine
