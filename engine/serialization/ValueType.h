#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/serialization/MethodArgument.h"

namespace engine {

class EnumDescription;
class Object;
class SceneEventBase;
class TypeDescription;

enum class ValueKind : uint8_t {
    Bool,
    Integer,
    Float,
    String,
    Enum,
    Struct,      // a class with declared fields
    List,        // std::vector
    FixedArray,  // std::array
    Optional,    // std::optional
    Map,         // string-keyed std::map / std::unordered_map
    Reference,   // Ref<T> to a scene object, component or other engine object
    Asset,       // AssetRef<T>: an asset by resource path
    Event,       // SceneEvent<...>
    Proxy,       // stored through another type (an animation curve through its list of keys)
};

// Everything the content layer needs to read, write, copy and print one C++ value type, without
// knowing the type: one record per type, made once (ValueTypeOf<T>() in Declaration.h). The JSON
// side lives in the engine's sources, so headers that declare fields never see the JSON library.
// Only the members of the record's kind are set.
struct ValueType {
    ValueKind kind = ValueKind::Bool;
    std::string name;  // for messages and dumps: "float", "Vector3", "list of int"
    // References or scene events somewhere inside: a copy must remap them. Values without them
    // are copied with assign.
    bool hasReferences = false;
    void (*assign)(void* to, const void* from) = nullptr;
    // A default value on the heap, for properties read and written through a temporary.
    void* (*make)() = nullptr;
    void (*destroy)(void*) = nullptr;

    // Integer and Enum: the value as 64 bits, and the range a file may write.
    bool isSigned = true;
    int64_t minimum = 0;
    uint64_t maximum = 0;
    int64_t (*getSigned)(const void*) = nullptr;
    void (*setSigned)(void*, int64_t) = nullptr;
    uint64_t (*getUnsigned)(const void*) = nullptr;
    void (*setUnsigned)(void*, uint64_t) = nullptr;
    const EnumDescription* enumeration = nullptr;

    // Float
    bool single = true;
    double (*getFloat)(const void*) = nullptr;
    void (*setFloat)(void*, double) = nullptr;

    // Struct
    const TypeDescription* description = nullptr;

    // List, FixedArray, Optional, Map, Proxy: the element type (the proxy type for Proxy).
    const ValueType* element = nullptr;
    std::size_t fixedSize = 0;
    std::size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, std::size_t) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;
    // Optional
    bool (*hasValue)(const void*) = nullptr;
    void* (*emplace)(void*) = nullptr;  // makes a default value if there is none; returns it
    void (*reset)(void*) = nullptr;
    // Map
    void (*clear)(void*) = nullptr;
    void* (*insert)(void*, const std::string& key) = nullptr;  // the element under key, made if new
    void (*forEach)(const void*, void (*visit)(void* context, const std::string& key, const void* element),
                    void* context) = nullptr;

    // Reference
    Object* (*getObject)(const void*) = nullptr;
    void (*setObject)(void*, Object*) = nullptr;  // the object must be of the referenced class, or null
    // The object of the referenced class that a candidate stands for: itself, the component of
    // that class on a scene object, or the scene object of a component. Null when none fits.
    Object* (*adapt)(Object*) = nullptr;
    std::string targetName;  // the referenced class, for messages

    // Asset
    std::string* (*assetPath)(void*) = nullptr;
    const std::type_info* assetType = nullptr;

    // Event
    SceneEventBase* (*event)(void*) = nullptr;
    ArgumentKind eventArgument = ArgumentKind::None;

    // Proxy
    void* (*makeProxy)() = nullptr;
    void (*freeProxy)(void*) = nullptr;
    void (*toProxy)(const void* value, void* proxy) = nullptr;
    void (*fromProxy)(void* value, const void* proxy) = nullptr;
};

// A default-made value of a type, for the time a property is read or written.
class ScratchValue {
public:
    explicit ScratchValue(const ValueType& type) : _type(type), _value(type.make()) {}
    ~ScratchValue() { _type.destroy(_value); }
    ScratchValue(const ScratchValue&) = delete;
    ScratchValue& operator=(const ScratchValue&) = delete;
    void* Get() const { return _value; }

private:
    const ValueType& _type;
    void* _value;
};

}  // namespace engine
