/*
 * Copies values through their type records, without knowing the C++ types. CopyFields walks a
 * class's declared fields and CopyValue handles one value; they call each other for nested
 * structs, and CopyValue recurses into containers until it reaches values to assign whole or
 * references to look up in the clone map.
 */
#include "engine/serialization/ValueCopier.h"

#include <memory>
#include <vector>

#include "engine/serialization/SceneEvent.h"

namespace engine {

void ValueCopier::CopyValue(const ValueType& type, const void* from, void* to, const CloneMap* map) {
    // Without references or without a map there is nothing to remap, so one assign does the whole
    // value. Past this block the map can be null only for the four element-wise kinds, which just
    // hand it on; that is why Reference and Event may dereference it.
    if (!type.hasReferences || map == nullptr) {
        if (type.assign != nullptr) {
            type.assign(to, from);
            return;
        }
        if (type.kind != ValueKind::Struct && type.kind != ValueKind::List && type.kind != ValueKind::FixedArray &&
            type.kind != ValueKind::Optional)
            return;  // nothing that can be copied element by element either
    }
    switch (type.kind) {
        case ValueKind::Reference: type.setObject(to, map->Remap(type.getObject(from))); return;
        case ValueKind::Event: {
            const SceneEventBase& source = *type.event(const_cast<void*>(from));
            // Works on a copy of the calls, so the source event keeps its own targets. The bound
            // method pointers carry over unchanged.
            std::vector<PersistentCall> calls = source.PersistentCalls();
            for (PersistentCall& c : calls) {
                c.target = map->Remap(c.target.Get());
                if (c.argument.kind == ArgumentKind::Object) c.argument.object = map->Remap(c.argument.object.Get());
            }
            type.event(to)->SetPersistentCalls(std::move(calls));
            return;
        }
        case ValueKind::Struct: CopyFields(*type.description, from, to, map); return;
        case ValueKind::List: {
            const std::size_t n = type.size(from);
            // Sized first, so that each index has an element to copy into; a list of 5 copied over
            // one of 8 ends with 5.
            type.resize(to, n);
            for (std::size_t i = 0; i < n; ++i)
                CopyValue(*type.element, type.at(const_cast<void*>(from), i), type.at(to, i), map);
            return;
        }
        case ValueKind::FixedArray:
            for (std::size_t i = 0; i < type.fixedSize; ++i)
                CopyValue(*type.element, type.at(const_cast<void*>(from), i), type.at(to, i), map);
            return;
        case ValueKind::Optional:
            if (!type.hasValue(from)) {
                type.reset(to);
            } else {
                CopyValue(*type.element, type.at(const_cast<void*>(from), 0), type.emplace(to), map);
            }
            return;
        case ValueKind::Map: {
            // Emptied first, so keys that only the destination had do not survive.
            type.clear(to);
            // forEach takes a plain function pointer, which a capturing lambda cannot become, so
            // the state travels through the context pointer.
            struct Visit {
                const ValueType* type;
                void* to;
                const CloneMap* map;
            } visit{&type, to, map};
            type.forEach(
                from,
                [](void* context, const std::string& key, const void* element) {
                    auto& v = *static_cast<Visit*>(context);
                    CopyValue(*v.type->element, element, v.type->insert(v.to, key), v.map);
                },
                &visit);
            return;
        }
        case ValueKind::Proxy: {
            // The first temporary holds the source's proxy form, the second receives the remapped
            // copy, and the destination is set from the second. The unique_ptrs free both even if
            // a step throws.
            std::unique_ptr<void, void (*)(void*)> a(type.makeProxy(), type.freeProxy);
            std::unique_ptr<void, void (*)(void*)> b(type.makeProxy(), type.freeProxy);
            type.toProxy(from, a.get());
            CopyValue(*type.element, a.get(), b.get(), map);
            type.fromProxy(to, b.get());
            return;
        }
        default:
            if (type.assign != nullptr) type.assign(to, from);
            return;
    }
}

void ValueCopier::CopyFields(const TypeDescription& description, const void* from, void* to, const CloneMap* map) {
    for (const FieldInfo& f : description.fields) {
        const void* source = static_cast<const char*>(from) + f.offset;
        void* target = static_cast<char*>(to) + f.offset;
        // A property is reached only through its getter and setter, so its value passes through a
        // temporary, and through a second one when references need remapping.
        if (f.IsProperty()) {
            ScratchValue value(*f.type);
            f.get(source, value.Get());
            if (f.type->hasReferences) {
                ScratchValue remapped(*f.type);
                CopyValue(*f.type, value.Get(), remapped.Get(), map);
                f.set(target, remapped.Get());
            } else {
                f.set(target, value.Get());
            }
        } else if (!f.type->hasReferences && f.type->assign != nullptr) {
            f.type->assign(target, source);
        } else {
            CopyValue(*f.type, source, target, map);
        }
    }
}

}  // namespace engine
