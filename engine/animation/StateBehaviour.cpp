/*
 * Keeps one process-wide table from type names to factories: Register fills or overwrites an
 * entry, and Find looks it up.
 */
#include "engine/animation/StateBehaviour.h"

#include <map>

namespace engine {

namespace {

std::map<std::string, StateBehaviour::Factory, std::less<>>& Registry() {
    static std::map<std::string, StateBehaviour::Factory, std::less<>> registry;
    return registry;
}

}  // namespace

void StateBehaviour::Register(std::string typeName, Factory factory) {
    Registry()[std::move(typeName)] = std::move(factory);
}

// The pointer survives later registrations because map nodes stay put; re-registering the name
// changes the factory behind it.
const StateBehaviour::Factory* StateBehaviour::Find(std::string_view typeName) {
    const auto it = Registry().find(typeName);
    return it == Registry().end() ? nullptr : &it->second;
}

}  // namespace engine
