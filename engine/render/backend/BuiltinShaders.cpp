/*
 * Supplies the GLSL text and the pass states of the built-in shaders. Vertex and fragment bodies
 * are separate strings; Create joins them with the lighting library and #define lines and hands
 * them to Make, which wraps each pair as a one-pass Shader. Variants are picked by #defines placed
 * ahead of the source, so the passes here list no keywords. Stages are linked by the names and
 * types of their varyings, so a change to an output in a vertex body must be matched in each
 * fragment body that reads it.
 */
#include "engine/render/backend/BuiltinShaders.h"

#include "engine/render/assets/Shader.h"

namespace engine {

namespace {

// Computes the world position once and uses it for the clip position, the shadow lookup and the
// fog depth. _MainTex_ST scales by xy and then shifts by zw: with (2, 2, 0.5, 0), u = 0.25 becomes
// 1.0. The normal is normalised here because u_ShadowParams.w is a distance along it. View z is
// passed on without a sign change, so the fog expects a view matrix that looks along positive z.
const char* const LitVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ObjectToWorld;
uniform mat3 u_NormalMatrix;
uniform mat4 u_MatrixV;
uniform mat4 u_MatrixVP;
uniform mat4 u_ShadowMatrix;
uniform vec4 u_ShadowParams;
uniform vec4 _MainTex_ST;
out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec4 v_ShadowCoord;
out float v_FogDepth;
void main() {
    vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
    v_Normal = normalize(u_NormalMatrix * a_Normal);
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = a_Color;
    // Normal offset: pushes the lookup off the surface so that lit faces do not shadow themselves.
    v_ShadowCoord = u_ShadowMatrix * vec4(world.xyz + v_Normal * u_ShadowParams.w, 1.0);
    v_FogDepth = (u_MatrixV * world).z;
    gl_Position = u_MatrixVP * world;
}
)";

// Functions shared by the lit and unlit fragments. In ShadowAttenuation a filter of 0 still takes
// one tap, snapped to a texel centre: with texel 0.25, 0.3 becomes 0.375. With 9 taps, i = 5 gives
// the offset (1, 0). At strength 0.8, a half-lit point gets mix(0.2, 1, 0.5) = 0.6. The return for
// zero taps must come before the division. Linear fog from 10 to 50 keeps (50 - 20) / 40 = 0.75 of
// the colour at depth 20; the max() avoids dividing by zero when start equals end.
const char* const Library = R"(
uniform vec3 u_LightDir;
uniform vec3 u_LightColor;
uniform vec3 u_AmbientSky;
uniform vec3 u_AmbientEquator;
uniform vec3 u_AmbientGround;
uniform vec4 u_FogColor;
uniform vec4 u_FogParams;  // mode (0 none, 1 linear, 2 exp, 3 exp2), start, end, density
uniform highp sampler2DShadow u_ShadowMap;
uniform vec4 u_ShadowParams;  // strength, on, depth bias, normal offset
uniform vec4 u_ShadowFilter;  // bilinear comparisons (0 hard, 1, 4, 9), one texel, -, -
// Four comparisons on a rotated grid: seen along either axis (or a diagonal) they stand 0.75
// texel or less apart, so their two-texel footprints overlap into one smooth edge about as wide
// as a 3 x 3 grid's, for under half its lookups.
const vec2 RotatedTaps[4] = vec2[4](vec2(-0.375, -1.125), vec2(1.125, -0.375), vec2(0.375, 1.125), vec2(-1.125, 0.375));
vec3 TrilightAmbient(vec3 n) {
    return n.y >= 0.0 ? mix(u_AmbientEquator, u_AmbientSky, n.y) : mix(u_AmbientEquator, u_AmbientGround, -n.y);
}
// facing: the surface faces the light (a face turned away is dark anyway: no lookups).
float ShadowAttenuation(vec4 coord, bool facing) {
    // One loop whose count the uniforms set, not a branch per filter: a software rasteriser runs
    // every side of a branch for its whole block of pixels, but a loop only as often as needed.
    // Hard: one lookup at the centre of the texel, so the bilinear comparison reads that texel
    // alone; no shadows or outside the map: none.
    vec3 p = coord.xyz / coord.w;
    int taps = u_ShadowParams.y < 0.5 ? 0 : max(int(u_ShadowFilter.x + 0.5), 1);
    if (!facing || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) taps = 0;
    float z = p.z - u_ShadowParams.z;
    float texel = u_ShadowFilter.y;
    vec2 centre = u_ShadowFilter.x < 0.5 ? (floor(p.xy / texel) + 0.5) * texel : p.xy;
    float lit = 0.0;
    for (int i = 0; i < taps; ++i) {
        // 9: a 3 x 3 grid a texel apart, a smooth edge four texels wide.
        vec2 offset = taps == 9 ? vec2(float(i % 3 - 1), float(i / 3 - 1)) : taps == 4 ? RotatedTaps[i & 3] : vec2(0.0);
        // Level 0 by name: the map has no others, and no lookup in a loop may need derivatives.
        lit += textureLod(u_ShadowMap, vec3(centre + offset * texel, z), 0.0);
    }
    if (taps == 0) return 1.0;
    return mix(1.0 - u_ShadowParams.x, 1.0, lit / float(taps));
}
float ShadowAttenuation(vec4 coord) { return ShadowAttenuation(coord, true); }
vec3 ApplyFog(vec3 color, float depth) {
    float mode = u_FogParams.x;
    float f = 1.0;
    if (mode > 2.5) {
        float k = u_FogParams.w * depth;
        f = exp(-k * k);
    } else if (mode > 1.5) {
        f = exp(-u_FogParams.w * depth);
    } else if (mode > 0.5) {
        f = (u_FogParams.z - depth) / max(u_FogParams.z - u_FogParams.y, 0.00001);
    }
    return mix(u_FogColor.rgb, color, clamp(f, 0.0, 1.0));
}
)";

const char* const LitFragmentBody = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec4 v_ShadowCoord;
in float v_FogDepth;
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 albedo = texture(_MainTex, v_UV) * _Color;
    vec3 n = normalize(v_Normal);
    float diffuse = max(dot(n, u_LightDir), 0.0);
    float shadow = ShadowAttenuation(v_ShadowCoord, diffuse > 0.0);
    vec3 light = TrilightAmbient(n) + u_LightColor * diffuse * shadow;
    o_Color = vec4(ApplyFog(albedo.rgb * light, v_FogDepth), albedo.a);
}
)";

// Writes the vertex colour and fog depth in every case, so this one body serves all the unlit
// fragment variants, whether they use them or not. Location 1 is left out but the others keep
// their numbers, so the same mesh layout fits the lit shaders too.
const char* const UnlitVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixV;
uniform mat4 u_MatrixVP;
uniform vec4 _MainTex_ST;
out vec2 v_UV;
out vec4 v_Color;
out float v_FogDepth;
void main() {
    vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
    v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
    v_Color = a_Color;
    v_FogDepth = (u_MatrixV * world).z;
    gl_Position = u_MatrixVP * world;
}
)";

// Unlit: texture x colour (x vertex colour with VERTEX_COLOR), fogged with FOG_ON.
const char* const UnlitFragmentBody = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Color;
in float v_FogDepth;
layout(location = 0) out vec4 o_Color;
void main() {
#ifdef SHAPE_FROM_TEXTURE
    // A stencil mask takes its shape from the texture alone: its colour is see-through on purpose.
    if (texture(_MainTex, v_UV).a < 0.5) discard;
#endif
    vec4 c = texture(_MainTex, v_UV) * _Color;
#ifdef VERTEX_COLOR
    c *= v_Color;
#endif
#ifdef FOG_ON
    c.rgb = ApplyFog(c.rgb, v_FogDepth);
#endif
    o_Color = c;
}
)";

// Reads positions only, as nothing but depth is wanted from the passes that use it.
const char* const DepthVertex = R"(
layout(location = 0) in vec3 a_Position;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
void main() { gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0)); }
)";
// The white output goes nowhere: both passes using this body turn colour writes off.
const char* const DepthFragment = R"(
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(1.0); }
)";

// Turns the normal with the 3 x 3 part of the view matrix, so that the camera's position does not
// affect a direction. The fragment normalises it after interpolation and divides the view depth by
// the far distance. Depth is split over two channels: 0.5 gives fract(0.5) and fract(127.5), both
// 0.5, then x loses 0.5 / 255. A reader gets it back as x + y / 255.
const char* const DepthNormalsVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
uniform mat4 u_ObjectToWorld;
uniform mat3 u_NormalMatrix;
uniform mat4 u_MatrixV;
uniform mat4 u_MatrixVP;
out vec3 v_ViewNormal;
out float v_Depth;
void main() {
    vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
    v_ViewNormal = mat3(u_MatrixV) * (u_NormalMatrix * a_Normal);
    v_Depth = (u_MatrixV * world).z;
    gl_Position = u_MatrixVP * world;
}
)";
// View-space normal in rg (0..1) and linear depth (0..1 of the far plane) in ba, 16 bits each.
const char* const DepthNormalsFragment = R"(
uniform vec4 u_ProjectionParams;  // near, far
in vec3 v_ViewNormal;
in float v_Depth;
layout(location = 0) out vec4 o_Color;
void main() {
    vec3 n = normalize(v_ViewNormal);
    float d = clamp(v_Depth / u_ProjectionParams.y, 0.0, 1.0);
    vec2 enc = vec2(1.0, 255.0) * d;
    enc = fract(enc);
    enc.x -= enc.y / 255.0;
    o_Color = vec4(n.xy * 0.5 + 0.5, enc);
}
)";

// Projects the same world position with this frame's and the previous frame's camera matrix, so an
// object that moves under a still camera shows no motion. Both clip positions are passed on
// undivided, because dividing by w before interpolation would bend them across a triangle. A point
// going from 0.1 to 0.3 in device x moves 0.1 of the screen and is stored as 0.55.
const char* const MotionVectorsVertex = R"(
layout(location = 0) in vec3 a_Position;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
uniform mat4 u_PrevMatrixVP;
out vec4 v_Now;
out vec4 v_Before;
void main() {
    vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
    v_Now = u_MatrixVP * world;
    v_Before = u_PrevMatrixVP * world;
    gl_Position = v_Now;
}
)";
// Screen-space motion since the last frame (0.5 is no motion), from the camera's movement.
const char* const MotionVectorsFragment = R"(
in vec4 v_Now;
in vec4 v_Before;
layout(location = 0) out vec4 o_Color;
void main() {
    vec2 motion = (v_Now.xy / v_Now.w - v_Before.xy / v_Before.w) * 0.5;
    o_Color = vec4(clamp(motion * 0.5 + 0.5, 0.0, 1.0), 0.0, 1.0);
}
)";

// Takes positions as clip coordinates and uses no matrices, so the mesh must itself span -1 to 1
// to fill the target.
const char* const BlitVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
)";
// At the far plane: drawn after the opaque queue, the sky fills only what nothing covers.
const char* const SkyVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = vec4(a_Position.xy, 1.0, 1.0);
}
)";
// The sky behind a Skybox camera: the view's elevation runs from _SkyRows.x at the bottom of the
// screen to _SkyRows.y at the top; the colour goes from the horizon's to the zenith's above it.
const char* const SkyFragment = R"(
uniform vec4 _Zenith;
uniform vec4 _Horizon;
uniform vec4 _SkyRows;
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
void main() {
    float elevation = mix(_SkyRows.x, _SkyRows.y, v_UV.y);
    float t = pow(clamp(elevation / 0.45, 0.0, 1.0), 0.7);
    o_Color = vec4(mix(_Horizon.rgb, _Zenith.rgb, t), 1.0);
}
)";
// Copies all four channels, alpha included.
const char* const BlitFragment = R"(
uniform sampler2D _MainTex;
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV); }
)";

using Kind = ShaderProperties::Kind;

// Neutral values: a material that sets nothing draws plain white. The scale of (1, 1) matters,
// because an unset vector reads as zero and would send every vertex to the same texture
// coordinate.
std::vector<Shader::PropertyDefault> ColorTextureDefaults() {
    return {{"_Color", Kind::Color, Vector4(1, 1, 1, 1), ""},
            {"_MainTex", Kind::Texture, Vector4(), "white"},
            {"_MainTex_ST", Kind::Vector, Vector4(1, 1, 0, 0), ""}};
}

Shader::PassState Transparent(BlendMode blend = BlendMode::Alpha) {
    Shader::PassState s;
    s.blend = blend;
    // Without depth writes a see-through surface does not hide what is drawn behind it later, so
    // the result depends on draw order.
    s.zWrite = false;
    // Flat quads stay visible from behind or when mirrored by a negative scale.
    s.cull = CullMode::Off;
    return s;
}

// When defaults are left out, the shader gets the colour and texture set above; passing {}
// declares none, which suits passes that read no material property.
std::shared_ptr<Shader> Make(const char* name, const std::string& vertex, const std::string& fragment,
                             Shader::PassState state, int32_t queue, std::vector<std::string> keywords = {},
                             std::vector<Shader::PropertyDefault> defaults = ColorTextureDefaults()) {
    Shader::Pass pass;
    pass.name = "Main";
    pass.vertex = vertex;
    pass.fragment = fragment;
    pass.state = state;
    pass.keywords = std::move(keywords);
    return std::make_shared<Shader>(name, std::vector<Shader::Pass>{std::move(pass)}, queue, std::move(defaults));
}

}  // namespace

// Points to static text, so the caller must not free it.
const char* BuiltinShaders::LightingLibrary() { return Library; }

std::string BuiltinShaders::Preamble(bool gles, bool fragment) {
    // #version has to come before any other statement in GLSL, so everything else is appended
    // after it, and a body must follow the preamble.
    std::string p = gles ? "#version 300 es\n#define GR_GLES 1\n" : "#version 330 core\n#define GR_GLES 0\n";
    if (gles) {
        // GLSL ES gives fragment shaders no default precision for float, and none for shadow
        // samplers in any stage, so sources without these lines would not compile there.
        p += "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
        p += "precision highp sampler2DShadow;\n";
    }
    // Only one of these two is defined, so test them with #ifdef. GR_GLES is defined as 1 or 0 in
    // both cases, so it needs #if.
    p += fragment ? "#define GR_FRAGMENT 1\n" : "#define GR_VERTEX 1\n";
    return p;
}

std::vector<std::shared_ptr<Shader>> BuiltinShaders::Create() {
    const std::string lib = Library;
    // The library goes into every unlit variant, since FOG_ON calls ApplyFog. The #define lines
    // below are put in front of this text because they must come before the #ifdef that tests
    // them.
    const std::string unlitFragment = lib + UnlitFragmentBody;
    std::vector<std::shared_ptr<Shader>> out;

    // The empty state means the PassState defaults: opaque, depth tested and written, back faces
    // culled.
    out.push_back(Make("Standard", LitVertex, lib + LitFragmentBody, {}, RenderQueue::Geometry));
    {
        // Masked by a stencil value that a UI mask image wrote first.
        Shader::PassState s;
        s.stencil.enabled = true;
        // Draws only where the stencil buffer equals the reference. The pass operation stays Keep,
        // so drawing does not change the mask.
        s.stencil.compare = CompareFunction::Equal;
        s.stencil.referenceProperty = "_Stencil";
        auto defaults = ColorTextureDefaults();
        // Reference 1 unless the material sets another, the same default as in Stencil/Write, so
        // the pair works together unconfigured.
        defaults.push_back({"_Stencil", Kind::Float, Vector4(1, 0, 0, 0), ""});
        out.push_back(Make("Stencil/Masked", LitVertex, lib + LitFragmentBody, s, RenderQueue::Geometry, {}, defaults));
    }
    {
        Shader::PassState s = Transparent();
        // The mask leaves no colour and, through Transparent(), no depth: its only trace is the
        // stencil value.
        s.colorWrite = false;
        s.stencil.enabled = true;
        s.stencil.compare = CompareFunction::Always;
        s.stencil.pass = StencilOp::Replace;
        s.stencil.referenceProperty = "_Stencil";
        auto defaults = ColorTextureDefaults();
        defaults.push_back({"_Stencil", Kind::Float, Vector4(1, 0, 0, 0), ""});
        // Pixels with texture alpha below 0.5 are discarded before they can mark the stencil: 0.4
        // leaves it as it was, 0.6 writes the reference. A mask has to be drawn before what it
        // masks, and the queue does not settle that, as both shaders use Geometry.
        out.push_back(Make("Stencil/Write", UnlitVertex, std::string("#define SHAPE_FROM_TEXTURE\n") + unlitFragment, s,
                           RenderQueue::Geometry, {}, defaults));
    }
    {
        Shader::PassState opaque;
        // The same program and state as Unlit/Texture under another name: with no texture set, the
        // white default leaves just _Color.
        out.push_back(Make("Unlit/Color", UnlitVertex, std::string("#define FOG_ON\n") + unlitFragment, opaque,
                           RenderQueue::Geometry));
        out.push_back(Make("Unlit/Texture", UnlitVertex, std::string("#define FOG_ON\n") + unlitFragment, opaque,
                           RenderQueue::Geometry));
    }
    out.push_back(Make("Unlit/Transparent", UnlitVertex, std::string("#define FOG_ON\n") + unlitFragment, Transparent(),
                       RenderQueue::Transparent));
    // No FOG_ON here or in Sprites/Default, so distance does not change their colours.
    out.push_back(Make("Unlit/VertexColor", UnlitVertex, std::string("#define VERTEX_COLOR\n") + unlitFragment,
                       Transparent(), RenderQueue::Transparent));
    out.push_back(Make("Sprites/Default", UnlitVertex, std::string("#define VERTEX_COLOR\n") + unlitFragment,
                       Transparent(), RenderQueue::Transparent));
    out.push_back(Make("Particles/Standard Unlit", UnlitVertex,
                       std::string("#define VERTEX_COLOR\n#define FOG_ON\n") + unlitFragment, Transparent(),
                       RenderQueue::Transparent));
    // Fog is left out because this blend adds to the picture: mixing in the fog colour would make
    // distant particles brighten what is behind them.
    out.push_back(Make("Particles/Additive", UnlitVertex, std::string("#define VERTEX_COLOR\n") + unlitFragment,
                       Transparent(BlendMode::Additive), RenderQueue::Transparent));
    {
        Shader::PassState s;
        s.colorWrite = false;
        s.cull = CullMode::Off;  // both faces cast: thin and open meshes still shadow
        out.push_back(Make("Hidden/ShadowCaster", DepthVertex, DepthFragment, s, RenderQueue::Geometry, {}, {}));
        Shader::PassState d;
        // Unlike the shadow caster, this keeps the default back-face culling.
        d.colorWrite = false;
        out.push_back(Make("Hidden/Depth", DepthVertex, DepthFragment, d, RenderQueue::Geometry, {}, {}));
    }
    // This and the motion pass write their data as colour, so colour writes stay on. Neither body
    // calls the lighting functions, so the library is not added.
    out.push_back(
        Make("Hidden/DepthNormals", DepthNormalsVertex, DepthNormalsFragment, {}, RenderQueue::Geometry, {}, {}));
    out.push_back(
        Make("Hidden/MotionVectors", MotionVectorsVertex, MotionVectorsFragment, {}, RenderQueue::Geometry, {}, {}));
    {
        Shader::PassState s;
        s.zWrite = false;
        // With the depth test always passing and no culling, the copy reaches every pixel the quad
        // covers, whatever was drawn there and whichever way the quad faces.
        s.zTest = CompareFunction::Always;
        s.cull = CullMode::Off;
        out.push_back(Make("Hidden/BlitCopy", BlitVertex, BlitFragment, s, RenderQueue::Overlay, {},
                           {{"_MainTex", Kind::Texture, Vector4(), "white"}}));
        Shader::PassState sky = s;
        // SkyVertex puts the quad at depth 1, so equality must pass: the sky then shows where the
        // buffer still holds 1 and fails against anything nearer.
        sky.zTest = CompareFunction::LessEqual;
        // With these rows the middle of the screen has elevation 0 and the pure horizon colour. At
        // v = 0.725 the elevation is 0.225, half of 0.45, so t = 0.5^0.7, about 0.62. The top, at
        // 0.5, is clamped to the full zenith colour.
        out.push_back(Make("Hidden/SkyGradient", SkyVertex, SkyFragment, sky, RenderQueue::Background, {},
                           {{"_Zenith", Kind::Color, Vector4(0.55f, 0.78f, 0.94f, 1), ""},
                            {"_Horizon", Kind::Color, Vector4(0.85f, 0.92f, 0.97f, 1), ""},
                            {"_SkyRows", Kind::Vector, Vector4(-0.5f, 0.5f, 0, 0), ""}}));
    }
    return out;
}

}  // namespace engine
