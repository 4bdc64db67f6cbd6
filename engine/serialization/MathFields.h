/*
 * Tells the generic JSON code how each math value is laid out by pairing written names with member
 * pointers. The type inside Declaration picks the DeclareFields overload. Types that end in
 * WrittenAsArray are stored by position, so the order of their Field calls is part of the file
 * format. AnimationCurve has no field list and goes through a temporary vector of Keyframe
 * instead.
 */
#pragma once

// Field declarations of the engine's math values, so that components can declare fields of these
// types like any other. Included by Declaration.h; nothing else needs to include it.

#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Keyframe.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector2Int.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector3Int.h"
#include "engine/math/Vector4.h"
#include "engine/serialization/Declaration.h"

namespace engine {

inline void DeclareFields(Declaration<Vector2>& d) {
    d.Field("x", &Vector2::x).Field("y", &Vector2::y).WrittenAsArray();
}
inline void DeclareFields(Declaration<Vector3>& d) {
    d.Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z).WrittenAsArray();
}
inline void DeclareFields(Declaration<Vector4>& d) {
    d.Field("x", &Vector4::x).Field("y", &Vector4::y).Field("z", &Vector4::z).Field("w", &Vector4::w).WrittenAsArray();
}
inline void DeclareFields(Declaration<Vector2Int>& d) {
    d.Field("x", &Vector2Int::x).Field("y", &Vector2Int::y).WrittenAsArray();
}
inline void DeclareFields(Declaration<Vector3Int>& d) {
    d.Field("x", &Vector3Int::x).Field("y", &Vector3Int::y).Field("z", &Vector3Int::z).WrittenAsArray();
}
// w comes last, so the rotation that turns nothing is 0, 0, 0, 1.
inline void DeclareFields(Declaration<Quaternion>& d) {
    d.Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w)
        .WrittenAsArray();
}

namespace detail {
// On text that FromHex rejects, returns false and leaves c as it was.
inline bool ColorFromHex(Color& c, std::string_view text) {
    auto parsed = Color::FromHex(text);
    if (parsed) c = *parsed;
    return parsed.has_value();
}
inline bool Color32FromHex(Color32& c, std::string_view text) {
    // Parsing goes through Color, so both colour types accept the same texts.
    auto parsed = Color::FromHex(text);
    if (parsed) c = parsed->ToColor32();
    return parsed.has_value();
}
}  // namespace detail

inline void DeclareFields(Declaration<Color>& d) {
    d.Field("r", &Color::r).Field("g", &Color::g).Field("b", &Color::b).Field("a", &Color::a).WrittenAsArray();
    d.ReadFromText<&detail::ColorFromHex>();
}
inline void DeclareFields(Declaration<Color32>& d) {
    d.Field("r", &Color32::r).Field("g", &Color32::g).Field("b", &Color32::b).Field("a", &Color32::a).WrittenAsArray();
    d.ReadFromText<&detail::Color32FromHex>();
}
// The last two numbers are sizes, not a far corner: 10, 20, 30, 40 starts at x 10 and is 30 wide.
inline void DeclareFields(Declaration<Rect>& d) {
    d.Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .WrittenAsArray();
}
inline void DeclareFields(Declaration<Bounds>& d) {
    d.Field("center", &Bounds::center).Field("extents", &Bounds::extents);
}
inline void DeclareFields(Declaration<Keyframe>& d) {
    d.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
}

// A curve is stored as its list of keys; reading sets them through SetKeys, which sorts them.
template <>
struct ValueTraits<AnimationCurve> {
    static void Describe(ValueType& v) {
        v.kind = ValueKind::Proxy;
        v.name = "AnimationCurve";
        // Describes the proxy, not the curve. The proxy travels as void*, so this type and the
        // four functions below must all name the same vector; the compiler cannot catch a
        // mismatch.
        v.element = &ValueTypeOf<std::vector<Keyframe>>();
        v.assign = &detail::Assign<AnimationCurve>;
        // The caller owns this vector until it passes it to freeProxy.
        v.makeProxy = []() -> void* { return new std::vector<Keyframe>(); };
        v.freeProxy = [](void* p) { delete static_cast<std::vector<Keyframe>*>(p); };
        v.toProxy = [](const void* value, void* proxy) {
            *static_cast<std::vector<Keyframe>*>(proxy) = static_cast<const AnimationCurve*>(value)->Keys();
        };
        // Changes to the proxy reach the curve only here. Keys listed at times 2, 0, 1 end up in
        // the curve as 0, 1, 2.
        v.fromProxy = [](void* value, const void* proxy) {
            static_cast<AnimationCurve*>(value)->SetKeys(*static_cast<const std::vector<Keyframe>*>(proxy));
        };
    }
};

}  // namespace engine
