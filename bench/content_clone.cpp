// Cloning a 50-object template (two components per object, references inside the hierarchy and
// one leaving it) against making the same objects in code (goal <= 2x).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "BenchSupport.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/ComponentRegistry.h"

using namespace engine;

namespace {

constexpr int Groups = 7;  // root + 7 groups of 1 + 6 leaves = 50 objects
constexpr int Leaves = 6;
// Hierarchies kept alive before an untimed clean-up, so the sweep holds at most 100 x 50 = 5,000
// objects at once.
constexpr int ClonesPerSweep = 100;

class Spin : public Component {
public:
    float speed = 0;
    Vector3 axis;
    bool reverse = false;
    static void DeclareFields(Declaration<Spin>& d) {
        d.Field("speed", &Spin::speed).Field("axis", &Spin::axis).Field("reverse", &Spin::reverse);
    }
};

// Carries a reference to an object and one to a component, so both kinds are part of what is
// measured.
class Link : public Component {
public:
    Ref<SceneObject> target;
    Ref<Spin> spin;
    int32_t order = 0;
    static void DeclareFields(Declaration<Link>& d) {
        d.Field("target", &Link::target).Field("spin", &Link::spin).Field("order", &Link::order);
    }
};

GR_REGISTER_COMPONENT(Spin);
GR_REGISTER_COMPONENT(Link);

// The target goes into the text as it is, so the caller passes finished JSON: a quoted id, or an
// object that names another template. The order serves twice, as the x position and as Link's
// order. With empty children the key is left out.
std::string ObjectJson(const std::string& id, const char* name, const std::string& target, int order,
                       const std::string& children) {
    // Doubled braces are fmt's escape for literal ones. For id g2l3 and order 3 the position is
    // [3, 1, 0], the Spin's id is g2l3s, and the Link beside it names that same id.
    return fmt::format(R"({{"id": "{0}", "name": "{1}", "transform": {{"position": [{3}, 1, 0]}}, "components": [)"
                       R"({{"type": "Spin", "id": "{0}s", "fields": {{"speed": 90, "axis": [0, 1, 0]}}}}, )"
                       R"({{"type": "Link", "fields": {{"target": {2}, "spin": "{0}s", "order": {3}}}}}]{4}}})",
                       id, name, target, order,
                       children.empty() ? std::string() : fmt::format(R"(, "children": [{}])", children));
}

// Builds the text from the inside out, since a group's JSON needs its leaves first. Leaves target
// their group and groups target the root. The result is the folder above resources, which the
// caller hands to AssetDirectory.
std::filesystem::path WriteTemplate() {
    const auto root = std::filesystem::temp_directory_path() / "gear-runner-bench-content";
    std::filesystem::create_directories(root / "resources" / "Templates");
    std::string groups;
    for (int g = 0; g < Groups; ++g) {
        std::string leaves;
        for (int l = 0; l < Leaves; ++l) {
            if (l > 0) leaves += ", ";
            leaves += ObjectJson(fmt::format("g{}l{}", g, l), "Leaf", fmt::format(R"("g{}")", g), l, "");
        }
        if (g > 0) groups += ", ";
        groups += ObjectJson(fmt::format("g{}", g), "Group", R"("root")", g, leaves);
    }
    // The stream is a temporary, so it is flushed and closed when this statement ends, before the
    // template is loaded.
    std::ofstream(root / "resources" / "Templates" / "Bench.json")
        << "{\"root\": " << ObjectJson("root", "Root", R"({"template": "Templates/Other"})", 0, groups) << "}";
    std::ofstream(root / "resources" / "Templates" / "Other.json") << R"({"root": {"name": "Other"}})";
    return root;
}

// Has to set the same values as ObjectJson, or the two benchmarks would no longer make equal
// objects. Here too reverse keeps its initial value.
SceneObject& Make(World& world, const char* name, Transform* parent, float x, SceneObject* target, int order) {
    SceneObject& o = world.CreateObject(name, parent);
    o.GetTransform().SetLocalPosition({x, 1, 0});
    Spin& s = o.AddComponent<Spin>();
    s.speed = 90;
    s.axis = {0, 1, 0};
    Link& l = o.AddComponent<Link>();
    l.target = target;
    l.spin = &s;
    l.order = order;
    return o;
}

// The same 50 objects, made by hand.
SceneObject& BuildInCode(World& world, SceneObject& other) {
    SceneObject& root = Make(world, "Root", nullptr, 0, &other, 0);
    for (int g = 0; g < Groups; ++g) {
        SceneObject& group = Make(world, "Group", &root.GetTransform(), static_cast<float>(g), &root, g);
        for (int l = 0; l < Leaves; ++l) Make(world, "Leaf", &group.GetTransform(), static_cast<float>(l), &group, l);
    }
    return root;
}

// Times make, which has to return a reference to the root it made, because the address is kept for
// the later destruction. Roots left over from an incomplete batch stay in the world until it goes.
template <class F>
void Sweep(benchmark::State& state, World& world, F&& make) {
    std::vector<SceneObject*> made;
    // Reserved up front so that growing the vector never falls into the timed part.
    made.reserve(ClonesPerSweep);
    for (auto _ : state) {
        made.push_back(&make());
        if (made.size() == ClonesPerSweep) {
            // Destruction and the frame after it are kept out of the figure, which covers making
            // objects only.
            state.PauseTiming();
            for (SceneObject* o : made) Object::DestroyImmediate(o);
            made.clear();
            world.Frame();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = 1 + Groups * (1 + Leaves);
}

void BM_CloneTemplate(benchmark::State& state) {
    Log::SetEcho(false);
    AssetDirectory::SetRoot(WriteTemplate());
    ManualClock clock;
    World world(clock);
    // Loaded once before the sweep, so reading the file is not timed. The asset root must be set
    // by then.
    Template& t = *Resources::Load("Templates/Bench");
    // The return type is spelled out because a lambda would otherwise deduce a value, and Sweep
    // needs the address of the real object.
    Sweep(state, world, [&]() -> SceneObject& { return t.Instantiate(); });
}

void BM_BuildInCode(benchmark::State& state) {
    Log::SetEcho(false);
    ManualClock clock;
    World world(clock);
    // Stands in for the object of the second template. It is made before timing and never joins
    // the sweep's list, so it outlives every batch.
    SceneObject& other = world.CreateObject("Other");
    Sweep(state, world, [&]() -> SceneObject& { return BuildInCode(world, other); });
}

BENCHMARK(BM_BuildInCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloneTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The names must match the registered benchmarks; the first is divided by the second.
    return bench::RunWithRatios(argc, argv,
                                {{"clone of a 50-object template / the same made in code", "BM_CloneTemplate",
                                  "BM_BuildInCode", 2.0}});
}
