#include "engine/animation/CallableMethods.h"

#include <exception>
#include <map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {

struct Entry {
    const std::type_info* type;
    CallableMethods::Invoker invoker;
};

std::map<std::string, std::vector<Entry>, std::less<>>& Registry() {
    static std::map<std::string, std::vector<Entry>, std::less<>> registry;
    return registry;
}

}  // namespace

void CallableMethods::Register(std::string name, const std::type_info& type, Invoker invoker) {
    auto& entries = Registry()[std::move(name)];
    // The same class registering the name again replaces its method, so start-up code can run twice.
    for (Entry& e : entries)
        if (*e.type == type) {
            e.invoker = std::move(invoker);
            return;
        }
    entries.push_back(Entry{&type, std::move(invoker)});
}

bool CallableMethods::IsRegistered(std::string_view name) { return Registry().find(name) != Registry().end(); }

int32_t CallableMethods::Invoke(SceneObject& target, std::string_view name, const MethodArgument& argument) {
    const auto it = Registry().find(name);
    if (it == Registry().end()) return 0;
    // Copy: a called method may register more methods (and so move the entries).
    const std::vector<Entry> entries = it->second;
    int32_t called = 0;
    // Components added by a called method are not called this time; removed ones are skipped.
    const std::size_t count = target.ComponentCount();
    std::vector<Ref<Component>> components;
    components.reserve(count);
    for (std::size_t i = 0; i < count; ++i) components.emplace_back(&target.ComponentAt(i));
    for (const Ref<Component>& ref : components) {
        for (const Entry& e : entries) {
            Component* c = ref.Get();
            if (c == nullptr) break;
            try {
                if (e.invoker(*c, argument)) ++called;
            } catch (const std::exception& ex) {
                ++called;
                Log::Exception(ex, c);
            } catch (...) {
                ++called;
                Log::Exception("unknown exception", c);
            }
        }
    }
    return called;
}

}  // namespace engine
