/*
 * Converts values to and from JSON by following their ValueType at run time, and turns text and
 * files into JSON first. Read and Write each switch on the kind and call themselves again for
 * elements, fields and proxies. The ReadContext goes along through the whole read: PathScope keeps
 * its path at the place being read, so that Fail can throw a ParseError that points there. Reads
 * change the target as they go, so a failure can leave it partly overwritten. Text must pass
 * CheckLimits before the library parses it.
 */
#include "engine/serialization/JsonValues.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/EnumDescription.h"
#include "engine/serialization/MethodCalls.h"
#include "engine/serialization/SceneEvent.h"
#include "engine/serialization/TypeDescription.h"
#include "engine/serialization/ValueType.h"

namespace engine::json {

// ---------------------------------------------------------------- paths and messages

std::string Path::Pointer() const {
    // The form is that of a JSON Pointer, except that the root is "/" rather than an empty text.
    // Keys escape ~ and / so that a slash in the result can only separate segments: "items", index
    // 2 and "a/b" give /items/2/a~1b.
    if (_segments.empty()) return "/";
    std::string out;
    for (const Segment& s : _segments) {
        out += '/';
        if (s.isIndex) {
            out += std::to_string(s.index);
            continue;
        }
        for (char c : s.key) {
            if (c == '~')
                out += "~0";
            else if (c == '/')
                out += "~1";
            else
                out += c;
        }
    }
    return out;
}

void Fail(const ReadContext& ctx, const std::string& problem) {
    throw ParseError(ctx.source, ctx.path.Pointer(), problem);
}

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("the bool ") + (value.get<bool>() ? "true" : "false");
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return "the number " + value.dump();
        case Json::value_t::string: {
            std::string s = value.get<std::string>();
            if (s.size() > 40) s = s.substr(0, 37) + "...";
            return "the string \"" + s + "\"";
        }
        case Json::value_t::array: return "a list of " + std::to_string(value.size()) + " values";
        case Json::value_t::object: return "an object";
        default: return "a value";
    }
}

std::string DescribeObject(const Object* object) {
    if (object == nullptr) return "nothing";
    if (auto* so = dynamic_cast<const SceneObject*>(object)) return "SceneObject '" + std::string(so->Name()) + "'";
    if (auto* c = dynamic_cast<const Component*>(object))
        return std::string(c->TypeInfo().name) + " on '" + std::string(c->Owner().Name()) + "'";
    return "object '" + std::string(object->Name()) + "'";
}

namespace {

// ---------------------------------------------------------------- reading

[[noreturn]] void Expected(const ReadContext& ctx, const std::string& what, const Json& found) {
    Fail(ctx, "expected " + what + ", found " + Describe(found));
}

// Returns a double for both widths and leaves storing it to the caller. JSON has no literal for
// the infinities or NaN, so they come as strings, the same ones that WriteNumber gives out.
double ReadNumber(const ValueType& type, const Json& j, ReadContext& ctx) {
    double v = 0;
    if (j.is_number()) {
        v = j.get<double>();
    } else if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "Infinity" || s == "+Infinity")
            v = std::numeric_limits<double>::infinity();
        else if (s == "-Infinity")
            v = -std::numeric_limits<double>::infinity();
        else if (s == "NaN")
            v = std::numeric_limits<double>::quiet_NaN();
        else
            Expected(ctx, "a number (or \"Infinity\", \"-Infinity\", \"NaN\") for a " + type.name, j);
    } else {
        Expected(ctx, "a number for a " + type.name, j);
    }
    // A finite number such as 1e39 has no float near it, so it is refused; isfinite lets the
    // spelled-out infinities and NaN through.
    if (type.single && std::isfinite(v) && std::fabs(v) > static_cast<double>(FLT_MAX))
        Fail(ctx, "the number " + j.dump() + " does not fit a float");
    return v;
}

// Checks the number against the type's range before storing it, so that 300 for a type whose
// maximum is 255 is an error instead of being cut down to 44. ReadEnum uses it too.
void ReadInteger(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    const std::string range = " (" + type.name + ": " + std::to_string(type.isSigned ? type.minimum : 0) + " to " +
                              std::to_string(type.maximum) + ")";
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > type.maximum) Fail(ctx, "the number " + j.dump() + " is out of range" + range);
        if (type.isSigned)
            type.setSigned(value, static_cast<int64_t>(u));
        else
            type.setUnsigned(value, u);
    } else if (j.is_number_integer()) {
        // In parsed text this kind means a leading minus, since the library keeps other integers
        // as unsigned. The i > 0 test comes before the cast to uint64_t, which would turn -1 into
        // a huge number.
        const int64_t i = j.get<int64_t>();
        if ((!type.isSigned && i < 0) || (type.isSigned && i < type.minimum) ||
            (i > 0 && static_cast<uint64_t>(i) > type.maximum))
            Fail(ctx, "the number " + j.dump() + " is out of range" + range);
        type.setSigned(value, i);
    } else if (j.is_number_float()) {
        const double d = j.get<double>();
        // A decimal point or an exponent makes the library store a float, so 3.0 and 1e3 arrive
        // here and are taken as 3 and 1000, while 2.5 is refused.
        if (!std::isfinite(d) || std::trunc(d) != d) Expected(ctx, "a whole number for a " + type.name, j);
        if (d < (type.isSigned ? static_cast<double>(type.minimum) : 0.0) || d > static_cast<double>(type.maximum))
            Fail(ctx, "the number " + j.dump() + " is out of range" + range);
        if (type.isSigned)
            type.setSigned(value, static_cast<int64_t>(d));
        else
            type.setUnsigned(value, static_cast<uint64_t>(d));
    } else {
        Expected(ctx, "a whole number for a " + type.name, j);
    }
}

void ReadEnum(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    const EnumDescription& e = *type.enumeration;
    auto expected = [&] {
        std::string names = e.values.empty() ? "its number" : "one of " + e.Names() + " (or its number)";
        return "a " + type.name + ": " + names;
    };
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        auto v = e.ValueOf(s);
        if (!v) Fail(ctx, "'" + s + "' is not a value of " + type.name + "; expected " + expected());
        type.setSigned(value, *v);
    } else if (j.is_number()) {
        // A number needs only to fit the type's range, not to match a declared value, so the
        // number that Write falls back to for a value without a name can be read again.
        ReadInteger(type, value, j, ctx);
    } else if (j.is_array() && e.flags) {
        // Names are combined with OR, so order and repeats don't matter: with A = 1 and C = 4,
        // ["A", "C", "A"] gives 5, and an empty list gives 0. The value is stored only after the
        // last name has been found.
        int64_t bits = 0;
        for (std::size_t i = 0; i < j.size(); ++i) {
            PathScope at(ctx, i);
            const Json& item = j[i];
            if (!item.is_string()) Expected(ctx, "a name of " + type.name, item);
            auto v = e.ValueOf(item.get_ref<const std::string&>());
            if (!v)
                Fail(ctx,
                     "'" + item.get<std::string>() + "' is not a value of " + type.name + "; expected " + expected());
            bits |= *v;
        }
        type.setSigned(value, bits);
    } else {
        Expected(ctx, expected(), j);
    }
}

// A plain field is read in place; a property through a temporary: get, overwrite, set.
void ReadField(const FieldInfo& f, void* object, const Json& j, ReadContext& ctx) {
    void* at = static_cast<char*>(object) + f.offset;
    if (!f.IsProperty()) {
        Read(*f.type, at, j, ctx);
        return;
    }
    // The scratch value starts from the current one, so a struct property given as {"x": 1} keeps
    // its other members. If Read throws, set is not called and the property is not assigned.
    ScratchValue scratch(*f.type);
    f.get(at, scratch.Get());
    Read(*f.type, scratch.Get(), j, ctx);
    f.set(at, scratch.Get());
}

Json WriteField(const FieldInfo& f, const void* object, ReferenceForm refs) {
    const void* at = static_cast<const char*>(object) + f.offset;
    if (!f.IsProperty()) return Write(*f.type, at, refs);
    ScratchValue scratch(*f.type);
    f.get(at, scratch.Get());
    return Write(*f.type, scratch.Get(), refs);
}

// Picks the way of reading by the shape of the JSON: an object goes by field names, a list by
// field order if the type allows it, and a string through readText if the type has one.
void ReadStruct(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    const TypeDescription& d = *type.description;
    if (j.is_object()) {
        ReadFields(d, value, j, ctx);
    } else if (j.is_array() && d.arrayForm) {
        // A list has no names to tell which field is absent, so its length must match: [1, 2] for
        // a struct of three fields is refused, whereas an object may leave fields out.
        if (j.size() != d.fields.size())
            Fail(ctx, "expected " + std::to_string(d.fields.size()) + " numbers [" + d.FieldNames() + "] for a " +
                          d.name + ", found " + Describe(j));
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            PathScope at(ctx, i);
            ReadField(d.fields[i], value, j[i], ctx);
        }
    } else if (j.is_string() && d.readText != nullptr) {
        if (!d.readText(value, j.get_ref<const std::string&>()))
            Fail(ctx, Describe(j) + " is not a " + d.name + " (expected \"#RRGGBB\" or \"#RRGGBBAA\")");
    } else {
        std::string what = d.arrayForm ? "a list of " + std::to_string(d.fields.size()) + " numbers [" +
                                             d.FieldNames() + "] or an object"
                                       : "an object";
        if (d.readText != nullptr) what += " or a \"#RRGGBB\" text";
        Expected(ctx, what + " for a " + d.name, j);
    }
}

void ReadList(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) Expected(ctx, "a list for a " + type.name, j);
    const std::size_t n = j.size();
    if (type.kind == ValueKind::FixedArray) {
        // A shorter list is allowed and leaves the remaining elements as they were: three values
        // for an array of four set the first three.
        if (n > type.fixedSize)
            Fail(ctx, "expected at most " + std::to_string(type.fixedSize) + " values for an " + type.name +
                          ", found " + std::to_string(n));
    } else {
        type.resize(value, n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        PathScope at(ctx, i);
        Read(*type.element, type.at(value, i), j[i], ctx);
    }
}

void ReadMap(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) Expected(ctx, "an object for a " + type.name, j);
    // A map is replaced, not merged: entries missing from the JSON are gone afterwards, and a
    // failure in one entry leaves the map with those read before it.
    type.clear(value);
    for (auto it = j.begin(); it != j.end(); ++it) {
        PathScope at(ctx, it.key());
        Read(*type.element, type.insert(value, it.key()), it.value(), ctx);
    }
}

// Turning JSON into an object is up to the context's ReferenceSource. A context without one can
// still read null references, since the callers deal with null before they come here.
Object* ResolveObject(const Json& j, ReadContext& ctx) {
    if (ctx.references == nullptr) Fail(ctx, "object references can be read only from scene and template files");
    return ctx.references->Resolve(j, ctx);
}

void ReadReference(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    if (j.is_null()) {
        type.setObject(value, nullptr);
        return;
    }
    Object* candidate = ResolveObject(j, ctx);
    Object* fitted = type.adapt(candidate);
    if (fitted == nullptr) {
        const bool onObject = dynamic_cast<SceneObject*>(candidate) != nullptr;
        Fail(ctx, DescribeObject(candidate) + (onObject ? " has no " : " is not a ") + type.targetName + " for this " +
                      type.name);
    }
    type.setObject(value, fitted);
}

void ReadArgument(ArgumentKind kind, const MethodInfo& method, ArgumentValue& out, const Json& j, ReadContext& ctx) {
    switch (kind) {
        case ArgumentKind::Bool:
            if (!j.is_boolean()) Expected(ctx, "a bool argument for " + method.name, j);
            out = ArgumentValue::Bool(j.get<bool>());
            return;
        case ArgumentKind::Integer:
            if (!j.is_number_integer()) Expected(ctx, "a whole number argument for " + method.name, j);
            out = ArgumentValue::Integer(j.get<int64_t>());
            return;
        case ArgumentKind::Float: {
            ValueType f;
            f.kind = ValueKind::Float;
            f.name = "number";
            f.single = false;
            out = ArgumentValue::Float(ReadNumber(f, j, ctx));
            return;
        }
        case ArgumentKind::String:
            if (!j.is_string()) Expected(ctx, "a string argument for " + method.name, j);
            out = ArgumentValue::String(j.get<std::string>());
            return;
        case ArgumentKind::Object: {
            Object* o = j.is_null() ? nullptr : ResolveObject(j, ctx);
            if (o != nullptr) {
                // The object itself is tried first, and its components only when it doesn't fit,
                // in order until one does. A method that accepts the scene object therefore gets
                // that object and not a component of it.
                Object* fitted = method.adaptArgument(o);
                if (fitted == nullptr && dynamic_cast<SceneObject*>(o) != nullptr) {
                    // A scene object stands for its component of the class the method takes.
                    auto* so = static_cast<SceneObject*>(o);
                    for (std::size_t i = 0; i < so->ComponentCount() && fitted == nullptr; ++i)
                        fitted = method.adaptArgument(&so->ComponentAt(i));
                }
                if (fitted == nullptr)
                    Fail(ctx, method.name + " takes a " + method.argumentType + ", and " + DescribeObject(o) +
                                  " is not one");
                o = fitted;
            }
            out = ArgumentValue::ObjectRef(o);
            return;
        }
        case ArgumentKind::None: Fail(ctx, method.name + " takes no argument");
    }
}

// Builds the calls in a list of its own and hands it over at the end, so a faulty entry leaves the
// event's old calls in place. Each entry is resolved in a fixed order, target, method, argument,
// because the method is looked up on the target and decides the type of the argument.
void ReadEvent(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    if (!j.is_array()) Expected(ctx, "a list of calls [{\"target\": id, \"method\": name}] for a " + type.name, j);
    std::vector<PersistentCall> calls;
    calls.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        PathScope at(ctx, i);
        const Json& entry = j[i];
        if (!entry.is_object()) Expected(ctx, "a call {\"target\": id, \"method\": name}", entry);
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            // Unknown members are an error here even when ctx.strictFields is false, so a misspelt
            // "argument" can't pass as a call without one.
            if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
                PathScope key(ctx, it.key());
                Fail(ctx, "unknown member '" + it.key() + "' of a call; expected target, method and argument");
            }
        }
        PersistentCall call;
        auto target = entry.find("target");
        if (target == entry.end() || target->is_null()) Fail(ctx, "the call has no \"target\"");
        {
            PathScope key(ctx, "target");
            call.target = ResolveObject(*target, ctx);
        }
        auto method = entry.find("method");
        if (method == entry.end()) Fail(ctx, "the call has no \"method\"");
        // Stays open to the end of the entry, so that later errors, those from Bind included,
        // point at the method name.
        PathScope key(ctx, "method");
        if (!method->is_string()) Expected(ctx, "a method name", *method);
        call.method = method->get<std::string>();
        if (auto argument = entry.find("argument"); argument != entry.end()) {
            auto found = MethodCalls::Find(*call.target.Get(), call.method);
            if (found && found->method->argument != ArgumentKind::None) {
                // An argument's errors belong at "argument", which lies beside "method" and not
                // under it, so the method segment is taken off the path for this read and put back
                // after it for key to remove.
                ctx.path.Pop();
                {
                    PathScope arg(ctx, "argument");
                    ReadArgument(found->method->argument, *found->method, call.argument, *argument, ctx);
                }
                ctx.path.Push("method");
            } else if (found) {
                Fail(ctx, found->type->name + "." + call.method + " takes no argument, but one is given");
            }
            call.hasArgument = true;
        }
        if (std::string problem = SceneEventBase::Bind(call, type.eventArgument); !problem.empty()) Fail(ctx, problem);
        calls.push_back(std::move(call));
    }
    type.event(value)->SetPersistentCalls(std::move(calls));
}

}  // namespace

// Overwrites a value in place. The pointer must lead to a live object of exactly the type
// described, as it is cast without a check. Nested reads come back here with the element's or
// field's type.
void Read(const ValueType& type, void* value, const Json& j, ReadContext& ctx) {
    switch (type.kind) {
        case ValueKind::Bool:
            if (!j.is_boolean()) Expected(ctx, "true or false", j);
            *static_cast<bool*>(value) = j.get<bool>();
            return;
        case ValueKind::Integer: ReadInteger(type, value, j, ctx); return;
        case ValueKind::Float: type.setFloat(value, ReadNumber(type, j, ctx)); return;
        case ValueKind::String:
            if (!j.is_string()) Expected(ctx, "a string", j);
            *static_cast<std::string*>(value) = j.get<std::string>();
            return;
        case ValueKind::Enum: ReadEnum(type, value, j, ctx); return;
        case ValueKind::Struct: ReadStruct(type, value, j, ctx); return;
        case ValueKind::List:
        case ValueKind::FixedArray: ReadList(type, value, j, ctx); return;
        case ValueKind::Optional:
            if (j.is_null())
                type.reset(value);
            else
                Read(*type.element, type.emplace(value), j, ctx);
            return;
        case ValueKind::Map: ReadMap(type, value, j, ctx); return;
        case ValueKind::Reference: ReadReference(type, value, j, ctx); return;
        case ValueKind::Asset: {
            std::string& path = *type.assetPath(value);
            if (j.is_null()) {
                path.clear();
                return;
            }
            if (!j.is_string()) Expected(ctx, "a resource path for an " + type.name, j);
            const std::string& text = j.get_ref<const std::string&>();
            // Only a context with a reference source checks the asset, and an empty path skips the
            // check. The path is stored after it, so a refused one leaves the old path in place.
            if (ctx.references != nullptr && !text.empty()) ctx.references->CheckAsset(text, *type.assetType, ctx);
            path = text;
            return;
        }
        case ValueKind::Event: ReadEvent(type, value, j, ctx); return;
        case ValueKind::Proxy: {
            // The JSON is read into a proxy of the element type, filled from the current value
            // first so that members absent from the JSON survive the trip, and then copied back.
            // The unique_ptr frees the proxy even if Read throws, in which case fromProxy is not
            // reached.
            std::unique_ptr<void, void (*)(void*)> proxy(type.makeProxy(), type.freeProxy);
            type.toProxy(value, proxy.get());
            Read(*type.element, proxy.get(), j, ctx);
            type.fromProxy(value, proxy.get());
            return;
        }
    }
}

// Goes through the members of the JSON and not those of the type, so declared fields that the JSON
// leaves out keep their values.
void ReadFields(const TypeDescription& d, void* object, const Json& j, ReadContext& ctx) {
    if (!j.is_object()) Expected(ctx, "an object of fields of " + d.name, j);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* field = d.FindField(it.key());
        PathScope at(ctx, it.key());
        if (field == nullptr) {
            if (!ctx.strictFields) continue;
            Fail(ctx, "unknown field '" + it.key() + "' of " + d.name + "; it declares " + d.FieldNames());
        }
        ReadField(*field, object, it.value(), ctx);
    }
}

// ---------------------------------------------------------------- writing

Json WriteNumber(double v, bool single) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (!single) return v;
    // The shortest decimal that reads back as the same float, so 0.1f is written 0.1 rather
    // than 0.10000000149011612.
    const std::string text = fmt::format("{}", static_cast<float>(v));
    return std::strtod(text.c_str(), nullptr);
}

namespace {

// JsonSerializer can read back only the instance id form. The other is a text such as "Door on
// 'Gate' #12" for people, which its reader refuses because it expects an object.
Json WriteReference(const Object* o, ReferenceForm refs) {
    if (o == nullptr) return nullptr;
    if (refs == ReferenceForm::InstanceId) return Json{{"instanceId", o->InstanceId()}};
    return DescribeObject(o) + " #" + std::to_string(o->InstanceId());
}

Json WriteArgument(const ArgumentValue& a, ReferenceForm refs) {
    switch (a.kind) {
        case ArgumentKind::Bool: return a.boolean;
        case ArgumentKind::Integer: return a.integer;
        case ArgumentKind::Float: return WriteNumber(a.number, false);
        case ArgumentKind::String: return a.text;
        case ArgumentKind::Object: return WriteReference(a.object.Get(), refs);
        case ArgumentKind::None: return nullptr;
    }
    return nullptr;
}

}  // namespace

Json Write(const ValueType& type, const void* value, ReferenceForm refs) {
    switch (type.kind) {
        case ValueKind::Bool: return *static_cast<const bool*>(value);
        case ValueKind::Integer:
            if (type.isSigned) return type.getSigned(value);
            return type.getUnsigned(value);
        case ValueKind::Float: return WriteNumber(type.getFloat(value), type.single);
        case ValueKind::String: return *static_cast<const std::string*>(value);
        case ValueKind::Enum: {
            const int64_t v = type.getSigned(value);
            const EnumDescription& e = *type.enumeration;
            // A value with a name of its own is written by that name even in a flags enum, and a
            // zero without a name goes out as the number 0.
            if (const std::string* name = e.NameOf(v)) return *name;
            if (e.flags && v != 0) {
                Json names = Json::array();
                int64_t covered = 0;
                // A name is taken if all its bits are in v and it adds at least one not yet
                // covered. With A = 1, B = 2, AB = 3 and C = 4 in that order, 7 gives A, B and C:
                // AB is skipped because A and B already cover it.
                for (const auto& [n, bits] : e.values) {
                    if (bits != 0 && (v & bits) == bits && (covered & bits) != bits) {
                        names.push_back(n);
                        covered |= bits;
                    }
                }
                // Bits that no name covers would be lost in a list, so the whole value is then
                // written as a number: 9 with only A = 1 and B = 2 declared stays 9.
                if (covered == v) return names;
            }
            return v;
        }
        case ValueKind::Struct: {
            const TypeDescription& d = *type.description;
            if (!d.arrayForm) return WriteFields(d, value, refs);
            Json out = Json::array();
            for (const FieldInfo& f : d.fields) out.push_back(WriteField(f, value, refs));
            return out;
        }
        case ValueKind::List:
        case ValueKind::FixedArray: {
            Json out = Json::array();
            const std::size_t n = type.size(value);
            for (std::size_t i = 0; i < n; ++i)
                out.push_back(Write(*type.element, type.at(const_cast<void*>(value), i), refs));
            return out;
        }
        case ValueKind::Optional:
            if (!type.hasValue(value)) return nullptr;
            return Write(*type.element, type.at(const_cast<void*>(value), 0), refs);
        case ValueKind::Map: {
            Json out = Json::object();
            // The callback is a lambda without captures and gets its surroundings through the
            // void* context, so the type, the output and the reference form are packed together
            // here.
            struct Visit {
                const ValueType* type;
                Json* out;
                ReferenceForm refs;
            } visit{&type, &out, refs};
            type.forEach(
                value,
                [](void* context, const std::string& key, const void* element) {
                    auto& v = *static_cast<Visit*>(context);
                    (*v.out)[key] = Write(*v.type->element, element, v.refs);
                },
                &visit);
            return out;
        }
        case ValueKind::Reference: return WriteReference(type.getObject(value), refs);
        case ValueKind::Asset: {
            const std::string& path = *type.assetPath(const_cast<void*>(value));
            if (path.empty()) return nullptr;
            return path;
        }
        case ValueKind::Event: {
            Json out = Json::array();
            for (const PersistentCall& c : type.event(const_cast<void*>(value))->PersistentCalls()) {
                Json call = Json::object();
                call["target"] = WriteReference(c.target.Get(), refs);
                call["method"] = c.method;
                if (c.hasArgument) call["argument"] = WriteArgument(c.argument, refs);
                out.push_back(std::move(call));
            }
            return out;
        }
        case ValueKind::Proxy: {
            std::unique_ptr<void, void (*)(void*)> proxy(type.makeProxy(), type.freeProxy);
            type.toProxy(value, proxy.get());
            return Write(*type.element, proxy.get(), refs);
        }
    }
    return nullptr;
}

Json WriteFields(const TypeDescription& d, const void* object, ReferenceForm refs) {
    Json out = Json::object();
    for (const FieldInfo& f : d.fields) out[f.name] = WriteField(f, object, refs);
    return out;
}

// ---------------------------------------------------------------- text and files

std::string LineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    const std::size_t stop = std::min(offset, text.size());
    for (std::size_t i = 0; i < stop; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Makes one pass over the raw text to catch deep nesting and oversized numbers while their
// position is still known. It doesn't check the grammar: mismatched brackets and malformed numbers
// are left to the parser.
void CheckLimits(std::string_view text, const std::string& source) {
    std::size_t depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Brackets and digits inside strings must not count. A backslash skips the character after
        // it, so an escaped quote doesn't end the string.
        if (c == '"') {
            // Skip the string; an unterminated one is the parser's to report.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            // The bracket is counted before the test, so exactly MaxDepth levels pass and the next
            // one fails. The limit also holds down the recursion of Read, which goes deeper with
            // each nested list or object.
            if (++depth > MaxDepth)
                throw ParseError(source, LineAndColumn(text, i),
                                 "lists and objects nest deeper than " + std::to_string(MaxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            if (depth > 0) --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = i;
            bool exponent = false;
            while (i + 1 < text.size()) {
                const char n = text[i + 1];
                if ((n >= '0' && n <= '9') || n == '.' || n == '-' || n == '+' || n == 'e' || n == 'E') {
                    exponent |= n == 'e' || n == 'E';
                    ++i;
                } else {
                    break;
                }
            }
            // Only an exponent or a very long digit run can leave a double's range.
            if (!exponent && i - start < 300) continue;
            // Since i - start is one less than the length, up to 300 characters without an
            // exponent are skipped above: a double reaches about 1.8e308, and 300 digits stay
            // below that. 1e400 does get here, strtod gives infinity, and the error can name its
            // place.
            const std::string number(text.substr(start, i + 1 - start));
            const double v = std::strtod(number.c_str(), nullptr);
            if (std::isinf(v))
                throw ParseError(source, LineAndColumn(text, start),
                                 "the number " + Shorten(number, 40) + " is too big for a double");
        }
    }
}

namespace {

template <class J>
J ParseAs(std::string_view text, const std::string& source) {
    CheckLimits(text, source);
    try {
        return J::parse(text.begin(), text.end());
    } catch (const typename J::parse_error& e) {
        // The library's message begins with its own error code and position. Only the text after
        // the first colon that follows "parse error" is kept, because LineAndColumn gives the
        // place.
        std::string problem = e.what();
        if (auto colon = problem.find(": ", problem.find("parse error")); colon != std::string::npos)
            problem = problem.substr(colon + 2);
        // The library counts the byte it stopped at from 1.
        throw ParseError(source, LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1),
                         "the JSON is malformed: " + problem);
    } catch (const typename J::exception& e) {
        // Anything else the library refuses (it names no place) is still this file's fault.
        std::string problem = e.what();
        if (auto bracket = problem.find("] "); bracket != std::string::npos) problem = problem.substr(bracket + 2);
        throw ParseError(source, "", "the JSON cannot be read: " + problem);
    }
}

}  // namespace

Json Parse(std::string_view text, const std::string& source) { return ParseAs<Json>(text, source); }
UnorderedJson ParseUnordered(std::string_view text, const std::string& source) {
    return ParseAs<UnorderedJson>(text, source);
}

// Returns the bytes as they are, or throws a ParseError with the file's name and no position. A
// missing file, a folder and other special files are told apart before the file is opened, so that
// each gets its own message.
std::string ReadTextFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    // A missing file can set ec as well; it is let through so that the exists check below reports
    // it in plainer words.
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw ParseError(file.string(), "", "the file cannot be read: " + ec.message());
    if (!std::filesystem::exists(status)) throw ParseError(file.string(), "", "the file does not exist");
    if (std::filesystem::is_directory(status)) throw ParseError(file.string(), "", "this is a folder, not a file");
    if (!std::filesystem::is_regular_file(status)) throw ParseError(file.string(), "", "this is not a regular file");
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > MaxTextFileBytes)
        throw ParseError(file.string(), "",
                         "the file has " + std::to_string(size) + " bytes, more than the " +
                             std::to_string(MaxTextFileBytes) + " this reads");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ParseError(file.string(), "", "the file cannot be read");
    std::string text;
    std::array<char, 65536> buffer{};
    // A last block shorter than the buffer makes read fail with gcount above zero, and its bytes
    // must still be appended: a file of 70000 bytes gives 65536 and then 4464.
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        // The file may grow between the size check and the read.
        if (text.size() > MaxTextFileBytes)
            throw ParseError(file.string(), "",
                             "the file grew past the " + std::to_string(MaxTextFileBytes) + " bytes this reads");
    }
    // Reaching the end also leaves the stream in a failed state, so only bad, which signals a real
    // read error, counts here.
    if (in.bad()) throw ParseError(file.string(), "", "the file cannot be read");
    return text;
}

}  // namespace engine::json
