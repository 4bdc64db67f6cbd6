#include "engine/core/Component.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <cxxabi.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

std::string_view Component::Name() const { return _owner->Name(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _owner->GetWorld().SetComponentEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const { return _enabled && IsAlive() && _owner->ActiveInHierarchy(); }

void Component::DestroyNow() { _owner->GetWorld().DestroyComponentNow(*this); }

void Component::DestroyLater() { _owner->GetWorld().QueueDestroy(*this); }

namespace detail {

std::string_view DemangledName(const std::type_info& type) {
    // Names are made once per class and kept for the life of the process.
    static std::mutex mutex;
    static std::unordered_map<const std::type_info*, std::unique_ptr<std::string>> names;
    std::lock_guard lock(mutex);
    auto& slot = names[&type];
    if (!slot) {
        int status = 0;
        char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        std::string full = (status == 0 && raw != nullptr) ? raw : type.name();
        std::free(raw);
        // Namespaces say where a class lives, not what it is: "game::PlayerInfo" is "PlayerInfo".
        const auto colon = full.rfind("::");
        slot = std::make_unique<std::string>(colon == std::string::npos ? full : full.substr(colon + 2));
    }
    return *slot;
}

}  // namespace detail
}  // namespace engine
