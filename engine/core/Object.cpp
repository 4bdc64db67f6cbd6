#include "engine/core/Object.h"

#include "engine/base/Errors.h"

namespace engine {

Object::Object() { ObjectTable::Register(*this); }

Object::~Object() {
    if (_alive) ObjectTable::Release(*this);
}

void Object::MarkDestroyed() {
    if (!_alive) return;
    _alive = false;
    ObjectTable::Release(*this);
}

void Object::DestroyLater() { MarkDestroyed(); }

void Object::Destroy(Object* object) {
    if (Alive(object)) object->DestroyLater();
}

void Object::DestroyImmediate(Object* object) {
    if (Alive(object)) object->DestroyNow();
}

void ObjectTable::Register(Object& object) {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[slot];
    s.object = &object;
    object._slot = slot;
    object._generation = s.generation;
    object._instanceId = ++_nextId;
    ++_live;
}

void ObjectTable::Release(Object& object) {
    Slot& s = _slots[object._slot];
    s.object = nullptr;
    // A new generation makes every outstanding reference to the slot stale, so the slot can be
    // handed to the next object at once.
    if (++s.generation == 0) s.generation = 1;
    _free.push_back(object._slot);
    --_live;
}

}  // namespace engine
