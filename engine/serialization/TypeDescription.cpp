/*
 * Supplies the texts that messages use for argument kinds, fields and methods, and the step after
 * a declaration that derives a type's copy flags from its finished field list.
 */
#include "engine/serialization/TypeDescription.h"

#include "engine/base/Errors.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/ValueType.h"

namespace engine {

std::string_view ArgumentKindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None: return "nothing";
        case ArgumentKind::Bool: return "bool";
        case ArgumentKind::Integer: return "whole number";
        case ArgumentKind::Float: return "number";
        case ArgumentKind::String: return "string";
        case ArgumentKind::Object: return "object";
    }
    // Reached only by a value outside the listed kinds.
    return "?";
}

std::string TypeDescription::FieldNames() const {
    std::string out;
    for (const FieldInfo& f : fields) out += (out.empty() ? "" : ", ") + f.name;
    return out.empty() ? "no fields" : out;
}

// Gives an empty text when there are no methods, unlike FieldNames, which says "no fields".
std::string TypeDescription::MethodNames() const {
    std::string out;
    for (const MethodInfo& m : methods) out += (out.empty() ? "" : ", ") + m.name;
    return out;
}

namespace detail {

std::string ShortTypeName(const std::type_info& type) { return std::string(DemangledName(type)); }

void DeclarationError(const std::string& message) { throw InvalidOperationError(message); }

// Needs the complete field list, as one field with references marks the whole type. The trivial
// flag can only be cleared here: a type that comes in as false stays false.
void AfterDeclaration(TypeDescription& description) {
    bool references = false;
    for (const FieldInfo& f : description.fields) references |= f.type->hasReferences;
    description.hasReferences = references;
    description.trivial = description.trivial && !references;
}

}  // namespace detail
}  // namespace engine
