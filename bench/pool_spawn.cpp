// Showing a 20-object popup and taking it away again: spawned from the pool and given back,
// against cloned from its template and destroyed (goal <= 0.1x). Both run a frame every 64
// showings, so the clone's deferred destruction is paid inside the measurement, as in a level.
#include <string>

#include "BenchSupport.h"
#include "engine/content/Cloner.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/components/SpriteRenderer.h"
#include "library/pool/Pool.h"
#include "library/pool/PoolItem.h"

using namespace engine;

namespace {

constexpr int Objects = 20;
constexpr int ShowingsPerFrame = 64;

// A root with a sprite and the pool item, and 19 sprites below it (two rows), inactive as a
// template's prototype waits.
library::PoolItem& MakePopup(World& world) {
    SceneObject& root = world.CreateObject("Popup");
    root.SetActive(false);
    root.AddComponent<SpriteRenderer>();
    for (int i = 1; i < Objects; ++i) {
        Transform* parent =
            i < 10 ? &root.GetTransform() : &root.GetTransform().GetChild((i - 10) % 9).Owner().GetTransform();
        SceneObject& part = world.CreateObject("Part " + std::to_string(i), parent);
        part.GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
        part.AddComponent<SpriteRenderer>();
    }
    return root.AddComponent<library::PoolItem>();
}

template <class F>
void Showings(benchmark::State& state, World& world, ManualClock& clock, F&& showAndTakeAway) {
    const bench::AllocationScope allocations;
    int n = 0;
    for (auto _ : state) {
        showAndTakeAway();
        if (++n % ShowingsPerFrame == 0) {
            clock.Advance(1.0 / 60.0);
            world.Frame();
        }
    }
    state.counters["allocs_per_showing"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
    state.counters["objects"] = Objects;
}

void BM_CloneAndDestroy(benchmark::State& state) {
    Log::SetEcho(false);
    ManualClock clock;
    World world(clock);
    library::PoolItem& original = MakePopup(world);
    Showings(state, world, clock, [&] {
        SceneObject& clone = Cloner::Clone(original.Owner());
        clone.SetActive(true);
        Object::Destroy(clone);
    });
}

void BM_SpawnAndUnspawn(benchmark::State& state) {
    Log::SetEcho(false);
    ManualClock clock;
    World world(clock);
    library::PoolItem& original = MakePopup(world);
    library::Pool& pool = library::Pool::Instance();
    pool.Preload(original, 1, true, -1);
    Showings(state, world, clock, [&] {
        library::PoolItem& copy = pool.Spawn(original);
        pool.Unspawn(copy);
    });
}

BENCHMARK(BM_CloneAndDestroy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnAndUnspawn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"spawn + unspawn of a 20-object popup / clone + destroy", "BM_SpawnAndUnspawn",
                                  "BM_CloneAndDestroy", 0.1}});
}
