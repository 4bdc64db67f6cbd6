#include "engine/core/TransformFeed.h"

#include <algorithm>
#include <atomic>

#include "engine/base/Errors.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
std::atomic<uint64_t> gLayerSets{0};
}  // namespace

uint64_t TransformFeed::LayerSets() { return gLayerSets.load(std::memory_order_relaxed); }
void TransformFeed::NoteLayerSet() { gLayerSets.fetch_add(1, std::memory_order_relaxed); }

TransformFeed::TransformFeed(World& world) : _world(&world) {
    for (int i = 0; i < World::TransformFeeds; ++i) {
        if (world._transformFeeds[i] != nullptr) continue;
        world._transformFeeds[i] = this;
        _bit = static_cast<uint8_t>(1u << i);
        return;
    }
    throw InvalidOperationError("A world has room for eight transform feeds, and all are taken.");
}

// The transforms still listed may be gone by now (the world is closing): they are not touched. A
// feed that later takes the same bit clears the stale mark when it starts watching one.
TransformFeed::~TransformFeed() {
    for (TransformFeed*& feed : _world->_transformFeeds)
        if (feed == this) feed = nullptr;
}

// A transform this feed does not watch is on none of its lists, so a listed mark it carries is a
// stale one left by an earlier feed with the same bit (its watch mark may be stale too).
void TransformFeed::Watch(Transform& transform) {
    transform._feedWatch |= _bit;
    transform._feedQueued &= static_cast<uint8_t>(~_bit);
}

void TransformFeed::Unwatch(Transform& transform) {
    transform._feedWatch &= static_cast<uint8_t>(~_bit);
    if (transform._feedQueued & _bit) {
        transform._feedQueued &= static_cast<uint8_t>(~_bit);
        std::erase(_changed, &transform);
    }
}

void TransformFeed::Touch(Transform& transform) {
    if ((transform._feedWatch & _bit) && !(transform._feedQueued & _bit)) Queue(transform);
}

void TransformFeed::Queue(Transform& transform) {
    transform._feedQueued |= _bit;
    _changed.push_back(&transform);
}

void TransformFeed::SetTag(Transform& transform, uint32_t tag) {
    if (transform._feedTagBit != 0 && transform._feedTagBit != _bit && (transform._feedWatch & transform._feedTagBit))
        throw InvalidOperationError("A transform has room for one feed's tag, and another feed holds it.");
    transform._feedTagBit = _bit;
    transform._feedTag = tag;
}

uint32_t TransformFeed::Tag(const Transform& transform) const {
    return transform._feedTagBit == _bit ? transform._feedTag : NoTag;
}

void TransformFeed::Take(std::vector<Transform*>& out) {
    out.clear();
    out.swap(_changed);
    for (Transform* t : out) t->_feedQueued &= static_cast<uint8_t>(~_bit);
}

}  // namespace engine
