#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Transform;
class World;

// Tells one consumer (the physics world) which of the transforms it watches changed since it last
// asked: moved, re-parented, reordered (anything that bumps Transform::Version()) or moved with an
// ancestor, or had its object's layer set. A consumer that used to compare the version of every
// transform it knows each step then looks only at those.
//
// The one rule: a transform is reported whenever its version moved or its layer was set after the
// last Take(), so comparing the versions of what Take() returns sees every change the full walk
// would have seen. Reporting more than changed is allowed (a layer set to its own value).
//
// A world has room for eight feeds. Watching is not counted: the consumer watches a transform
// once and stops watching it once, before the transform is destroyed.
class TransformFeed {
public:
    explicit TransformFeed(World& world);
    ~TransformFeed();
    TransformFeed(const TransformFeed&) = delete;
    TransformFeed& operator=(const TransformFeed&) = delete;

    void Watch(Transform& transform);
    void Unwatch(Transform& transform);
    // Reports the transform at the next Take() as though it had changed (when watched).
    void Touch(Transform& transform);
    // The watched transforms that changed since the last call, each once, into `out` (cleared
    // first); the feed then starts afresh. Swaps storage with `out`, so steady use allocates nothing.
    void Take(std::vector<Transform*>& out);

    // A watched transform has room for one feed's index (a consumer's table slot), so a reported
    // transform leads to its records without a lookup. Setting it while another feed that still
    // watches the transform holds it is an InvalidOperationError. Tag returns NoTag when this
    // feed set none; a value left by an earlier feed with the same bit may remain, so a consumer
    // checks that the slot it names is the transform's.
    static constexpr uint32_t NoTag = UINT32_MAX;
    void SetTag(Transform& transform, uint32_t tag);
    uint32_t Tag(const Transform& transform) const;

    // How many times any object's layer was set, in the process. A consumer that keeps layers of
    // its own (the render system's culling) re-reads them when this moved, and can then take a
    // reported transform for a move alone.
    static uint64_t LayerSets();
    static void NoteLayerSet();

private:
    friend class Transform;
    void Queue(Transform& transform);

    World* _world;
    uint8_t _bit = 0;
    std::vector<Transform*> _changed;
};

}  // namespace engine
