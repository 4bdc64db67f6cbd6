// Loading a scene file: a generated scene of 2,000 objects with 4 components each, against
// parsing the same text into the same JSON type by the same call the loader makes (goal <= 3x),
// so the ratio is what the loader adds to its own parse: making every object and component,
// reading every field and resolving references by id.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BenchSupport.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/JsonValues.h"

using namespace engine;

namespace {

// With four components each, one load makes 2,000 objects and 8,000 components.
constexpr int Objects = 2000;

enum class Lane : int32_t { Left = 0, Middle = 1, Right = 2 };
// Ties each enumerator to the name used in the JSON, where a lane is written as "Right" and not as
// 2.
inline void DeclareEnum(EnumDeclaration<Lane>& e) {
    e.Value("Left", Lane::Left).Value("Middle", Lane::Middle).Value("Right", Lane::Right);
}

// Mixes a float, a vector, a bool and an enum. The generated speed, loop and lane all differ from
// the initial values here, so reading them really changes the component.
class Mover : public Component {
public:
    float speed = 0;
    Vector3 direction;
    bool loop = false;
    Lane lane = Lane::Middle;
    static void DeclareFields(Declaration<Mover>& d) {
        d.Field("speed", &Mover::speed)
            .Field("direction", &Mover::direction)
            .Field("loop", &Mover::loop)
            .Field("lane", &Mover::lane);
    }
};

class Health : public Component {
public:
    int32_t hp = 0;
    float regen = 0;
    std::string label;
    static void DeclareFields(Declaration<Health>& d) {
        d.Field("hp", &Health::hp).Field("regen", &Health::regen).Field("label", &Health::label);
    }
};

// The one component with a list field; the scene gives it four tags, the last being the object's
// own index.
class Tagger : public Component {
public:
    std::vector<int32_t> tags;
    Color tint;
    static void DeclareFields(Declaration<Tagger>& d) { d.Field("tags", &Tagger::tags).Field("tint", &Tagger::tint); }
};

// Both references are written as ids in the scene: next names another object, mover the Mover on
// the same object.
class Linker : public Component {
public:
    Ref<SceneObject> next;
    Ref<Mover> mover;
    float weight = 0;
    static void DeclareFields(Declaration<Linker>& d) {
        d.Field("next", &Linker::next).Field("mover", &Linker::mover).Field("weight", &Linker::weight);
    }
};

GR_REGISTER_COMPONENT(Mover);
GR_REGISTER_COMPONENT(Health);
GR_REGISTER_COMPONENT(Tagger);
GR_REGISTER_COMPONENT(Linker);

// Writes a flat list of objects without children. The next references form a ring, and except for
// the last object each one names an id that comes later in the text, so it cannot be resolved in
// plain reading order.
std::string GenerateScene() {
    std::string s = "{\"version\": 1, \"objects\": [\n";
    for (int i = 0; i < Objects; ++i) {
        // The separator goes before each object but the first, as JSON allows no trailing comma.
        if (i > 0) s += ",\n";
        // For i = 1999 the position is [4, 0.5, 5997], the rotation about y 199, hp 2099, and next
        // wraps round to o0.
        s += fmt::format(
            R"({{"id": "o{0}", "name": "Object {0}", "transform": {{"position": [{1}, 0.5, {2}], "rotation": [0, {3}, 0], "scale": [1, 1, 1]}}, "components": [)"
            R"({{"type": "Mover", "id": "o{0}m", "fields": {{"speed": 4.5, "direction": [0, 0, 1], "loop": true, "lane": "Right"}}}},)"
            R"({{"type": "Health", "fields": {{"hp": {4}, "regen": 0.25, "label": "unit o{0}"}}}},)"
            R"({{"type": "Tagger", "fields": {{"tags": [1, 2, 3, {0}], "tint": [1, 0.5, 0.25, 1]}}}},)"
            R"({{"type": "Linker", "fields": {{"next": "o{5}", "mover": "o{0}m", "weight": 1.5}}}}]}})",
            i, i % 7, i * 3, i % 360, 100 + i, (i + 1) % Objects);
    }
    s += "\n]}\n";
    return s;
}

// Generated on the first call and kept, so both benchmarks work on the same bytes. They call it
// before their loops, which keeps the generation out of the timing.
const std::string& SceneText() {
    static const std::string text = GenerateScene();
    return text;
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = SceneText();
    for (auto _ : state) {
        // The parsed value lives inside the loop body, so its destruction is timed along with the
        // parse.
        json::Json parsed = json::Parse(text, "generated.json");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Each pass loads into a world emptied of the previous pass's objects; otherwise they would pile
// up by 2,000 a pass and the later loads would run in an ever fuller world.
void BM_LoadScene(benchmark::State& state) {
    const std::string& text = SceneText();
    Log::SetEcho(false);
    ManualClock clock;
    World world(clock);
    for (auto _ : state) {
        auto roots = SceneLoader::LoadText(text, "generated.json");
        benchmark::DoNotOptimize(roots.data());
        // Only the load counts; tearing the scene down is left out of the time.
        state.PauseTiming();
        for (SceneObject* r : roots) Object::DestroyImmediate(r);
        world.Frame();  // releases the memory of the destroyed objects
        state.ResumeTiming();
    }
    // Counts the same text size as the parse benchmark, so the two throughputs can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["objects"] = Objects;
}

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Divides the load time by the parse time, with 3.0 as the goal. The names must match the
    // functions registered above.
    return bench::RunWithRatios(argc, argv,
                                {{"scene load (2000 objects x 4 components) / its JSON parse", "BM_LoadScene",
                                  "BM_ParseOnly", 3.0}});
}
