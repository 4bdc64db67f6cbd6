#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Ease.h"
#include "engine/tween/TweenControls.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

class Component;
class Object;

// The world's tween pool and its step. It plugs into the frame's AfterFrame phase; game code
// talks to it through Tweens and the handles.
//
// Records live in fixed blocks that never move, so a callback may make or kill tweens while the
// step runs. Ended records are released at once, except while user code of the tween module runs
// (a step, a callback): then they wait until it returns, so no callable is destroyed while it runs.
class TweenManager final : public WorldSystem {
public:
    TweenManager();
    ~TweenManager() override;

    // The current world's manager, or nullptr when it has none yet.
    static TweenManager* Instance();
    // The current world's manager, made on first use.
    static TweenManager& Current();

    void OnPhase(FramePhase phase) override;
    void OnComponentStopped(Component& component) override;
    void OnBeforeRelease() override;
    // Steps every playing tween by these seconds (scaled and real). The frame calls it.
    void Update(float scaledDelta, float realDelta);

    void SetCapacity(std::size_t tweens, std::size_t sequences);
    std::size_t Capacity() const { return _slots; }
    std::size_t ActiveCount() const { return _used; }
    Ease DefaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease);

    int32_t KillTarget(const Object& target, bool complete);
    int32_t KillAll(bool complete);
    bool IsTweening(const Object& target) const;

    // --- used by the handles
    detail::TweenHot* AllocateRecord(float duration, const Object* target, uint32_t& index);
    detail::TweenHot& Hot(uint32_t index) { return _hot[index >> BlockShift]->records[index & BlockMask]; }
    detail::TweenCold& Cold(uint32_t index) { return _cold[index >> BlockShift]->records[index & BlockMask]; }
    // The record if the handle still owns it and it has not ended.
    detail::TweenHot* Find(detail::TweenId id);
    void Kill(detail::TweenId id, bool complete);
    void Insert(detail::TweenId sequence, float time, detail::TweenId child);
    void Append(detail::TweenId sequence, detail::TweenId child);
    void AppendInterval(detail::TweenId sequence, float seconds);
    uint32_t NewCallbackRecord(InlineFunction<void()> callback);
    detail::TweenId NewSequence();

private:
    static constexpr uint32_t BlockShift = 8;
    static constexpr uint32_t BlockSize = 1u << BlockShift;
    static constexpr uint32_t BlockMask = BlockSize - 1;
    struct HotBlock {
        detail::TweenHot records[BlockSize];
    };
    struct ColdBlock {
        detail::TweenCold records[BlockSize];
    };
    using Entry = detail::TweenEntry;
    // Keeps releases waiting while user code runs; the last guard out releases them.
    struct Guard {
        explicit Guard(TweenManager& m) : manager(m) { ++m._depth; }
        ~Guard();
        TweenManager& manager;
    };

    void Grow(std::size_t slots);
    void EndTweensOfDestroyedTargets();
    void Rebase(Entry*& base, Entry*& p, Entry*& kept, Entry*& end);
    void StepGeneral(uint32_t index, detail::TweenHot& h, float delta);
    void StepTop(uint32_t index, detail::TweenHot& h, float delta);
    // Shows the tween at `time` seconds of its own play; true when that is its end.
    bool Render(uint32_t index, detail::TweenHot& h, float time);
    bool RenderSequence(uint32_t index, detail::TweenHot& h, float time);
    void End(uint32_t index, bool completed);
    void CompleteNow(uint32_t index);
    void Release(uint32_t index);
    void ReleaseNow(uint32_t index);
    void Call(InlineFunction<void()>& callback, uint32_t index);
    void LogFailure(uint32_t index);
    const Object* TargetOf(uint32_t index);
    bool TargetGone(uint32_t index);
    static void SetDuration(detail::TweenHot& h, float duration);
    float EaseAt(const detail::TweenHot& h, uint32_t index, float t);
    bool Alive(const detail::TweenHot& h, uint32_t serial) const {
        return h.serial == serial && h.state == detail::TweenState::Playing;
    }

    std::vector<std::unique_ptr<HotBlock[]>> _hotChunks;
    std::vector<std::unique_ptr<ColdBlock[]>> _coldChunks;
    std::vector<HotBlock*> _hot;
    std::vector<ColdBlock*> _cold;
    std::vector<uint32_t> _free;
    std::vector<Entry> _active;  // top-level tweens and sequences, in the order they were made
    std::vector<uint32_t> _pendingRelease;
    std::size_t _slots = 0;
    std::size_t _used = 0;
    std::size_t _requested = 0;  // the capacity the game asked for
    int32_t _depth = 0;
    bool _sweepNeeded = false;
    bool _activeGrew = false;
    detail::TweenRun* _run = nullptr;  // the step loop running now, told when tweens are made
    Ease _defaultEase = Ease::OutQuad;
    TimeState* _time = nullptr;
};

}  // namespace engine
