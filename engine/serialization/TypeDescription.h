#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/MethodArgument.h"

namespace engine {

class Object;
struct ValueType;

// One declared field: where it sits in its object and what type it has. A property (declared
// with a getter and a setter) is read and written through them instead.
struct FieldInfo {
    std::string name;
    std::ptrdiff_t offset = 0;  // from the described class to the member, or to the property's class
    const ValueType* type = nullptr;
    std::function<void(const void* self, void* out)> get;
    std::function<void(void* self, const void* in)> set;

    bool IsProperty() const { return static_cast<bool>(set); }
};

// One method that files may call by name (scene events, animation events).
struct MethodInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    std::string argumentType;  // for messages
    // For object parameters: the argument's object if it is of the class the method takes.
    Object* (*adaptArgument)(Object*) = nullptr;
    std::ptrdiff_t offset = 0;  // from the described class to the class that declares the method
    // Takes the declaring class's address and the argument (null for a method without one).
    std::function<void(void* self, const ArgumentValue* argument)> call;
};

// The declared fields and methods of one class, base classes' first, in declaration order.
class TypeDescription {
public:
    std::string name;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Written as a JSON array of the fields in order (math values); read from such an array or
    // from an object of named members.
    bool arrayForm = false;
    // An alternative text form (colours as "#RRGGBB"); returns false when the text is not one.
    bool (*readText)(void* value, std::string_view text) = nullptr;
    bool hasReferences = false;
    bool trivial = false;  // copied whole, field by field gives the same
    // For object classes: the address of this class inside an object, or null if it is not one.
    void* (*fromObject)(Object*) = nullptr;

    const FieldInfo* FindField(std::string_view fieldName) const {
        for (const FieldInfo& f : fields)
            if (f.name == fieldName) return &f;
        return nullptr;
    }
    const MethodInfo* FindMethod(std::string_view methodName) const {
        for (const MethodInfo& m : methods)
            if (m.name == methodName) return &m;
        return nullptr;
    }
    // "a, b, c" for messages.
    std::string FieldNames() const;
    std::string MethodNames() const;
};

}  // namespace engine
