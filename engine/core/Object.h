#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Everything that can be destroyed. Each object has a unique instance id and a slot in the object
// table; weak references (Ref<T>) go through the slot, so they read as absent from the moment the
// object is destroyed. The memory itself is released at the end of the frame, which keeps raw
// pointers taken inside a hook valid for the rest of that frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int32_t InstanceId() const { return _instanceId; }
    // False once destroyed (immediately, or at the end of the frame for a deferred destroy).
    bool IsAlive() const { return _alive; }
    virtual std::string_view Name() const { return {}; }

    // Destroys at the end of the frame (scene objects take their children and components along).
    static void Destroy(Object* object);
    static void Destroy(Object& object) { Destroy(&object); }
    // Destroys now: hooks run, references read as absent; memory still lives to the frame's end.
    static void DestroyImmediate(Object* object);
    static void DestroyImmediate(Object& object) { DestroyImmediate(&object); }

    // The liveness test the way game code writes it: a null or destroyed object counts as absent.
    static bool Alive(const Object* object) { return object != nullptr && object->_alive; }

    uint32_t SlotIndex() const { return _slot; }
    uint32_t SlotGeneration() const { return _generation; }

protected:
    // Called by the destroy machinery of derived classes once their hooks have run.
    void MarkDestroyed();
    // Destroy requests on a plain Object (not a scene object or component) just mark it.
    virtual void DestroyNow() { MarkDestroyed(); }
    virtual void DestroyLater();

private:
    friend class ObjectTable;
    int32_t _instanceId;
    uint32_t _slot;
    uint32_t _generation;
    bool _alive = true;
};

// The table of live objects behind every Ref<T>. A slot holds the object and a generation that
// changes whenever the slot's object dies, so a stale reference can never see a newcomer.
class ObjectTable {
public:
    static Object* Resolve(uint32_t slot, uint32_t generation) {
        if (slot >= _slots.size()) return nullptr;
        const Slot& s = _slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    static std::size_t LiveCount() { return _live; }

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static void Register(Object& object);
    static void Release(Object& object);

    static inline std::vector<Slot> _slots;
    static inline std::vector<uint32_t> _free;
    static inline std::size_t _live = 0;
    static inline int32_t _nextId = 0;
};

}  // namespace engine
