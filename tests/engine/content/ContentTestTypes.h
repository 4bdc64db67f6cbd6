#pragma once

// Component classes that the content fixtures (tests/fixtures/content) name.

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/SceneEvent.h"

namespace contenttest {

// Hooks write here as "<object>.<hook>" so tests can see what ran and in which order.
std::vector<std::string>& Journal();

enum class Kind : int32_t { Bonus = 0, Malus = 1, Gear = 7 };
inline void DeclareEnum(engine::EnumDeclaration<Kind>& e) {
    e.Value("Bonus", Kind::Bonus).Value("Malus", Kind::Malus).Value("Gear", Kind::Gear);
}

enum class Sides : uint8_t { None = 0, Left = 1, Right = 2, Top = 4 };
inline void DeclareEnum(engine::EnumDeclaration<Sides>& e) {
    e.Flags()
        .Value("None", Sides::None)
        .Value("Left", Sides::Left)
        .Value("Right", Sides::Right)
        .Value("Top", Sides::Top);
}

struct Range {
    float Min = -1;
    float Max = std::numeric_limits<float>::quiet_NaN();
    static void DeclareFields(engine::Declaration<Range>& d);
};

class Spinner : public engine::Component {
public:
    float speed = 90;
    int32_t hits = 0;
    std::string lastWord;
    void Hit() { ++hits; }
    void AddHits(int32_t n) { hits += n; }
    void Say(const std::string& word) { lastWord = word; }
    int32_t Level() const { return level; }
    void SetLevel(int32_t l) {
        level = l;
        ++levelSets;
    }
    int32_t level = 0;
    int32_t levelSets = 0;
    void OnCreate() override { Journal().push_back(std::string(Owner().Name()) + ".create"); }
    static void DeclareFields(engine::Declaration<Spinner>& d);
};

// A field of every kind the declarations support.
class Pickup : public engine::Component {
public:
    Kind kind = Kind::Bonus;
    Sides sides = Sides::None;
    int32_t value = 1;
    uint8_t small = 0;
    int64_t big = 0;
    float radius = 0.5f;
    double precise = 0;
    bool magnetic = false;
    std::string label;
    engine::Vector3 offset;
    engine::Quaternion turn;
    engine::Color tint = engine::Color::White();
    std::vector<int32_t> weights;
    std::array<float, 3> steps{};
    std::optional<float> limit;
    Range range;
    std::vector<Range> ranges;
    std::map<std::string, std::string> config;
    engine::AnimationCurve curve;
    engine::Ref<engine::SceneObject> glow;
    engine::Ref<engine::Transform> anchor;
    engine::Ref<Spinner> spinner;
    engine::Ref<engine::Object> anything;
    std::vector<engine::Ref<engine::SceneObject>> targets;
    engine::SceneEvent<> onCollect;
    engine::SceneEvent<int32_t> onValue;

    // Seen by the creation hook: whether the whole hierarchy and every field were there.
    bool sawGlowAtCreate = false;
    float radiusAtCreate = 0;

    void Collect() {
        onCollect.Invoke();
        onValue.Invoke(value);
    }
    void OnCreate() override {
        sawGlowAtCreate = static_cast<bool>(glow);
        radiusAtCreate = radius;
        Journal().push_back(std::string(Owner().Name()) + ".create");
    }
    static void DeclareFields(engine::Declaration<Pickup>& d);
};

// A subclass that declares nothing of its own inherits Pickup's declaration.
class BigPickup : public Pickup {};

// A subclass with fields of its own on top of its base's.
class MagnetPickup : public Pickup {
public:
    float pull = 2;
    static void DeclareFields(engine::Declaration<MagnetPickup>& d);
};

// An asset type with a loader, for asset references.
class Sound : public engine::Asset {
public:
    using engine::Asset::Asset;
    std::string text;
};

class Speaker : public engine::Component {
public:
    engine::AssetRef<Sound> clip;
    engine::AssetRef<engine::Template> prefab;
    static void DeclareFields(engine::Declaration<Speaker>& d);
};

// A transform class with a setter that must see every change (as a UI element's anchors do).
class Panel final : public engine::Transform {
public:
    static engine::SceneObject& CreateObject(std::string name, engine::Transform* parent);
    engine::Vector2 Size() const { return _size; }
    void SetSize(engine::Vector2 size) {
        _size = size;
        ++setCount;
    }
    int setCount = 0;
    static void DeclareFields(engine::Declaration<Panel>& d);

private:
    Panel() = default;
    engine::Vector2 _size{10, 10};
};

// Not registered: it cannot be cloned.
class Unregistered : public engine::Component {};

void RegisterSoundLoader();

}  // namespace contenttest
