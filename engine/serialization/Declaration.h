/*
 * Turns a class's list of fields and methods into run-time descriptions through which generic code
 * can read, write and call them without knowing the C++ type. DescriptionOf<T> hands a
 * Declaration<T> to the class's declaring function, whose calls append FieldInfo and MethodInfo
 * entries to the TypeDescription. A field's type comes from ValueTypeOf, where a ValueTraits
 * specialisation fills a ValueType with type-erased functions and, for structs and containers,
 * leads on to further descriptions. Both kinds are built on first use and kept in function-local
 * statics, so they can point at each other. Offsets count from the start of the described class.
 */
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/EnumDescription.h"
#include "engine/serialization/MethodArgument.h"
#include "engine/serialization/TypeDescription.h"
#include "engine/serialization/ValueTraits.h"
#include "engine/serialization/ValueType.h"

// Field declarations. A class lists its editor-set fields and its file-callable methods once, in a
// static member function (or, for a type we cannot edit, a free function beside it):
//
//   class PlayerInput : public engine::Component {
//       ...
//       static void DeclareFields(engine::Declaration<PlayerInput>& d);
//   private:
//       float _xThreshHold = 1;
//       engine::Ref<engine::Transform> _target;
//   };
//   // PlayerInput.cpp
//   void PlayerInput::DeclareFields(engine::Declaration<PlayerInput>& d) {
//       d.Field("_xThreshHold", &PlayerInput::_xThreshHold)
//        .Field("_target", &PlayerInput::_target)
//        .Method("Jump", &PlayerInput::Jump);
//   }
//   GR_REGISTER_COMPONENT(PlayerInput);
//
// That one list drives scene and template loading, cloning and the debug dump. See
// docs/content-format.md.

namespace engine {

template <class T>
class Declaration;
template <class T>
const TypeDescription& DescriptionOf();
template <class T>
const ValueType& ValueTypeOf();

namespace detail {

// Stops ordinary lookup here so that a free DeclareFields/DeclareEnum is found by argument-
// dependent lookup beside its type only.
void DeclareFields();
void DeclareEnum();

// True for an inherited DeclareFields as well, which is why DeclaredClassOf has to ask whose it
// is. A private one fails the test, and the member is then passed over without an error.
template <class T>
concept HasMemberDeclaration = requires {
    &T::DeclareFields;
};
// The DeclareFields() above takes no argument, so only a function found through the argument's
// type can match; T's namespace is searched because T is a template argument of Declaration<T>.
template <class T>
concept HasFreeDeclaration = requires(Declaration<T>& d) {
    DeclareFields(d);
};
template <class E>
concept HasEnumDeclaration = requires(EnumDeclaration<E>& e) {
    DeclareEnum(e);
};

// The class whose Declaration a member DeclareFields takes: T itself, or the base class that
// declared it (a subclass without a declaration of its own inherits its base's fields).
template <class F>
struct DeclaredClassOf {
    static_assert(sizeof(F) == 0,
                  "DeclareFields must be a static member: static void DeclareFields(engine::Declaration<Class>& d)");
    using type = void;
};
template <class C>
struct DeclaredClassOf<void (*)(Declaration<C>&)> {
    using type = C;
};

template <class T, class M>
std::ptrdiff_t OffsetOf(M T::*member) {
    // Relies on the Itanium C++ ABI, where a pointer to a data member is stored as its byte
    // offset: a member 8 bytes into T gives 8.
    static_assert(sizeof(member) == sizeof(std::ptrdiff_t), "data member pointers are plain offsets on this compiler");
    return std::bit_cast<std::ptrdiff_t>(member);
}

// Where base B sits inside T. Only non-virtual bases are supported.
template <class T, class B>
std::ptrdiff_t BaseOffset() {
    if constexpr (std::is_same_v<T, B>) {
        return 0;
    } else {
        static_assert(std::is_base_of_v<B, T>, "not a base class");
        // No T is ever built here: the buffer only lends an aligned address, and the cast adds the
        // fixed distance to B. If B follows a 16-byte base inside T, the result is 16. A virtual
        // base would have its distance looked up in an object that does not exist.
        alignas(T) static unsigned char probe[sizeof(T)];
        T* t = reinterpret_cast<T*>(probe);
        return reinterpret_cast<unsigned char*>(static_cast<B*>(t)) - probe;
    }
}

[[noreturn]] void DeclarationError(const std::string& message);
void AfterDeclaration(TypeDescription& description);

}  // namespace detail

// Collects one class's declaration into a TypeDescription owned by the caller; the Declaration
// itself is needed only while the declaring function runs. Its public calls return the same
// object, so they can be chained.
template <class T>
class Declaration {
public:
    explicit Declaration(TypeDescription& description) : _d(description) {}

    // A field of T or of one of its bases.
    template <class M, class C>
    Declaration& Field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the declared class or a base of it");
        // Converting to a pointer into T adds the distance of base C, so the offset counts from T:
        // a member at 8 in a C that starts at 16 in T gives 24.
        M T::*m = member;
        Add(name, detail::OffsetOf(m), ValueTypeOf<std::remove_cv_t<M>>());
        return *this;
    }

    // A value set through its setter, for classes whose setters keep other state in step (a UI
    // element's anchors): Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin).
    template <class C, class R, class S, class P>
    Declaration& Property(std::string_view name, R (C::*getter)() const, S (C::*setter)(P)) {
        static_assert(std::is_base_of_v<C, T>, "the property must belong to the declared class or a base of it");
        using V = std::remove_cvref_t<R>;
        static_assert(std::is_same_v<V, std::remove_cvref_t<P>>, "the getter and the setter must agree on the type");
        static_assert(std::is_default_constructible_v<V> && std::is_copy_assignable_v<V>,
                      "a property's type must be default-constructible and copyable");
        FieldInfo f;
        f.name = std::string(name);
        // For a property the offset leads to the C part of the object, not to a stored value; get
        // and set cast the address they are given straight to C. get assigns its result, so out
        // must already hold a V.
        f.offset = detail::BaseOffset<T, C>();
        f.type = &ValueTypeOf<V>();
        f.get = [getter](const void* self, void* out) {
            *static_cast<V*>(out) = (static_cast<const C*>(self)->*getter)();
        };
        f.set = [setter](void* self, const void* in) { (static_cast<C*>(self)->*setter)(*static_cast<const V*>(in)); };
        AddField(std::move(f));
        return *this;
    }

    // Takes in the fields and methods of a base class, ahead of this class's own.
    template <class B>
    Declaration& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                      "Base<B>() needs a base class of the declared one");
        // Asking for the base's description builds it first if need be. Its entries are copied
        // because B's own description keeps using them, and only the copies are shifted,
        // properties and methods included, since their offsets count from B too.
        const TypeDescription& base = DescriptionOf<B>();
        const std::ptrdiff_t shift = detail::BaseOffset<T, B>();
        for (const FieldInfo& f : base.fields) {
            FieldInfo copy = f;
            copy.offset += shift;
            AddField(std::move(copy));
        }
        for (const MethodInfo& m : base.methods) {
            MethodInfo copy = m;
            copy.offset += shift;
            AddMethod(std::move(copy));
        }
        return *this;
    }

    // The return value of a called method is dropped in all four forms. Const and non-const
    // members have different pointer types, hence the pairs.
    template <class C, class R>
    Declaration& Method(std::string_view name, R (C::*method)()) {
        return NoArgument<C>(name, [method](void* self, const ArgumentValue*) { (static_cast<C*>(self)->*method)(); });
    }
    template <class C, class R>
    Declaration& Method(std::string_view name, R (C::*method)() const) {
        return NoArgument<C>(name, [method](void* self, const ArgumentValue*) { (static_cast<C*>(self)->*method)(); });
    }
    template <class C, class R, class P>
    Declaration& Method(std::string_view name, R (C::*method)(P)) {
        return OneArgument<C, P>(name, [method](C* self, auto&& value) {
            (self->*method)(std::forward<decltype(value)>(value));
        });
    }
    template <class C, class R, class P>
    Declaration& Method(std::string_view name, R (C::*method)(P) const) {
        return OneArgument<C, P>(name, [method](C* self, auto&& value) {
            (self->*method)(std::forward<decltype(value)>(value));
        });
    }

    // Math-like values: written as [a, b, c] in field order.
    Declaration& WrittenAsArray() {
        _d.arrayForm = true;
        return *this;
    }
    // A text form accepted in place of the usual one (a colour as "#RRGGBB").
    template <bool (*Parse)(T&, std::string_view)>
    Declaration& ReadFromText() {
        _d.readText = [](void* value, std::string_view text) { return Parse(*static_cast<T*>(value), text); };
        return *this;
    }

private:
    void Add(std::string_view name, std::ptrdiff_t offset, const ValueType& type) {
        FieldInfo f;
        f.name = std::string(name);
        f.offset = offset;
        f.type = &type;
        AddField(std::move(f));
    }
    void AddField(FieldInfo f) {
        // Names taken in by Base count too, so a class cannot declare a field again under a name
        // its base uses. DeclarationError does not return, so the duplicate is never added.
        if (_d.FindField(f.name) != nullptr)
            detail::DeclarationError("Field '" + f.name + "' of " + _d.name + " is declared twice.");
        _d.fields.push_back(std::move(f));
    }
    void AddMethod(MethodInfo method) {
        if (_d.FindMethod(method.name) != nullptr)
            detail::DeclarationError("Method '" + method.name + "' of " + _d.name + " is declared twice.");
        _d.methods.push_back(std::move(method));
    }
    template <class C, class F>
    Declaration& NoArgument(std::string_view name, F&& call) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the declared class or a base of it");
        MethodInfo m;
        m.name = std::string(name);
        // The wrapper in call casts its void pointer to C, so the caller must add this offset to
        // the start of T first.
        m.offset = detail::BaseOffset<T, C>();
        m.call = std::forward<F>(call);
        AddMethod(std::move(m));
        return *this;
    }
    template <class C, class P, class F>
    Declaration& OneArgument(std::string_view name, F call) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the declared class or a base of it");
        using Traits = ArgumentTraits<P>;
        MethodInfo m;
        m.name = std::string(name);
        m.offset = detail::BaseOffset<T, C>();
        m.argument = Traits::Kind;
        if constexpr (Traits::Kind == ArgumentKind::Object) {
            using O = typename Traits::ObjectClass;
            m.argumentType = detail::ShortTypeName(typeid(O));
            m.adaptArgument = [](Object* o) -> Object* { return o != nullptr ? dynamic_cast<O*>(o) : nullptr; };
        } else {
            m.argumentType = std::string(ArgumentKindName(Traits::Kind));
        }
        // Captured by value, since the wrapper outlives this Declaration and may be called after
        // the declaring function has returned.
        std::string qualified = _d.name + "." + m.name;
        m.call = [call, qualified](void* self, const ArgumentValue* a) {
            // A null argument pointer stands for a shared, default-made ArgumentValue, so the code
            // below has one path.
            static const ArgumentValue none;
            const ArgumentValue& arg = a != nullptr ? *a : none;
            C* target = static_cast<C*>(self);
            // A reference parameter cannot stand for "no object", so a null here is logged and the
            // method is not called. Other parameters take whatever ValueOf makes of the argument.
            if constexpr (detail::IsObjectReference<P>) {
                auto* o = Traits::ObjectOf(arg);
                if (o == nullptr) {
                    Log::Error(qualified + " needs an object argument of its own class; the call was skipped.");
                    return;
                }
                call(target, *o);
            } else {
                call(target, Traits::ValueOf(arg));
            }
        };
        AddMethod(std::move(m));
        return *this;
    }

    TypeDescription& _d;
};

// The description of T: its own declaration, the one it inherits, or none (a class without
// editor-set fields).
template <class T>
const TypeDescription& DescriptionOf() {
    // Built once, on the first call, even when several threads ask together. Building it describes
    // the field types too, so a struct must not reach itself through its declared fields, not even
    // through a list of itself: that would enter this initialisation again while it is still
    // running.
    static const TypeDescription description = [] {
        TypeDescription d;
        d.name = detail::ShortTypeName(typeid(T));
        // The cast finds the T part of an object known only as Object, at the address field
        // offsets count from, and gives null when the object is not a T.
        if constexpr (std::is_polymorphic_v<T> && std::is_base_of_v<Object, T>)
            d.fromObject = [](Object* o) -> void* { return o != nullptr ? dynamic_cast<T*>(o) : nullptr; };
        if constexpr (detail::HasMemberDeclaration<T>) {
            using C = typename detail::DeclaredClassOf<decltype(&T::DeclareFields)>::type;
            if constexpr (std::is_same_v<C, T>) {
                Declaration<T> declaration(d);
                T::DeclareFields(declaration);
            } else {
                // T inherited its declaration, so DeclareFields takes a Declaration<C> that cannot
                // describe T. Base<C> copies C's finished entries instead and shifts them to where
                // C sits in T.
                Declaration<T> declaration(d);
                declaration.template Base<C>();
            }
        } else if constexpr (detail::HasFreeDeclaration<T>) {
            Declaration<T> declaration(d);
            DeclareFields(declaration);
        }
        d.trivial = std::is_trivially_copyable_v<T>;
        detail::AfterDeclaration(d);
        return d;
    }();
    return description;
}

template <class T>
const ValueType& ValueTypeOf() {
    static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "ValueTypeOf takes a plain type");
    static const ValueType type = [] {
        ValueType v;
        ValueTraits<T>::Describe(v);
        // make and destroy are set as a pair, since what new T creates must be deleted as the same
        // T. A type without a default constructor gets neither here.
        if constexpr (std::is_default_constructible_v<T>) {
            v.make = []() -> void* { return new T(); };
            v.destroy = [](void* p) { delete static_cast<T*>(p); };
        }
        return v;
    }();
    return type;
}

namespace detail {

template <class T>
constexpr bool IsDeclaredStruct = HasMemberDeclaration<T> || HasFreeDeclaration<T>;

template <class T>
std::string IntegerName() {
    return std::string(std::is_signed_v<T> ? "int" : "uint") + std::to_string(sizeof(T) * 8);
}

}  // namespace detail

// Scalars, enums and declared structs.
template <class T, class Enable>
struct ValueTraits {
    // The order of the tests matters: bool is an integral type too, and must be caught first or it
    // would be described as an integer. A type that none of them accepts fails to compile at the
    // last branch.
    static void Describe(ValueType& v) {
        if constexpr (std::is_copy_assignable_v<T>) v.assign = &detail::Assign<T>;
        if constexpr (std::is_same_v<T, bool>) {
            v.kind = ValueKind::Bool;
            v.name = "bool";
        } else if constexpr (std::is_integral_v<T>) {
            v.kind = ValueKind::Integer;
            v.name = detail::IntegerName<T>();
            DescribeInteger<T>(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            v.kind = ValueKind::Float;
            v.name = sizeof(T) == sizeof(float) ? "float" : "double";
            v.single = sizeof(T) == sizeof(float);
            v.getFloat = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
            v.setFloat = [](void* p, double x) { *static_cast<T*>(p) = static_cast<T>(x); };
        } else if constexpr (std::is_same_v<T, std::string>) {
            v.kind = ValueKind::String;
            v.name = "string";
        } else if constexpr (std::is_enum_v<T>) {
            using U = std::underlying_type_t<T>;
            v.kind = ValueKind::Enum;
            v.name = detail::ShortTypeName(typeid(T));
            DescribeInteger<U>(v);
            // Kept in a static because the ValueType stores its address. An enum without a
            // DeclareEnum still gets a description, with just its name filled in here.
            static const EnumDescription names = [] {
                EnumDescription e;
                e.name = detail::ShortTypeName(typeid(T));
                if constexpr (detail::HasEnumDeclaration<T>) {
                    EnumDeclaration<T> declaration(e);
                    DeclareEnum(declaration);
                }
                return e;
            }();
            v.enumeration = &names;
        } else if constexpr (detail::IsDeclaredStruct<T>) {
            const TypeDescription& d = DescriptionOf<T>();
            v.kind = ValueKind::Struct;
            v.name = d.name;
            v.description = &d;
            v.hasReferences = d.hasReferences;
        } else {
            static_assert(sizeof(T) == 0,
                          "this type cannot be a declared field: give it a DeclareFields function or a ValueTraits "
                          "specialisation");
        }
    }

private:
    template <class I>
    static void DescribeInteger(ValueType& v) {
        v.isSigned = std::is_signed_v<I>;
        // The two limits differ in type so that every width up to 64 bits fits: minimum is signed
        // to hold the -128 of an int8_t, maximum unsigned to hold the 18446744073709551615 of a
        // uint64_t.
        v.minimum = static_cast<int64_t>(std::numeric_limits<I>::min());
        v.maximum = static_cast<uint64_t>(std::numeric_limits<I>::max());
        v.getSigned = [](const void* p) { return static_cast<int64_t>(*static_cast<const I*>(p)); };
        // Plain casts with no range check: 300 put into a uint8_t is stored as 44. The caller has
        // to compare with minimum and maximum first.
        v.setSigned = [](void* p, int64_t x) { *static_cast<I*>(p) = static_cast<I>(x); };
        v.getUnsigned = [](const void* p) { return static_cast<uint64_t>(*static_cast<const I*>(p)); };
        v.setUnsigned = [](void* p, uint64_t x) { *static_cast<I*>(p) = static_cast<I>(x); };
    }
};

template <class U, class A>
struct ValueTraits<std::vector<U, A>> {
    using V = std::vector<U, A>;
    static void Describe(ValueType& v) {
        const ValueType& e = ValueTypeOf<U>();
        v.kind = ValueKind::List;
        v.name = "list of " + e.name;
        v.element = &e;
        v.hasReferences = e.hasReferences;
        // The element type is tested, not the vector: std::vector claims to be copy-assignable
        // whatever it holds, and the failure would come only when Assign is compiled.
        if constexpr (std::is_copy_assignable_v<U>) v.assign = &detail::Assign<V>;
        v.size = [](const void* p) { return static_cast<const V*>(p)->size(); };
        v.resize = [](void* p, std::size_t n) { static_cast<V*>(p)->resize(n); };
        v.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<V*>(p))[i]; };
    }
};

template <class A>
struct ValueTraits<std::vector<bool, A>> {
    static void Describe(ValueType&) {
        static_assert(sizeof(A) == 0,
                      "std::vector<bool> has no addressable elements: use std::vector<uint8_t> or a list of structs");
    }
};

template <class U, std::size_t N>
struct ValueTraits<std::array<U, N>> {
    using V = std::array<U, N>;
    static void Describe(ValueType& v) {
        const ValueType& e = ValueTypeOf<U>();
        v.kind = ValueKind::FixedArray;
        v.name = "array of " + std::to_string(N) + " " + e.name;
        v.element = &e;
        v.fixedSize = N;
        v.hasReferences = e.hasReferences;
        if constexpr (std::is_copy_assignable_v<U>) v.assign = &detail::Assign<V>;
        // The length belongs to the type, so the pointer is ignored and no resize is set; a reader
        // has to deal with a differing element count itself.
        v.size = [](const void*) { return N; };
        v.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<V*>(p))[i]; };
    }
};

template <class U>
struct ValueTraits<std::optional<U>> {
    using V = std::optional<U>;
    static void Describe(ValueType& v) {
        const ValueType& e = ValueTypeOf<U>();
        v.kind = ValueKind::Optional;
        v.name = "optional " + e.name;
        v.element = &e;
        v.hasReferences = e.hasReferences;
        if constexpr (std::is_copy_assignable_v<U>) v.assign = &detail::Assign<V>;
        v.hasValue = [](const void* p) { return static_cast<const V*>(p)->has_value(); };
        // An optional that already holds a value keeps it, so writing through the returned address
        // changes only what is written; an empty one gets a default-made U.
        v.emplace = [](void* p) -> void* {
            V& o = *static_cast<V*>(p);
            if (!o) o.emplace();
            return &*o;
        };
        v.reset = [](void* p) { static_cast<V*>(p)->reset(); };
        // The index is ignored, as there is one element at most. Call it only when hasValue is
        // true, since an empty optional has nothing to point at.
        v.at = [](void* p, std::size_t) -> void* { return &**static_cast<V*>(p); };
    }
};

namespace detail {
template <class M>
struct StringMapTraits {
    using U = typename M::mapped_type;
    static void Describe(ValueType& v) {
        const ValueType& e = ValueTypeOf<U>();
        v.kind = ValueKind::Map;
        v.name = "map of string to " + e.name;
        v.element = &e;
        v.hasReferences = e.hasReferences;
        if constexpr (std::is_copy_assignable_v<U>) v.assign = &detail::Assign<M>;
        v.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
        v.clear = [](void* p) { static_cast<M*>(p)->clear(); };
        // A new key gets a default-made value and a known key returns its existing one, so a
        // repeated key writes over the same value. Both map types keep their values in place, so
        // the address survives later inserts.
        v.insert = [](void* p, const std::string& key) -> void* { return &(*static_cast<M*>(p))[key]; };
        // visit is a plain function pointer, so whatever state it needs travels through context.
        // Pairs come in the container's own order, which is unspecified for std::unordered_map.
        v.forEach = [](const void* p, void (*visit)(void*, const std::string&, const void*), void* context) {
            for (const auto& [key, value] : *static_cast<const M*>(p)) visit(context, key, &value);
        };
    }
};
}  // namespace detail

template <class U, class C, class A>
struct ValueTraits<std::map<std::string, U, C, A>> : detail::StringMapTraits<std::map<std::string, U, C, A>> {};
template <class U, class H, class E, class A>
struct ValueTraits<std::unordered_map<std::string, U, H, E, A>>
    : detail::StringMapTraits<std::unordered_map<std::string, U, H, E, A>> {};

template <class U>
struct ValueTraits<Ref<U>> {
    static_assert(std::is_base_of_v<Object, U>, "references point at engine objects");
    static void Describe(ValueType& v) {
        v.kind = ValueKind::Reference;
        v.targetName = detail::ShortTypeName(typeid(U));
        v.name = "reference to " + v.targetName;
        v.hasReferences = true;
        v.assign = &detail::Assign<Ref<U>>;
        v.getObject = [](const void* p) -> Object* { return static_cast<const Ref<U>*>(p)->Get(); };
        // Callers hand over an object of the referenced class (fitted by adapt, or the clone of
        // such an object), so no dynamic cast is needed.
        v.setObject = [](void* p, Object* o) {
            *static_cast<Ref<U>*>(p) = o != nullptr ? Ref<U>(static_cast<U*>(o)) : Ref<U>();
        };
        v.adapt = &Adapt;
    }
    // Fits an object to the referenced class before setObject, whose static cast does no checking.
    // An object that already is a U is taken as it is; otherwise a scene object stands for its
    // component of class U, or a component for the scene object that owns it. Null comes back when
    // nothing fits.
    static Object* Adapt(Object* o) {
        if (o == nullptr) return nullptr;
        if (auto* u = dynamic_cast<U*>(o)) return u;
        if constexpr (std::is_base_of_v<Component, U>) {
            if (auto* so = dynamic_cast<SceneObject*>(o)) return so->GetComponent<U>();
        }
        if constexpr (std::is_same_v<U, SceneObject>) {
            if (auto* c = dynamic_cast<Component*>(o)) return &c->Owner();
        }
        return nullptr;
    }
};

}  // namespace engine

#include "engine/serialization/MathFields.h"
