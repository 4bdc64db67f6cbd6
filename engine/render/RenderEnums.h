/*
 * Defines the numbered choices shared by rendering code and scene data, together with the queue
 * bands that order drawing. The enums have a fixed 32-bit signed representation, and their
 * explicit numbers do not depend on the order of declaration. The DeclareEnum overloads pair
 * enumerators with text; the argument's template type selects the overload, so an enumerator added
 * to a described enum needs its own Value call too.
 */
#pragma once

#include <cstdint>

#include "engine/serialization/EnumDescription.h"

namespace engine {

// Values are stored in scene files by number; keep them stable.

enum class ShadowCastingMode : int32_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };
enum class LightType : int32_t { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows : int32_t { None = 0, Hard = 1, Soft = 2 };
// Soft shadows are drawn hard: the phone target keeps to one shadow-map tap.
enum class ShadowQuality : int32_t { Disable = 0, HardOnly = 1, All = 2 };
// Numbering starts at 1, so a zero-initialised value matches no named mode.
enum class FogMode : int32_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
// 2 is unassigned, so a number read from data cannot be assumed valid just because it lies between
// 0 and 3.
enum class AmbientMode : int32_t { Skybox = 0, Trilight = 1, Flat = 3 };
enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Bit flags: a camera may render several depth textures at once.
enum DepthTextureMode : int32_t {
    // The enum is unscoped, so its flags combine with | as plain integers: Depth with
    // MotionVectors is 1 | 4 = 5. Storing the result back in this type takes a cast, and a new
    // flag needs an unused power of two.
    DepthTextureNone = 0,
    DepthTextureDepth = 1,
    DepthTextureDepthNormals = 2,
    DepthTextureMotionVectors = 4,
};

enum class PrimitiveType : int32_t { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

enum class BlendMode : int32_t { Opaque = 0, Alpha = 1, Additive = 2, Premultiplied = 3, Multiply = 4 };
enum class CullMode : int32_t { Off = 0, Front = 1, Back = 2 };
// From Never on, the value less one is a mask of the outcomes that pass: 1 for less, 2 for equal,
// 4 for greater. LessEqual is 4, and 4 - 1 = 3 = 1 | 2. Disabled lies outside that pattern.
enum class CompareFunction : int32_t {
    Disabled = 0,
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class StencilOp : int32_t {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    IncrementSaturate = 3,
    DecrementSaturate = 4,
    Invert = 5
};

enum class RenderTextureFormat : int32_t { ARGB32 = 0, Depth = 1, ARGBHalf = 2 };
enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1 };

enum class LineAlignment : int32_t { View = 0, TransformZ = 1 };

// The usual render queue bands.
namespace RenderQueue {
inline constexpr int32_t Background = 1000;
inline constexpr int32_t Geometry = 2000;
inline constexpr int32_t AlphaTest = 2450;
// The limit itself still belongs to the opaque side: 2500 is not above it, 2501 is.
inline constexpr int32_t GeometryLast = 2500;  // queues above this draw back to front, after opaque
// These are plain integers rather than enumerators, so a queue between bands is simple arithmetic:
// Transparent + 10 is 3010, still below Overlay.
inline constexpr int32_t Transparent = 3000;
inline constexpr int32_t Overlay = 4000;
}  // namespace RenderQueue

// Names for scene files.
inline void DeclareEnum(EnumDeclaration<ShadowCastingMode>& e) {
    e.Value("Off", ShadowCastingMode::Off)
        .Value("On", ShadowCastingMode::On)
        .Value("TwoSided", ShadowCastingMode::TwoSided)
        .Value("ShadowsOnly", ShadowCastingMode::ShadowsOnly);
}
inline void DeclareEnum(EnumDeclaration<LightType>& e) {
    e.Value("Spot", LightType::Spot).Value("Directional", LightType::Directional).Value("Point", LightType::Point);
}
inline void DeclareEnum(EnumDeclaration<LightShadows>& e) {
    e.Value("None", LightShadows::None).Value("Hard", LightShadows::Hard).Value("Soft", LightShadows::Soft);
}
inline void DeclareEnum(EnumDeclaration<ShadowQuality>& e) {
    // clang-format off
    e.Value("Disable", ShadowQuality::Disable).Value("HardOnly", ShadowQuality::HardOnly).Value("All", ShadowQuality::All);
}
inline void DeclareEnum(EnumDeclaration<FogMode>& e) {
    e.Value("Linear", FogMode::Linear).Value("Exponential", FogMode::Exponential)
        // clang-format on
        .Value("ExponentialSquared", FogMode::ExponentialSquared);
}
inline void DeclareEnum(EnumDeclaration<AmbientMode>& e) {
    e.Value("Skybox", AmbientMode::Skybox).Value("Trilight", AmbientMode::Trilight).Value("Flat", AmbientMode::Flat);
}
inline void DeclareEnum(EnumDeclaration<CameraClearFlags>& e) {
    e.Value("Skybox", CameraClearFlags::Skybox)
        .Value("SolidColor", CameraClearFlags::SolidColor)
        .Value("Depth", CameraClearFlags::Depth)
        .Value("Nothing", CameraClearFlags::Nothing);
}
inline void DeclareEnum(EnumDeclaration<LineAlignment>& e) {
    e.Value("View", LineAlignment::View).Value("TransformZ", LineAlignment::TransformZ);
}

}  // namespace engine
