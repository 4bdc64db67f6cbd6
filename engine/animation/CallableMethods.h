#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace engine {

class Object;
class SceneObject;

// The argument an animation event (or any caller by name) offers; the method takes the kind its
// signature asks for.
struct MethodArgument {
    int32_t intValue = 0;
    float floatValue = 0;
    std::string_view stringValue;
    Object* objectValue = nullptr;
};

// Methods of component classes that data may call by name: animation events now, and whatever
// the content format wires by name later. A method takes nothing, an int, a float, a string or an
// object; registering binds the name to the class (and, through dynamic_cast, to its subclasses).
//
//   CallableMethods::Register<Footsteps>("Step", &Footsteps::Step);   // void Step(int foot)
//
// Registration is explicit, at start-up, for the same reason as state behaviours.
class CallableMethods {
public:
    using Invoker = std::function<bool(Component&, const MethodArgument&)>;

    static void Register(std::string name, const std::type_info& type, Invoker invoker);

    template <class T>
    static void Register(std::string name, void (T::*method)()) {
        Register(std::move(name), typeid(T), [method](Component& c, const MethodArgument&) {
            return Call<T>(c, [&](T& t) { (t.*method)(); });
        });
    }
    template <class T>
    static void Register(std::string name, void (T::*method)(int32_t)) {
        Register(std::move(name), typeid(T), [method](Component& c, const MethodArgument& a) {
            return Call<T>(c, [&](T& t) { (t.*method)(a.intValue); });
        });
    }
    template <class T>
    static void Register(std::string name, void (T::*method)(float)) {
        Register(std::move(name), typeid(T), [method](Component& c, const MethodArgument& a) {
            return Call<T>(c, [&](T& t) { (t.*method)(a.floatValue); });
        });
    }
    template <class T>
    static void Register(std::string name, void (T::*method)(std::string_view)) {
        Register(std::move(name), typeid(T), [method](Component& c, const MethodArgument& a) {
            return Call<T>(c, [&](T& t) { (t.*method)(a.stringValue); });
        });
    }
    template <class T>
    static void Register(std::string name, void (T::*method)(const std::string&)) {
        Register(std::move(name), typeid(T), [method](Component& c, const MethodArgument& a) {
            return Call<T>(c, [&](T& t) { (t.*method)(std::string(a.stringValue)); });
        });
    }
    template <class T>
    static void Register(std::string name, void (T::*method)(Object*)) {
        Register(std::move(name), typeid(T), [method](Component& c, const MethodArgument& a) {
            return Call<T>(c, [&](T& t) { (t.*method)(a.objectValue); });
        });
    }

    static bool IsRegistered(std::string_view name);

    // Calls every method registered under the name on every live component of the object that is
    // of (or derives from) the registered class, in component order. A method that throws is
    // logged at exception level with its component as context, and the others still run. Returns
    // how many methods were called.
    static int32_t Invoke(SceneObject& target, std::string_view name, const MethodArgument& argument);

private:
    template <class T, class F>
    static bool Call(Component& c, F&& f) {
        T* t = dynamic_cast<T*>(&c);
        if (t == nullptr) return false;
        f(*t);
        return true;
    }
};

}  // namespace engine
