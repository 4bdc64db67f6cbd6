#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace engine {

using detail::NoIndex;
using detail::TweenCold;
using detail::TweenHot;
using detail::TweenId;
using detail::TweenState;
namespace Flag = detail::TweenFlag;

namespace {

TweenManager* gInstance = nullptr;
// Serials are shared by every world of the process, so a handle kept across a world restart can
// never match a record of the new world.
uint32_t gSerial = 0;

// Serials use 31 bits; an ended record keeps its serial with the top bit set until it is released.
constexpr uint32_t EndedBit = 0x80000000u;

uint32_t NextSerial() {
    gSerial = (gSerial + 1) & ~EndedBit;
    if (gSerial == 0) gSerial = 1;
    return gSerial;
}

void CheckSeconds(float seconds, const char* what) {
    if (!std::isfinite(seconds) || seconds < 0.0f)
        throw ArgumentOutOfRangeError(std::string(what) + " must be a finite number of seconds, 0 or more, not " +
                                      std::to_string(seconds) + ".");
}

}  // namespace

const Object* TweenManager::TargetOf(uint32_t index) {
    if (!(Hot(index).flags & Flag::HasTarget)) return nullptr;
    const TweenCold& c = Cold(index);
    return ObjectTable::Resolve(c.targetSlot, c.targetGeneration);
}

bool TweenManager::TargetGone(uint32_t index) {
    return (Hot(index).flags & Flag::HasTarget) && TargetOf(index) == nullptr;
}

void TweenManager::SetDuration(TweenHot& h, float duration) {
    h.duration = duration;
    if (!(duration > 0.0f)) {
        h.inverseDuration = 0.0f;
        return;
    }
    // Rounded up if need be, so that reaching the duration always reads as the end.
    float inverse = 1.0f / duration;
    if (duration * inverse < 1.0f) inverse = std::nextafter(inverse, Math::Infinity);
    h.inverseDuration = inverse;
}

TweenManager::Guard::~Guard() {
    if (--manager._depth > 0) return;
    // Releasing runs destructors of user callables; keep the depth raised meanwhile so a release
    // they cause joins the list instead of recursing.
    ++manager._depth;
    while (!manager._pendingRelease.empty()) {
        const uint32_t index = manager._pendingRelease.back();
        manager._pendingRelease.pop_back();
        manager.ReleaseNow(index);
    }
    --manager._depth;
}

TweenManager::TweenManager() : _time(&World::Current().GetTime()) {
    gInstance = this;
    Grow(BlockSize);
}

TweenManager::~TweenManager() {
    for (std::size_t i = 0; i < _slots; ++i) {
        TweenHot& h = Hot(static_cast<uint32_t>(i));
        TweenCold& c = Cold(static_cast<uint32_t>(i));
        if (h.state != TweenState::Free && c.destroy != nullptr) c.destroy(h, c);
    }
    if (gInstance == this) gInstance = nullptr;
}

TweenManager* TweenManager::Instance() { return gInstance; }

TweenCold& detail::ColdRecord(uint32_t index) { return gInstance->Cold(index); }

TweenManager& TweenManager::Current() {
    if (gInstance != nullptr) return *gInstance;
    return World::Current().GetOrAddSystem<TweenManager>({FramePhase::AfterFrame});
}

void TweenManager::Grow(std::size_t slots) {
    const std::size_t blocks = (slots + BlockSize - 1) / BlockSize;
    if (blocks <= _hot.size()) return;
    const auto firstNew = static_cast<uint32_t>(_hot.size() * BlockSize);
    // One allocation for all the new blocks: a step then walks one stretch of memory.
    const std::size_t added = blocks - _hot.size();
    _hotChunks.push_back(std::make_unique<HotBlock[]>(added));
    _coldChunks.push_back(std::make_unique<ColdBlock[]>(added));
    for (std::size_t k = 0; k < added; ++k) {
        _hot.push_back(&_hotChunks.back()[k]);
        _cold.push_back(&_coldChunks.back()[k]);
    }
    const auto end = static_cast<uint32_t>(_hot.size() * BlockSize);
    // The new slots go under the free ones and are handed out lowest first, so tweens made
    // together sit side by side in memory and a step walks them in order.
    _free.insert(_free.begin(), end - firstNew, 0u);
    for (uint32_t i = 0; i < end - firstNew; ++i) _free[i] = end - 1 - i;
    _slots = _hot.size() * BlockSize;
    _free.reserve(_slots);
    _pendingRelease.reserve(_slots);
    // Stale entries (tweens killed between steps) stay until the next step; leave room for them.
    const Entry* const before = _active.data();
    _active.reserve(_slots * 2);
    if (_active.data() != before) {
        // Grown from a setter or callback (SetCapacity) while the step walks the list: it re-bases.
        _activeGrew = true;
        if (_run != nullptr) _run->left = 1;
    }
}

void TweenManager::SetCapacity(std::size_t tweens, std::size_t sequences) {
    _requested = tweens + sequences;
    Grow(_requested);
}

void TweenManager::SetDefaultEase(Ease ease) {
    const auto value = static_cast<int32_t>(ease);
    if (value <= static_cast<int32_t>(Ease::Unset) || value >= static_cast<int32_t>(Ease::InternalZero))
        throw ArgumentOutOfRangeError("The default ease must be one of the easing curves, not " +
                                      std::to_string(value) + ".");
    _defaultEase = ease;
}

// ---------------------------------------------------------------- records

TweenHot* TweenManager::AllocateRecord(float duration, const Object* target, uint32_t& index) {
    CheckSeconds(duration, "A tween's duration");
    if (target != nullptr && !Object::Alive(target)) return nullptr;
    if (_free.empty()) {
        const std::size_t grown = _slots * 2;
        Log::Warning("Tweens: all " + std::to_string(_slots) + " tween records are in use; the pool grows to " +
                     std::to_string(grown) + ". Raise Tweens::SetCapacity at start-up so that play does not allocate.");
        Grow(grown);
    }
    index = _free.back();
    _free.pop_back();
    TweenHot& h = Hot(index);
    TweenCold& c = Cold(index);
    h.elapsed = 0;
    SetDuration(h, duration);
    h.serial = NextSerial();
    h.flags = Flag::Fresh;
    h.state = TweenState::Playing;
    h.ease = static_cast<uint8_t>(_defaultEase);
    h.step = nullptr;
    if (target != nullptr) {
        h.flags |= Flag::HasTarget;
        c.targetSlot = target->SlotIndex();
        c.targetGeneration = target->SlotGeneration();
    } else {
        c.targetSlot = 0;
        c.targetGeneration = 0;
    }
    c.madeAtScaled = _time->time;
    c.madeAtReal = _time->unscaledTime;
    c.overshoot = 1.70158f;
    c.period = 0;
    c.insertTime = 0;
    c.parent = NoIndex;
    c.firstChild = NoIndex;
    c.lastChild = NoIndex;
    c.nextSibling = NoIndex;
    c.valueType = detail::TweenValueType::None;
    c.apply = nullptr;
    c.start = nullptr;
    c.destroy = nullptr;
    _active.push_back({&h, index, h.serial});
    _activeGrew = true;
    if (_run != nullptr) _run->left = 1;
    ++_used;
    return &h;
}

TweenHot* TweenManager::Find(TweenId id) {
    if (id.serial == 0 || id.index >= _slots) return nullptr;
    TweenHot& h = Hot(id.index);
    return Alive(h, id.serial) ? &h : nullptr;
}

void TweenManager::Release(uint32_t index) {
    if (_depth > 0)
        _pendingRelease.push_back(index);
    else
        ReleaseNow(index);
}

void TweenManager::ReleaseNow(uint32_t index) {
    TweenHot& h = Hot(index);
    TweenCold& c = Cold(index);
    if (h.state == TweenState::Free) return;
    for (uint32_t child = c.firstChild; child != NoIndex;) {
        const uint32_t next = Cold(child).nextSibling;
        ReleaseNow(child);
        child = next;
    }
    if (c.destroy != nullptr) c.destroy(h, c);
    c.destroy = nullptr;
    c.start = nullptr;
    c.firstChild = c.lastChild = NoIndex;
    c.onComplete.Reset();
    c.onUpdate.Reset();
    c.onKill.Reset();
    h.state = TweenState::Free;
    h.serial = 0;
    h.flags = 0;
    h.step = nullptr;
    c.apply = nullptr;
    _free.push_back(index);
    --_used;
}

// ---------------------------------------------------------------- stepping

void TweenManager::OnPhase(FramePhase phase) {
    if (phase == FramePhase::AfterFrame) Update(_time->deltaTime, _time->unscaledDeltaTime);
}

void TweenManager::OnComponentStopped(Component&) {
    // Something was disabled, deactivated or destroyed: before the next step, look for tweens
    // whose target is gone, so the fast path never has to.
    _sweepNeeded = true;
}

void TweenManager::OnBeforeRelease() { EndTweensOfDestroyedTargets(); }

void TweenManager::EndTweensOfDestroyedTargets() {
    // Also run before destroyed objects lose their memory, so no setter ever writes into freed
    // memory (an object destroyed while inactive stops no component and sends no notice).
    _sweepNeeded = false;
    Guard guard(*this);
    const std::size_t n = _active.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = _active[i];
        const TweenHot& h = Hot(e.index);
        if (Alive(h, e.serial) && !(h.flags & Flag::InSequence) && TargetGone(e.index)) End(e.index, false);
    }
}

// The list may have moved (a callback made tweens): the same places in its new storage.
inline void TweenManager::Rebase(Entry*& base, Entry*& p, Entry*& kept, Entry*& end) {
    Entry* const moved = _active.data();
    p = moved + (p - base);
    kept = moved + (kept - base);
    end = moved + _active.size();
    base = moved;
    _activeGrew = false;
}

void TweenManager::Update(float scaledDelta, float realDelta) {
    if (_sweepNeeded) EndTweensOfDestroyedTargets();
    Guard guard(*this);
    using detail::ClockBit;
    using detail::FastFlags;
    using detail::FastMask;
    static_assert(Flag::RealTime == 2, "the clock is picked by bit 33 of the head word");
    const float deltas[2] = {scaledDelta, realDelta};
    // Pointer loop, compacting as it goes: callbacks may make tweens, which join this same pass
    // (the list may then move, so the pointers are re-based on its new storage). A tween on the
    // fast path hands the list to its kind's step loop, which goes on through the tweens of the
    // same kind after it (tweens made together are usually of one kind), so a run of them costs
    // one indirect call rather than one each. The try sits outside the inner loop so the common
    // path pays nothing for it; the pointers live outside it so that the handler knows which
    // tween threw.
    Entry* entries = _active.data();
    Entry* p = entries;
    Entry* kept = entries;
    Entry* end = entries + _active.size();
    detail::TweenRun run{};
    detail::TweenRun* const outer = _run;  // a setter may step the tweens itself
    bool inRun = false;
    _activeGrew = false;
    while (p != end) {
        try {
            while (p != end) {
                TweenHot& h = *p->hot;
                const uint64_t head = HeadWord(h);
                const float delta = deltas[(head >> 33) & 1];
                // A bound tween's target is not looked at here: the sweep above and the one before
                // memory is released end the tweens of destroyed targets.
                if ((head & FastMask) == (p->serial | FastFlags) && h.elapsed + delta < h.duration && h.step != nullptr)
                    [[likely]] {
                    run.p = p;
                    run.kept = kept;
                    run.left = static_cast<std::size_t>(end - p);
                    run.delta = delta;
                    run.flags = FastFlags | (head & ClockBit);
                    inRun = true;
                    _run = &run;
                    h.step(run);
                    _run = outer;
                    inRun = false;
                    p = run.p;
                    kept = run.kept;
                    if (_activeGrew) [[unlikely]]
                        Rebase(entries, p, kept, end);
                    continue;
                }
                const Entry e = *p;
                ++p;
                // An ended record's serial carries the Ended bit, so this also skips it.
                if (h.serial != e.serial || (h.flags & Flag::InSequence)) continue;
                StepGeneral(e.index, h, delta);
                Rebase(entries, p, kept, end);
                if (Alive(h, e.serial) && !(h.flags & Flag::InSequence)) *kept++ = e;
            }
        } catch (...) {
            // From a step loop, the entry that threw is run.p; from the general step, the one
            // before p.
            if (inRun) {
                _run = outer;
                p = run.p;
                kept = run.kept;
                inRun = false;
            } else {
                --p;
            }
            Rebase(entries, p, kept, end);
            const Entry e = *p;
            LogFailure(e.index);
            if (Alive(*e.hot, e.serial)) End(e.index, false);
            Rebase(entries, p, kept, end);
            ++p;
        }
    }
    _active.resize(static_cast<std::size_t>(kept - entries));
}

void TweenManager::StepGeneral(uint32_t index, TweenHot& h, float delta) {
    if (h.flags & Flag::Paused) {
        if (h.flags & Flag::Fresh) {
            // Time spent paused before its first step does not count.
            Cold(index).madeAtScaled = _time->time;
            Cold(index).madeAtReal = _time->unscaledTime;
        }
        return;
    }
    if (h.flags & Flag::Fresh) {
        // Made during this frame, before this step: no time has passed for it yet. Made after the
        // last step: the time since then.
        h.flags &= static_cast<uint16_t>(~Flag::Fresh);
        const TweenCold& c = Cold(index);
        const double since =
            (h.flags & Flag::RealTime) ? _time->unscaledTime - c.madeAtReal : _time->time - c.madeAtScaled;
        delta = since > 0.0 ? static_cast<float>(since) : 0.0f;
    }
    StepTop(index, h, delta);
}

void TweenManager::StepTop(uint32_t index, TweenHot& h, float delta) {
    if (TargetGone(index)) {
        End(index, false);
        return;
    }
    h.elapsed += delta;
    if (h.elapsed < 0.0f) return;
    const uint32_t serial = h.serial;
    if (Render(index, h, h.elapsed) && Alive(h, serial)) End(index, true);
}

float TweenManager::EaseAt(const TweenHot& h, uint32_t index, float t) {
    if (t >= 1.0f) return 1.0f;
    const auto ease = static_cast<Ease>(h.ease);
    if (h.flags & Flag::EaseParams) {
        const TweenCold& c = Cold(index);
        return EvaluateEase(ease, t, c.overshoot, c.period);
    }
    return EvaluateEase(ease, t);
}

bool TweenManager::Render(uint32_t index, TweenHot& h, float time) {
    if (h.flags & Flag::IsSequence) return RenderSequence(index, h, time);
    if (h.flags & Flag::IsCallback) return true;
    TweenCold& c = Cold(index);
    const uint32_t serial = h.serial;
    if (!(h.flags & Flag::Started)) {
        h.flags |= Flag::Started;
        if (c.start != nullptr) c.start(h, c);
        if (!Alive(h, serial)) return false;
    }
    const float t = time >= h.duration ? 1.0f : time / h.duration;
    if (c.apply != nullptr) {
        c.apply(h, index, EaseAt(h, index, t));
        if (!Alive(h, serial)) return false;
    }
    if (h.flags & Flag::HasUpdate) {
        c.onUpdate();
        if (!Alive(h, serial)) return false;
    }
    return t >= 1.0f;
}

bool TweenManager::RenderSequence(uint32_t index, TweenHot& h, float time) {
    const uint32_t serial = h.serial;
    h.flags |= Flag::Started;
    const float t = time >= h.duration ? 1.0f : time / h.duration;
    const bool atEnd = t >= 1.0f;
    const float position = atEnd ? h.duration : h.duration * EaseAt(h, index, t);
    for (uint32_t child = Cold(index).firstChild; child != NoIndex; child = Cold(child).nextSibling) {
        TweenHot& ch = Hot(child);
        if (ch.flags & Flag::Finished) continue;
        float local = position - Cold(child).insertTime;
        if (local < 0.0f) continue;
        // Rounding must not leave a child a hair short of its end when the sequence ends.
        if (atEnd && local < ch.duration) local = ch.duration;
        const uint32_t childSerial = ch.serial;
        if (TargetGone(child)) {
            End(child, false);
        } else {
            try {
                if (Render(child, ch, local) && Alive(ch, childSerial)) End(child, true);
            } catch (...) {
                if (!Alive(h, serial)) throw;
                LogFailure(child);
                if (Alive(ch, childSerial)) End(child, false);
            }
        }
        if (!Alive(h, serial)) return false;
    }
    if (h.flags & Flag::HasUpdate) {
        Cold(index).onUpdate();
        if (!Alive(h, serial)) return false;
    }
    return atEnd;
}

void TweenManager::End(uint32_t index, bool completed) {
    TweenHot& h = Hot(index);
    TweenCold& c = Cold(index);
    if (h.state != TweenState::Playing) return;
    Guard guard(*this);
    h.state = TweenState::Ended;
    h.serial |= EndedBit;
    if (h.flags & Flag::IsSequence) {
        for (uint32_t child = c.firstChild; child != NoIndex; child = Cold(child).nextSibling)
            if (!(Hot(child).flags & Flag::Finished)) End(child, false);
    }
    if (completed && c.onComplete) Call(c.onComplete, index);
    if (c.onKill) Call(c.onKill, index);
    if (h.flags & Flag::InSequence)
        h.flags |= Flag::Finished;
    else
        Release(index);
}

void TweenManager::CompleteNow(uint32_t index) {
    TweenHot& h = Hot(index);
    const uint32_t serial = h.serial;
    // Writing the end value into a destroyed object would be worse than not completing.
    if (TargetGone(index)) {
        End(index, false);
        return;
    }
    try {
        Render(index, h, h.duration);
    } catch (...) {
        LogFailure(index);
        if (Alive(h, serial)) End(index, false);
        return;
    }
    if (Alive(h, serial)) End(index, true);
}

void TweenManager::Call(InlineFunction<void()>& callback, uint32_t index) {
    try {
        callback();
    } catch (...) {
        LogFailure(index);
    }
}

void TweenManager::LogFailure(uint32_t index) {
    const Object* context = TargetOf(index);
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Exception(e, context);
    } catch (...) {
        Log::Exception("A tween callback threw a non-standard exception.", context);
    }
}

void TweenManager::Kill(TweenId id, bool complete) {
    if (Find(id) == nullptr) return;
    Guard guard(*this);
    if (complete)
        CompleteNow(id.index);
    else
        End(id.index, false);
}

int32_t TweenManager::KillTarget(const Object& target, bool complete) {
    Guard guard(*this);
    const uint32_t slot = target.SlotIndex();
    const uint32_t generation = target.SlotGeneration();
    int32_t count = 0;
    const std::size_t n = _active.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = _active[i];
        TweenHot& h = Hot(e.index);
        if (!Alive(h, e.serial) || (h.flags & Flag::InSequence) || !(h.flags & Flag::HasTarget)) continue;
        if (Cold(e.index).targetSlot != slot || Cold(e.index).targetGeneration != generation) continue;
        if (complete)
            CompleteNow(e.index);
        else
            End(e.index, false);
        ++count;
    }
    return count;
}

int32_t TweenManager::KillAll(bool complete) {
    Guard guard(*this);
    int32_t count = 0;
    const std::size_t n = _active.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry e = _active[i];
        TweenHot& h = Hot(e.index);
        if (!Alive(h, e.serial) || (h.flags & Flag::InSequence)) continue;
        if (complete)
            CompleteNow(e.index);
        else
            End(e.index, false);
        ++count;
    }
    return count;
}

bool TweenManager::IsTweening(const Object& target) const {
    const uint32_t slot = target.SlotIndex();
    const uint32_t generation = target.SlotGeneration();
    for (const Entry& e : _active) {
        const TweenHot& h = const_cast<TweenManager*>(this)->Hot(e.index);
        if (!Alive(h, e.serial) || (h.flags & Flag::InSequence) || !(h.flags & Flag::HasTarget)) continue;
        const TweenCold& c = const_cast<TweenManager*>(this)->Cold(e.index);
        if (c.targetSlot == slot && c.targetGeneration == generation) return true;
    }
    return false;
}

// ---------------------------------------------------------------- sequences

TweenId TweenManager::NewSequence() {
    uint32_t index = 0;
    TweenHot* h = AllocateRecord(0.0f, nullptr, index);
    h->flags |= Flag::IsSequence;
    h->ease = static_cast<uint8_t>(Ease::Linear);
    return {index, h->serial};
}

uint32_t TweenManager::NewCallbackRecord(InlineFunction<void()> callback) {
    uint32_t index = 0;
    TweenHot* h = AllocateRecord(0.0f, nullptr, index);
    h->flags |= Flag::IsCallback;
    h->ease = static_cast<uint8_t>(Ease::Linear);
    Cold(index).onComplete = std::move(callback);
    return index;
}

void TweenManager::Insert(TweenId sequence, float time, TweenId child) {
    TweenHot* ch = Find(child);
    if (ch == nullptr) return;  // already over (its target went away, or it was killed)
    TweenHot* s = Find(sequence);
    if (s == nullptr || !(s->flags & Flag::IsSequence)) {
        // The sequence it was meant for is gone; the tween must not play on its own.
        End(child.index, false);
        return;
    }
    if (!std::isfinite(time) || time < 0.0f)
        throw ArgumentOutOfRangeError("A tween is inserted into a sequence at a finite time of 0 or more, not " +
                                      std::to_string(time) + ".");
    if (ch->flags & Flag::InSequence) throw InvalidOperationError("The tween already belongs to a sequence.");
    if (ch->flags & Flag::Started)
        throw InvalidOperationError(
            "A tween that has started playing cannot join a sequence; insert it in the frame it is made.");
    for (uint32_t p = sequence.index; p != NoIndex; p = Cold(p).parent)
        if (p == child.index) throw InvalidOperationError("A sequence cannot contain itself.");

    TweenCold& cc = Cold(child.index);
    cc.insertTime = time + (ch->elapsed < 0.0f ? -ch->elapsed : 0.0f);
    ch->elapsed = 0.0f;
    ch->flags |= Flag::InSequence;
    ch->flags &= static_cast<uint16_t>(~Flag::Fresh);
    cc.parent = sequence.index;
    cc.nextSibling = NoIndex;
    TweenCold& sc = Cold(sequence.index);
    if (sc.lastChild == NoIndex)
        sc.firstChild = child.index;
    else
        Cold(sc.lastChild).nextSibling = child.index;
    sc.lastChild = child.index;

    // The sequence (and any sequence holding it) lasts until its last child ends.
    float end = cc.insertTime + ch->duration;
    for (uint32_t p = sequence.index; p != NoIndex; p = Cold(p).parent) {
        TweenHot& ph = Hot(p);
        if (end <= ph.duration) break;
        SetDuration(ph, end);
        end = Cold(p).insertTime + ph.duration;
    }
}

void TweenManager::Append(TweenId sequence, TweenId child) {
    TweenHot* s = Find(sequence);
    Insert(sequence, s != nullptr ? s->duration : 0.0f, child);
}

void TweenManager::AppendInterval(TweenId sequence, float seconds) {
    CheckSeconds(seconds, "An interval");
    TweenHot* s = Find(sequence);
    if (s == nullptr) return;
    float end = s->duration + seconds;
    for (uint32_t p = sequence.index; p != NoIndex; p = Cold(p).parent) {
        TweenHot& ph = Hot(p);
        if (end <= ph.duration) break;
        SetDuration(ph, end);
        end = Cold(p).insertTime + ph.duration;
    }
}

}  // namespace engine
