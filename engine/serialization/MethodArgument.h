#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// The kinds of argument that a method called from a file (a scene event's persistent call, an
// animation event) may take. Integers and enums travel as Integer, floats and doubles as Float.
enum class ArgumentKind : uint8_t { None, Bool, Integer, Float, String, Object };

std::string_view ArgumentKindName(ArgumentKind kind);

// One argument on its way to a method: the event's own argument, or the fixed argument that a
// file wrote beside the call.
struct ArgumentValue {
    ArgumentKind kind = ArgumentKind::None;
    bool boolean = false;
    int64_t integer = 0;
    double number = 0;
    std::string text;
    Ref<Object> object;

    static ArgumentValue Bool(bool v) {
        ArgumentValue a;
        a.kind = ArgumentKind::Bool;
        a.boolean = v;
        return a;
    }
    static ArgumentValue Integer(int64_t v) {
        ArgumentValue a;
        a.kind = ArgumentKind::Integer;
        a.integer = v;
        return a;
    }
    static ArgumentValue Float(double v) {
        ArgumentValue a;
        a.kind = ArgumentKind::Float;
        a.number = v;
        return a;
    }
    static ArgumentValue String(std::string v) {
        ArgumentValue a;
        a.kind = ArgumentKind::String;
        a.text = std::move(v);
        return a;
    }
    static ArgumentValue ObjectRef(Object* v) {
        ArgumentValue a;
        a.kind = ArgumentKind::Object;
        a.object = v;
        return a;
    }
};

// Whether a value of kind `given` can be handed to a parameter of kind `wanted`: numbers convert
// into each other, everything else must match.
constexpr bool ArgumentFits(ArgumentKind given, ArgumentKind wanted) {
    if (given == wanted) return true;
    const bool numbers = (given == ArgumentKind::Integer || given == ArgumentKind::Float) &&
                         (wanted == ArgumentKind::Integer || wanted == ArgumentKind::Float);
    return numbers;
}

namespace detail {
template <class T>
using Bare = std::remove_cvref_t<T>;
// The parentheses keep clang-format 14 from reading `>> &&` as an rvalue reference.
template <class T>
constexpr bool IsObjectPointer = (std::is_pointer_v<Bare<T>> &&
                                  std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Bare<T>>>>);
template <class T>
constexpr bool IsObjectReference = (std::is_reference_v<T> && std::is_class_v<Bare<T>> &&
                                    std::is_base_of_v<Object, Bare<T>>);
}  // namespace detail

// How a C++ parameter or event argument type maps onto ArgumentValue. Unsupported types fail to
// compile here, which is where a method declaration with an odd parameter should fail.
template <class P>
struct ArgumentTraits {
    using B = detail::Bare<P>;
    static constexpr ArgumentKind Kind = [] {
        if constexpr (std::is_same_v<B, bool>)
            return ArgumentKind::Bool;
        else if constexpr (std::is_integral_v<B> || std::is_enum_v<B>)
            return ArgumentKind::Integer;
        else if constexpr (std::is_floating_point_v<B>)
            return ArgumentKind::Float;
        else if constexpr (std::is_same_v<B, std::string> || std::is_same_v<B, std::string_view>)
            return ArgumentKind::String;
        else if constexpr (detail::IsObjectPointer<P> || detail::IsObjectReference<P>)
            return ArgumentKind::Object;
        else
            static_assert(
                sizeof(P) == 0,
                "a file-callable method or scene event argument must be a bool, number, enum, string or object");
    }();

    // The object class a pointer or reference parameter wants.
    using ObjectClass = std::conditional_t<detail::IsObjectPointer<P>, std::remove_cv_t<std::remove_pointer_t<B>>,
                                           std::conditional_t<detail::IsObjectReference<P>, B, Object>>;

    static ArgumentValue To(const P& v) {
        if constexpr (Kind == ArgumentKind::Bool)
            return ArgumentValue::Bool(v);
        else if constexpr (Kind == ArgumentKind::Integer)
            return ArgumentValue::Integer(static_cast<int64_t>(v));
        else if constexpr (Kind == ArgumentKind::Float)
            return ArgumentValue::Float(static_cast<double>(v));
        else if constexpr (Kind == ArgumentKind::String)
            return ArgumentValue::String(std::string(v));
        else if constexpr (detail::IsObjectPointer<P>)
            return ArgumentValue::ObjectRef(const_cast<ObjectClass*>(v));
        else
            return ArgumentValue::ObjectRef(const_cast<ObjectClass*>(&v));
    }

    // Null when an object argument is absent or of another class.
    static ObjectClass* ObjectOf(const ArgumentValue& a) {
        Object* o = a.object.Get();
        return o != nullptr ? dynamic_cast<ObjectClass*>(o) : nullptr;
    }

    static B ValueOf(const ArgumentValue& a) {
        if constexpr (Kind == ArgumentKind::Bool)
            return a.boolean;
        else if constexpr (Kind == ArgumentKind::Integer)
            return static_cast<B>(a.kind == ArgumentKind::Float ? static_cast<int64_t>(a.number) : a.integer);
        else if constexpr (Kind == ArgumentKind::Float)
            return static_cast<B>(a.kind == ArgumentKind::Integer ? static_cast<double>(a.integer) : a.number);
        else if constexpr (Kind == ArgumentKind::String)
            return B(a.text);
        else if constexpr (detail::IsObjectPointer<P>)
            return ObjectOf(a);
        else
            static_assert(sizeof(P) == 0, "reference parameters are read through ObjectOf");
    }
};

}  // namespace engine
