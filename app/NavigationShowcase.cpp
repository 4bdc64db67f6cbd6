/*
 * Builds a playable navigation test from code and keeps it moving. Starting up lays out the level,
 * hands its root to the navigation build, and then adds agents, which need the targets and the
 * navigation's agent radii. Which parent and layer an object gets decides whether it becomes part
 * of the mesh, so both matter as much as its position. Each frame then moves the targets along
 * fixed curves, switches crates on and off, and sends idle agents off again; positions and crate
 * states are computed from game time, not accumulated.
 */
#include "app/NavigationShowcase.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/navigation/Navigation.h"
#include "library/navigation/NavigationAgent.h"
#include "library/navigation/NavigationOffMeshLink.h"

using engine::Color;
using engine::PrimitiveType;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using library::NavigationAgent;

namespace {

// The level: 40 x 28 units, the channel across it at z 1 to 3.
constexpr float HalfWidth = 20.0f;
constexpr float SouthEdge = -14.0f;
constexpr float NorthEdge = 14.0f;
constexpr float ChannelSouth = 1.0f;
constexpr float ChannelNorth = 3.0f;
constexpr float WallHeight = 1.4f;
// Must run from west to east with more than PlankWidth between entries, because the hedge loop
// fills the stretches between them in this order.
constexpr std::array<float, 3> BridgeX{-14.0f, 1.0f, 15.0f};
constexpr float PlankWidth = 2.6f;
constexpr float HedgeHeight = 0.7f;
constexpr float HedgeThickness = 0.3f;

// Holds the full size, not half of it; Solid passes it on as the cube's scale.
struct Box {
    Vector3 centre;
    Vector3 size;
};

// Walls along the ground: centre (x, z) and size (x, z).
constexpr std::array<std::array<float, 4>, 9> Walls{{
    {-9, -6, 12, 0.6f},
    {7, -9.5f, 0.6f, 9},
    {13, -3, 9, 0.6f},
    {-15, -10.5f, 0.6f, 7},
    {-1, -11, 6, 0.6f},
    {-6, 8, 0.6f, 9},
    {8, 7, 12, 0.6f},
    {14, 11.5f, 0.6f, 5},
    {-14, 7.5f, 6, 0.6f},
}};

// Crates in the corridors, appearing and disappearing in turn.
constexpr std::array<std::array<float, 2>, NavigationShowcase::CrateCount> Crates{{
    {-4, -8.5f},
    {10, -6},
    {-12, -2},
    {1, 9},
    {12, 4.5f},
}};

// Indexed by agent size, 0 to 2.
const Color SizeColours[3] = {Color(0.98f, 0.82f, 0.2f, 1), Color(1.0f, 0.56f, 0.2f, 1), Color(0.9f, 0.22f, 0.25f, 1)};
const Color TargetColours[NavigationShowcase::TargetCount] = {Color(0.18f, 0.77f, 0.91f, 1),
                                                              Color(0.43f, 0.75f, 0.37f, 1),
                                                              Color(0.75f, 0.45f, 0.95f, 1),
                                                              Color(1.0f, 1.0f, 1.0f, 1)};

std::shared_ptr<engine::Material> Lit(const Color& colour) {
    auto m = std::make_shared<engine::Material>("Standard");
    m->SetColor(colour);
    return m;
}

// The position is relative to the parent; with a null parent it is a world position. No collider
// is added here, which is what Solid is for.
SceneObject& Part(const char* name, Transform* parent, PrimitiveType type, const Vector3& position,
                  const Vector3& scale, const std::shared_ptr<engine::Material>& material) {
    SceneObject& o = engine::Primitives::CreateObject(type, name, parent);
    o.GetTransform().SetLocalPosition(position);
    o.GetTransform().SetLocalScale(scale);
    o.GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    return o;
}

SceneObject& Solid(const char* name, Transform* parent, const Box& box, const std::shared_ptr<engine::Material>& m) {
    SceneObject& o = Part(name, parent, PrimitiveType::Cube, box.centre, box.size, m);
    o.AddComponent<engine::BoxCollider>();
    return o;
}

// Where target i stands at time t: loops of different sizes and speeds that cross the channel.
Vector3 TargetAt(int32_t i, float t) {
    // Depends only on i and t, so building and updating agree on where a target is. The phase and
    // speed differ per target: target 0 uses 0.11 and target 3 uses 0.20.
    const float phase = static_cast<float>(i) * 1.7f;
    const float speed = 0.11f + 0.03f * static_cast<float>(i);
    const float x = std::sin(t * speed * 2 + phase) * (HalfWidth - 3 - static_cast<float>(i));
    // Swings 11 either side of the channel's middle, from -9 to 13, inside the level. Values
    // strictly between 0 and 4 are then pushed out: 1.5 becomes 0, and target 0 at time 0 has z 2,
    // which becomes 4.
    float z = 2 + std::sin(t * speed * 3 + phase * 0.5f) * (NorthEdge - 3);
    // A target never hovers over the water: it hops from one bank to the other.
    if (z > ChannelSouth - 1 && z < ChannelNorth + 1) z = z < 2 ? ChannelSouth - 1 : ChannelNorth + 1;
    return Vector3(x, 0, z);
}

}  // namespace

void NavigationShowcase::OnStart() {
    // Has to come first: AddAgents dereferences the targets made here and needs the navigation
    // already built.
    BuildLevel();
    AddAgents();
}

void NavigationShowcase::BuildLevel() {
    SceneObject& level = SceneObject::Create("Level");
    _level = &level.GetTransform();
    Transform* root = &level.GetTransform();
    const auto grass = Lit(Color(0.55f, 0.78f, 0.48f, 1));
    const auto stone = Lit(Color(0.81f, 0.78f, 0.74f, 1));
    const auto mud = Lit(Color(0.55f, 0.4f, 0.26f, 1));
    const auto water = Lit(Color(0.29f, 0.56f, 0.85f, 1));
    const auto plank = Lit(Color(0.54f, 0.35f, 0.24f, 1));
    const auto crate = Lit(Color(0.85f, 0.62f, 0.3f, 1));

    // Two banks with the channel between them; the water lies well below, out of every mesh.
    const float southDepth = ChannelSouth - SouthEdge;
    const float northDepth = NorthEdge - ChannelNorth;
    // Centred at -0.1 and 0.2 thick, so the top is at y 0, the height that walls, planks and
    // targets are placed against. This bank spans z -14 to 1, the other 3 to 14.
    Solid("South Bank", root, {{0, -0.1f, SouthEdge + southDepth / 2}, {2 * HalfWidth, 0.2f, southDepth}}, grass);
    Solid("North Bank", root, {{0, -0.1f, ChannelNorth + northDepth / 2}, {2 * HalfWidth, 0.2f, northDepth}}, grass);
    Part("Water", nullptr, PrimitiveType::Cube, {0, -1.2f, (ChannelSouth + ChannelNorth) / 2},
         {2 * HalfWidth, 0.1f, ChannelNorth - ChannelSouth}, water);

    // Hedges along both banks, open at the bridges: an agent that heads straight for a target it
    // has no path to meets a hedge instead of the water.
    const auto hedge = Lit(Color(0.3f, 0.6f, 0.33f, 1));
    // Offset by half the thickness, so each hedge stands on its bank with its outer face flush
    // with the channel's edge.
    for (float edge : {ChannelSouth - HedgeThickness / 2, ChannelNorth + HedgeThickness / 2}) {
        float from = -HalfWidth;
        // Runs once more than there are bridges, for the stretch after the last one. From west to
        // east the hedges cover -20 to -15.3, -12.7 to -0.3, 2.3 to 13.7 and 16.3 to 20.
        for (std::size_t i = 0; i <= BridgeX.size(); ++i) {
            const float to = i < BridgeX.size() ? BridgeX[i] - PlankWidth / 2 : HalfWidth;
            Solid("Hedge", root, {{(from + to) / 2, HedgeHeight / 2, edge}, {to - from, HedgeHeight, HedgeThickness}},
                  hedge);
            if (i < BridgeX.size()) from = BridgeX[i] + PlankWidth / 2;
        }
    }

    for (const auto& w : Walls) Solid("Wall", root, {{w[0], WallHeight / 2, w[1]}, {w[2], WallHeight, w[3]}}, stone);

    // The mud: a mesh on the ground that the build reads as slow ground.
    SceneObject& mudPatch = Part("Mud", root, PrimitiveType::Plane, {-1.5f, 0.02f, -2.5f}, {0.9f, 1, 0.4f}, mud);
    // Holds a plain pointer to the patch's mesh filter; the list is passed to Build at the end of
    // this method.
    std::vector<engine::MeshFilter*> slowGround{mudPatch.GetComponent<engine::MeshFilter>()};

    // Bridges: planks the controllers walk on, left out of the build; a link carries the paths.
    SceneObject& links = SceneObject::Create("Links");
    for (float x : BridgeX) {
        // The extra 0.4 makes the plank overlap each bank by 0.2, and its top is level with
        // theirs, so a controller meets neither a gap nor a step.
        SceneObject& p = Solid("Plank", nullptr,
                               {{x, -0.1f, (ChannelSouth + ChannelNorth) / 2},
                                {PlankWidth, 0.2f, ChannelNorth - ChannelSouth + 0.4f}},
                               plank);
        // The build's layer mask leaves out this same layer; the two must change together.
        p.SetLayer(PlankLayer);
        // Rails keep a controller that cuts a corner on the plank.
        for (float side : {-1.0f, 1.0f}) {
            // Centred 0.1 outside the plank's edge and 0.2 wide, so the inner face lines up with
            // the edge and the full width stays walkable.
            SceneObject& rail =
                Solid("Rail", nullptr,
                      {{x + side * (PlankWidth / 2 + 0.1f), HedgeHeight / 2, (ChannelSouth + ChannelNorth) / 2},
                       {0.2f, HedgeHeight, ChannelNorth - ChannelSouth + 0.4f}},
                      plank);
            rail.SetLayer(PlankLayer);
        }
        SceneObject& start = SceneObject::Create("Link Start", &links.GetTransform());
        // Both ends stand 0.6 inside their bank, at z 0.4 and 3.6, because the link has to join
        // ground that is in the mesh.
        start.GetTransform().SetPosition({x, 0, ChannelSouth - 0.6f});
        SceneObject& end = SceneObject::Create("Link End", &links.GetTransform());
        end.GetTransform().SetPosition({x, 0, ChannelNorth + 0.6f});
        SceneObject& l = SceneObject::Create("Bridge Link", &links.GetTransform());
        // Kept inactive while its parts are added and set, so that nothing started by activation
        // sees a half-configured link.
        l.SetActive(false);
        l.GetTransform().SetPosition({x, 1, (ChannelSouth + ChannelNorth) / 2});
        auto& link = l.AddComponent<engine::OffMeshLink>();
        link.SetStartTransform(&start.GetTransform());
        link.SetEndTransform(&end.GetTransform());
        auto& zone = l.AddComponent<engine::CapsuleCollider>();
        zone.SetIsTrigger(true);
        zone.SetDirection(engine::CapsuleCollider::Direction::ZAxis);
        // Wider than the plank by 0.5 on each side. The height of 5 along Z reaches from z -0.5 to
        // 4.5, so the zone takes in both link ends; as a trigger it does not block anyone.
        zone.SetRadius(PlankWidth / 2 + 0.5f);
        zone.SetHeight(ChannelNorth - ChannelSouth + 3);
        l.AddComponent<library::NavigationOffMeshLink>();
        l.SetActive(true);
    }

    // Crates stand outside the level's root: they carve, they are not built in.
    SceneObject& crates = SceneObject::Create("Crates");
    for (int32_t i = 0; i < CrateCount; ++i) {
        const auto& c = Crates[static_cast<std::size_t>(i)];
        SceneObject& o = Solid("Crate", &crates.GetTransform(), {{c[0], 0.6f, c[1]}, {2.2f, 1.2f, 2.2f}}, crate);
        auto& obstacle = o.AddComponent<engine::NavMeshObstacle>();
        obstacle.SetShape(engine::NavMeshObstacleShape::Box);
        // The crate cuts its hole in the mesh at run time, so switching the object on and off in
        // OnFrame closes and reopens the corridor.
        obstacle.SetCarving(true);
        _crates[static_cast<std::size_t>(i)] = &o;
    }

    for (int32_t i = 0; i < TargetCount; ++i) {
        SceneObject& t = SceneObject::Create("Target");
        // The target itself stays at ground height, where agents are sent; only the beacon child
        // is raised.
        t.GetTransform().SetPosition(TargetAt(i, 0));
        Part("Beacon", &t.GetTransform(), PrimitiveType::Sphere, {0, 0.6f, 0}, {0.8f, 0.8f, 0.8f},
             Lit(TargetColours[i]));
        _targets[static_cast<std::size_t>(i)] = &t.GetTransform();
    }

    // Runs once everything under the root exists, since later additions would not be in this
    // build. The rectangle covers x -20 to 20 and z -14 to 14, and the mask keeps every layer
    // except the planks'.
    library::Navigation::Instance().Build(*root,
                                          engine::Rect(-HalfWidth, SouthEdge, 2 * HalfWidth, NorthEdge - SouthEdge),
                                          ~(1 << PlankLayer), &slowGround);
}

void NavigationShowcase::AddAgents() {
    for (int32_t i = 0; i < AgentCount; ++i) {
        // Four agents per size: 0 to 3 are small, 4 to 7 medium, 8 to 11 large. A higher
        // AgentCount would index past the three-entry size tables.
        const int32_t size = i / 4;
        const auto sizeType = static_cast<NavigationAgent::SizeType>(size);
        const float radius = library::Navigation::Instance().GetAgentRadius(sizeType);
        SceneObject& o = SceneObject::Create("Agent " + std::to_string(i));
        o.SetActive(false);
        // Spreads the agents from x -16 to 15.9. Even ones start on the south bank and odd ones on
        // the north.
        const float x = -16.0f + 2.9f * static_cast<float>(i);
        o.GetTransform().SetPosition({x, 0, i % 2 == 0 ? -12.5f : 12.0f});
        NavigationAgent& agent = o.AddComponent<NavigationAgent>();
        agent.SetSize(sizeType);
        agent.SetMoveSpeed(AgentSpeed[static_cast<std::size_t>(size)]);
        agent.SetTurnSpeed(360);
        agent.SetSmoothRotationTime(0.1f);
        agent.SetSlowCost(MudCost[static_cast<std::size_t>(size)]);
        agent.SetUsesUnstucking(true);
        const auto body = Lit(SizeColours[size]);
        // Scaled from the navigation's own radius, so the visible body is as wide as the space the
        // agent is planned with.
        Part("Body", &o.GetTransform(), PrimitiveType::Cylinder, {0, 0.8f, 0}, {2 * radius, 0.8f, 2 * radius}, body);
        Part("Nose", &o.GetTransform(), PrimitiveType::Cube, {0, 1.2f, radius}, {0.25f, 0.25f, 0.5f},
             Lit(Color(0.2f, 0.2f, 0.25f, 1)));
        // Activated only after size, speeds and costs are set, and before the first order to move.
        o.SetActive(true);
        // As sizes come in blocks of four, each target is chased by one agent of every size:
        // target 0 by agents 0, 4 and 8. OnFrame repeats this pairing by index, so the list must
        // keep its order.
        agent.MoveTo(*_targets[static_cast<std::size_t>(i % TargetCount)].Get(), true);
        _agents.emplace_back(&agent);
    }
}

void NavigationShowcase::OnFrame() {
    // The scale multiplies the whole elapsed time, and it drives the crates as well as the
    // targets; 0 holds both still.
    const float t = static_cast<float>(engine::Time::GameTime()) * _timeScale;
    for (int32_t i = 0; i < TargetCount; ++i)
        if (Transform* target = _targets[static_cast<std::size_t>(i)].Get()) target->SetPosition(TargetAt(i, t));
    for (int32_t i = 0; i < CrateCount; ++i) {
        SceneObject* crate = _crates[static_cast<std::size_t>(i)].Get();
        if (crate == nullptr) continue;
        // Each crate's cycle starts a little later than the one before.
        const float local = std::fmod(t + static_cast<float>(i) * CratePeriod * 2 / CrateCount, 2 * CratePeriod);
        // A full cycle is 10 seconds and each crate is 2 seconds ahead of the previous one. At
        // time 0 they stand at 0, 2, 4, 6 and 8, so the first three are up and the last two are
        // down.
        const bool up = local < CratePeriod;
        // Touches the object only when its state changes, not every frame.
        if (crate->ActiveSelf() != up) crate->SetActive(up);
    }
    // An agent that caught its target stops; it sets off again once the target has moved on.
    for (std::size_t i = 0; i < _agents.size(); ++i) {
        NavigationAgent* agent = _agents[i].Get();
        Transform* target = _targets[i % TargetCount].Get();
        if (agent != nullptr && target != nullptr && !agent->IsUpdatingMove()) agent->MoveTo(*target, true);
    }
}

void NavigationShowcase::DeclareFields(engine::Declaration<NavigationShowcase>& d) {
    // Only the time scale comes from scene data; the references are filled in at start.
    d.Field("_timeScale", &NavigationShowcase::_timeScale);
}

GR_REGISTER_COMPONENT(NavigationShowcase);
