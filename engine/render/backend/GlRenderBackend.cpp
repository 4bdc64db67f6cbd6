/*
 * Draws meshes with OpenGL or OpenGL ES in a sequence the caller drives: BeginFrame, then
 * SetTarget, Clear, SetView and Draw for each view, and Present to copy the result to the window.
 * GL objects are made on first use: a draw finds or compiles a program variant, uploads meshes and
 * textures whose version changed, applies the pass state and sets the uniforms. Per-asset objects
 * sit in slots on the assets, and when they die their names wait in a shared garbage list for
 * BeginFrame. Cached device state skips redundant calls, so whatever changes GL behind the cache
 * must mark it unknown. The context must be current for the GL calls.
 */
#include "engine/render/backend/GlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include <epoxy/gl.h>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"

namespace engine {

namespace {

// Names whose owners died; freed at the start of the next frame with the context current.
struct Garbage {
    std::vector<GLuint> buffers, arrays, textures, framebuffers, renderbuffers;
};

// The vertex array and buffers of one mesh, filled by Upload. The destructor records the names
// instead of deleting them, because the last owner may let go at a moment when no context is
// current.
class GlMesh final : public GpuResource {
public:
    // Names never generated are still 0 here, and glDelete* ignores 0, so they are pushed
    // unchecked. Once the backend is gone lock() fails and nothing is recorded.
    ~GlMesh() override {
        if (auto g = garbage.lock()) {
            g->buffers.push_back(vbo);
            g->buffers.push_back(ibo);
            g->arrays.push_back(vao);
        }
    }
    std::weak_ptr<Garbage> garbage;
    GLuint vao = 0, vbo = 0, ibo = 0;
    // In bytes, not elements. The GL stores only grow, so a mesh that shrinks and grows again
    // within its old size needs no new store.
    std::size_t vertexCapacity = 0, indexCapacity = 0;
    bool valid = true;  // every index names a vertex
};

// The GL side of either a Texture2D or a RenderTexture. An image uses `color` alone; for a render
// texture, Target fills the rest according to its format, depth and sample count.
class GlTexture final : public GpuResource {
public:
    ~GlTexture() override {
        if (auto g = garbage.lock()) {
            if (color != 0) g->textures.push_back(color);
            if (depth != 0) g->textures.push_back(depth);
            if (fbo != 0) g->framebuffers.push_back(fbo);
            if (msFbo != 0) g->framebuffers.push_back(msFbo);
            if (msColor != 0) g->renderbuffers.push_back(msColor);
            if (msDepth != 0) g->renderbuffers.push_back(msDepth);
        }
    }
    std::weak_ptr<Garbage> garbage;
    GLuint color = 0;  // the image (or nothing for depth maps)
    GLuint depth = 0;  // depth-stencil attachment, or the depth map
    GLuint fbo = 0;
    // A multisampled target draws into these and is resolved into `color` (through `fbo`)
    // before anything reads it.
    GLuint msFbo = 0;
    GLuint msColor = 0, msDepth = 0;  // renderbuffers
    int32_t samples = 1;
    bool unresolved = false;  // drawn into since the last resolve
    int32_t width = 0, height = 0;
    bool compare = false;  // depth map currently set up for comparison lookups
};

// Uniforms the renderer fills by itself. None marks a uniform whose value is looked up by property
// id in the draw item, the material, the globals or the shader's defaults.
enum class Builtin : uint8_t {
    None,
    ObjectToWorld,
    NormalMatrix,
    MatrixV,
    MatrixP,
    MatrixVP,
    PrevMatrixVP,
    CameraPos,
    Time,
    ScreenParams,
    ProjectionParams,
    LightDir,
    LightColor,
    ShadowMap,
    ShadowMatrix,
    ShadowParams,
    ShadowFilter,
    AmbientSky,
    AmbientEquator,
    AmbientGround,
    FogColor,
    FogParams,
};

// A linear search is enough because it runs once per uniform when a program is linked; draws
// switch on the stored enum value. The match is exact, so any "[0]" suffix must be removed first.
Builtin BuiltinOf(std::string_view n) {
    static const std::pair<const char*, Builtin> table[] = {
        {"u_ObjectToWorld", Builtin::ObjectToWorld},
        {"u_NormalMatrix", Builtin::NormalMatrix},
        {"u_MatrixV", Builtin::MatrixV},
        {"u_MatrixP", Builtin::MatrixP},
        {"u_MatrixVP", Builtin::MatrixVP},
        {"u_PrevMatrixVP", Builtin::PrevMatrixVP},
        {"u_CameraPos", Builtin::CameraPos},
        {"u_Time", Builtin::Time},
        {"u_ScreenParams", Builtin::ScreenParams},
        {"u_ProjectionParams", Builtin::ProjectionParams},
        {"u_LightDir", Builtin::LightDir},
        {"u_LightColor", Builtin::LightColor},
        {"u_ShadowMap", Builtin::ShadowMap},
        {"u_ShadowMatrix", Builtin::ShadowMatrix},
        {"u_ShadowParams", Builtin::ShadowParams},
        {"u_ShadowFilter", Builtin::ShadowFilter},
        {"u_AmbientSky", Builtin::AmbientSky},
        {"u_AmbientEquator", Builtin::AmbientEquator},
        {"u_AmbientGround", Builtin::AmbientGround},
        {"u_FogColor", Builtin::FogColor},
        {"u_FogParams", Builtin::FogParams},
    };
    for (const auto& [name, b] : table)
        if (n == name) return b;
    return Builtin::None;
}

// One active uniform, resolved at link time so that drawing needs no name lookups. Either
// `builtin` or `property` says where its value comes from.
struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    Builtin builtin = Builtin::None;
    int32_t property = -1;
    GLint unit = -1;  // samplers
};

// One linked shader variant, or the record of one that failed. Failures stay cached too, so a
// broken variant is compiled and logged once instead of at each draw.
struct Program {
    GLuint id = 0;
    std::vector<Uniform> uniforms;
    bool failed = false;
    std::string log;
    // The view serial this program last drew with. It starts at 0 while the backend's counter
    // starts at 1, so the first draw sends the view constants.
    uint64_t viewSerial = 0;
};

// Disabled maps to GL_ALWAYS so that a stencil test with that setting lets everything through. For
// depth, ApplyState switches the test off before this mapping is reached.
GLenum Compare(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never: return GL_NEVER;
        case CompareFunction::Less: return GL_LESS;
        case CompareFunction::Equal: return GL_EQUAL;
        case CompareFunction::LessEqual: return GL_LEQUAL;
        case CompareFunction::Greater: return GL_GREATER;
        case CompareFunction::NotEqual: return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual: return GL_GEQUAL;
        case CompareFunction::Disabled:
        case CompareFunction::Always: return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

// GL_INCR and GL_DECR clamp at the ends of the range instead of wrapping: in an 8-bit stencil, 255
// incremented stays 255.
GLenum StencilOperation(StencilOp op) {
    switch (op) {
        case StencilOp::Keep: return GL_KEEP;
        case StencilOp::Zero: return GL_ZERO;
        case StencilOp::Replace: return GL_REPLACE;
        case StencilOp::IncrementSaturate: return GL_INCR;
        case StencilOp::DecrementSaturate: return GL_DECR;
        case StencilOp::Invert: return GL_INVERT;
    }
    return GL_KEEP;
}

// The normal matrix: inverse transpose of the upper 3x3, column-major for glUniformMatrix3fv.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    // The matrix is stored by columns, so the first row is elements 0, 4 and 8. The translation in
    // elements 12 to 14 is left out, since normals are directions.
    const float a = m.m[0], b = m.m[4], c = m.m[8];
    const float d = m.m[1], e = m.m[5], f = m.m[9];
    const float g = m.m[2], h = m.m[6], i = m.m[10];
    // A, B and C are the cofactors of the first row, which gives the determinant by expansion
    // along that row and serves again as the start of the cofactor matrix.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A collapsed matrix, such as one with a zero scale, yields an all-zero result instead of
    // infinities. The threshold is on the determinant, so a uniform scale of 1e-7 (determinant
    // 1e-21) also counts as collapsed.
    const float s = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // inverse = adjugate / det; its transpose is the cofactor matrix / det.
    const float cof[9] = {
        A, B, C, -(b * i - c * h), a * i - c * g, -(a * h - b * g), b * f - c * e, -(a * f - c * d), a * e - b * d};
    // cof is row-major [row][col] of the cofactor matrix; column-major output of it:
    out[0] = cof[0] * s, out[1] = cof[3] * s, out[2] = cof[6] * s;
    // For a scale of (2, 1, 1), A is 1, the determinant 2 and s 0.5, so out[0] is 0.5 while out[4]
    // and out[8] are 2 * 0.5 = 1. Normals shrink along the stretched axis, which keeps them
    // perpendicular to the surface once the shader normalizes them.
    out[3] = cof[1] * s, out[4] = cof[4] * s, out[5] = cof[7] * s;
    out[6] = cof[2] * s, out[7] = cof[5] * s, out[8] = cof[8] * s;
}

}  // namespace

// Holds the GL work and the cached state; the public methods mostly check arguments and forward
// here.
struct GlRenderBackend::Impl {
    static inline uint64_t nextSerial = 0;
    // Tells this backend's GPU resources from those made by another one. Counting starts at 1, and
    // Resource replaces whatever carries a different number.
    const uint64_t serial = ++nextSerial;
    std::shared_ptr<Garbage> garbage = std::make_shared<Garbage>();
    // Keyed by shader instance, pass index and the text of the defines. ProgramFor hands out
    // references into this map; they survive later insertions because unordered_map does not move
    // its elements.
    std::unordered_map<std::string, Program> programs;
    // Problems already logged, so that a broken mesh re-uploaded each frame does not flood the
    // log.
    std::unordered_set<std::string> reported;
    ViewConstants view;
    // Goes up with each SetView. A program whose own serial differs has not yet received the
    // current view constants.
    uint64_t viewSerial = 1;
    // Not owned. The render texture must stay alive while it is the target, because ReadPixels
    // binds it again through this pointer and Resolve compares addresses with it.
    const RenderTexture* target = nullptr;
    Viewport viewport;
    GLuint dummyDepth = 0;  // bound to shadow samplers when there is no shadow map
    bool gles = false;
    // Kept between uploads so that meshes which change often reuse the same allocation.
    std::vector<float> vertexScratch;

    // Cached device state.
    bool stateKnown = false;
    // What ApplyState last sent to the device; it means something only while stateKnown is true.
    Shader::PassState state;
    bool frontClockwise = true;
    // Tracked apart from stateKnown, and BeginFrame does not reset it. Any glUseProgram call has
    // to update it, or Draw would skip a bind it needs and set uniforms on the wrong program.
    GLuint boundProgram = 0;

    // Needs the context current. Names can wait here for a whole frame, which also keeps a
    // replaced framebuffer usable while it is still bound.
    void FreeGarbage() {
        Garbage& g = *garbage;
        if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
        if (!g.arrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.arrays.size()), g.arrays.data());
        if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
        if (!g.framebuffers.empty())
            glDeleteFramebuffers(static_cast<GLsizei>(g.framebuffers.size()), g.framebuffers.data());
        if (!g.renderbuffers.empty())
            glDeleteRenderbuffers(static_cast<GLsizei>(g.renderbuffers.size()), g.renderbuffers.data());
        // The list must be emptied after deletion: GL may hand the same names out again, and a
        // second delete would destroy the new objects.
        g = Garbage{};
    }

    // Returns this backend's resource in the slot, making an empty one when there is none or when
    // another backend made it. Replacing runs the old destructor, which passes its names to the
    // garbage of the backend that owned them. The cast is unchecked, so a slot must be used with
    // the same R throughout: GlMesh for meshes, GlTexture for both kinds of texture.
    template <class R>
    R* Resource(const GpuSlot& slot, const void* /*self*/) {
        auto& r = slot.Get();
        if (r == nullptr || r->owner != serial) {
            auto made = std::make_unique<R>();
            made->owner = serial;
            made->garbage = garbage;
            // Version 0 stands for "nothing uploaded". Upload compares versions alone, so a mesh
            // must report a nonzero version for its first upload to happen.
            made->version = 0;
            r = std::move(made);
        }
        return static_cast<R*>(r.get());
    }

    // Brings the GL copy of a mesh up to date and returns it. Attributes are interleaved into one
    // buffer of 12 floats (48 bytes) per vertex: position, normal, UV and colour at float offsets
    // 0, 3, 6 and 8. Locations 0 to 3 must agree with the inputs of the vertex shaders.
    GlMesh& Upload(const Mesh& mesh, const void* self) {
        GlMesh& g = *Resource<GlMesh>(mesh.Gpu(), self);
        if (g.version == mesh.Version()) return g;
        if (g.vao == 0) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            // Bound while the vertex array is bound, which stores the index buffer in it. Later
            // uploads and draws therefore get the index buffer by binding the vertex array alone.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            const GLsizei stride = 12 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
        } else {
            glBindVertexArray(g.vao);
            // The vertex array does not remember the GL_ARRAY_BUFFER binding, so it has to be set
            // again before the vertex data is written.
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        }
        const auto& v = mesh.Vertices();
        const auto& n = mesh.Normals();
        const auto& uv = mesh.UV();
        const auto& c = mesh.Colors();
        // An attribute counts only if it has one entry per vertex. Otherwise the whole attribute
        // is replaced: zero for normals and UVs, opaque white for colours, so that multiplying by
        // the vertex colour changes nothing.
        const bool hasN = n.size() == v.size(), hasUV = uv.size() == v.size(), hasC = c.size() == v.size();
        vertexScratch.resize(v.size() * 12);
        float* out = vertexScratch.data();
        for (std::size_t i = 0; i < v.size(); ++i, out += 12) {
            out[0] = v[i].x, out[1] = v[i].y, out[2] = v[i].z;
            if (hasN)
                out[3] = n[i].x, out[4] = n[i].y, out[5] = n[i].z;
            else
                out[3] = out[4] = out[5] = 0;
            if (hasUV)
                out[6] = uv[i].x, out[7] = uv[i].y;
            else
                out[6] = out[7] = 0;
            if (hasC)
                out[8] = c[i].r, out[9] = c[i].g, out[10] = c[i].b, out[11] = c[i].a;
            else
                out[8] = out[9] = out[10] = out[11] = 1;
        }
        const auto vbytes = static_cast<GLsizeiptr>(vertexScratch.size() * sizeof(float));
        const auto& indices = mesh.Indices();
        // Vertices shrunk under existing triangles would make the device read past the buffer.
        uint32_t highest = 0;
        for (uint32_t i : indices) highest = std::max(highest, i);
        // With 3 vertices, indices up to 2 pass and an index of 3 fails, since 3 < 3 is false. The
        // result is kept with the version, so Draw skips the mesh until it changes and is checked
        // again.
        g.valid = indices.empty() || highest < v.size();
        if (!g.valid && reported.insert("mesh " + std::to_string(mesh.InstanceId())).second)
            Log::Error("Mesh '" + std::string(mesh.Name()) + "' has triangles naming vertex " +
                       std::to_string(highest) + " but only " + std::to_string(v.size()) +
                       " vertices; it is not drawn.");
        const auto ibytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t));
        // Re-specify when growing, update in place otherwise (lines and particles change often).
        if (static_cast<std::size_t>(vbytes) > g.vertexCapacity) {
            glBufferData(GL_ARRAY_BUFFER, vbytes, vertexScratch.data(), GL_DYNAMIC_DRAW);
            g.vertexCapacity = static_cast<std::size_t>(vbytes);
        } else if (vbytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, vertexScratch.data());
        }
        if (static_cast<std::size_t>(ibytes) > g.indexCapacity) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, indices.data(), GL_DYNAMIC_DRAW);
            g.indexCapacity = static_cast<std::size_t>(ibytes);
        } else if (ibytes > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, indices.data());
        }
        g.version = mesh.Version();
        return g;
    }

    // Sets parameters on the texture bound to the active unit, so the caller binds first. `mips`
    // may be true only if the mip levels exist: with a mipmap filter and missing levels the
    // texture is incomplete and does not sample properly.
    static void Filtering(const Texture& t, bool mips) {
        const GLint wrap = t.WrapMode() == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        const bool point = t.GetFilterMode() == FilterMode::Point;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    }

    // Returns the framebuffers and textures of a render texture, building them on first use and
    // again when its version changes. It binds textures on the active unit while building, so
    // callers choose the unit before and bind what they need after.
    GlTexture& Target(const RenderTexture& rt, const void* self) {
        GlTexture& g = *Resource<GlTexture>(rt.Gpu(), self);
        if (g.version == rt.Version() && g.fbo != 0) return g;
        // The old names go to the garbage instead of being deleted, because one of them may be the
        // framebuffer bound right now, which is restored at the end. This also clears up a
        // half-built target left by an earlier failure.
        if (g.fbo != 0) {
            garbage->framebuffers.push_back(g.fbo);
            if (g.color != 0) garbage->textures.push_back(g.color);
            if (g.depth != 0) garbage->textures.push_back(g.depth);
            if (g.msFbo != 0) garbage->framebuffers.push_back(g.msFbo);
            if (g.msColor != 0) garbage->renderbuffers.push_back(g.msColor);
            if (g.msDepth != 0) garbage->renderbuffers.push_back(g.msDepth);
            g.fbo = g.color = g.depth = g.msFbo = g.msColor = g.msDepth = 0;
            g.samples = 1;
            g.unresolved = false;
        }
        const GLsizei w = rt.Width(), h = rt.Height();
        // Made on first use, which may be in the middle of drawing elsewhere: put the bound
        // framebuffer back afterwards.
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &g.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
        if (rt.Format() == RenderTextureFormat::Depth) {
            glGenTextures(1, &g.depth);
            glBindTexture(GL_TEXTURE_2D, g.depth);
            // No mip levels are made, so the filters below must be non-mipmap ones; GL's default
            // minifying filter would leave the texture incomplete.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.depth, 0);
            // There is no colour attachment, so drawing and reading colour are switched off for
            // this framebuffer. Otherwise some drivers would report it as incomplete.
            const GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
            glReadBuffer(GL_NONE);
            // Matches the new texture: comparison is off by default in GL and the filters were
            // just set to nearest. Sampled changes both when a shadow sampler first asks.
            g.compare = false;
        } else {
            // Half-float multisample storage is an extension on ES: those targets draw without.
            if (rt.AntiAliasing() > 1 && rt.Format() == RenderTextureFormat::ARGB32) {
                GLint most = 1;
                glGetIntegerv(GL_MAX_SAMPLES, &most);
                // The request is capped by the device and never falls below 1: asking for 8 where
                // the limit is 4 gives 4. A result of 1 takes the plain single-sample path below.
                g.samples = std::max(1, std::min(rt.AntiAliasing(), static_cast<int32_t>(most)));
            }
            glGenTextures(1, &g.color);
            glBindTexture(GL_TEXTURE_2D, g.color);
            if (rt.Format() == RenderTextureFormat::ARGBHalf)
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
            else
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // Render textures get no mip chain here, so a trilinear setting falls back to linear
            // filtering.
            Filtering(rt, false);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
            // Multisampled, the texture only receives the resolve: its depth lives with the samples.
            if (rt.Depth() > 0 && g.samples == 1) {
                glGenTextures(1, &g.depth);
                glBindTexture(GL_TEXTURE_2D, g.depth);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                             nullptr);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, g.depth, 0);
            }
        }
        // The texture's framebuffer is checked first, then the multisampled one if there is one,
        // so `status` ends up describing the last one built.
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE && g.samples > 1) {
            glGenFramebuffers(1, &g.msFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
            glGenRenderbuffers(1, &g.msColor);
            glBindRenderbuffer(GL_RENDERBUFFER, g.msColor);
            // The format has to equal that of the colour texture, because OpenGL ES resolves
            // samples only between identical formats.
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, g.samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.msColor);
            // Depth and stencil exist only in the multisampled framebuffer here. Resolve copies
            // colour alone, so this depth cannot be sampled afterwards.
            if (rt.Depth() > 0) {
                glGenRenderbuffers(1, &g.msDepth);
                glBindRenderbuffer(GL_RENDERBUFFER, g.msDepth);
                glRenderbufferStorageMultisample(GL_RENDERBUFFER, g.samples, GL_DEPTH24_STENCIL8, w, h);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.msDepth);
            }
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        }
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            // The caller's framebuffer is bound again before throwing. The version is not stored
            // on this path, so the next use discards the partial objects and tries again.
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            throw EngineError("render texture '" + std::string(rt.Name()) + "' (" + std::to_string(w) + " x " +
                              std::to_string(h) + ") cannot be drawn into (framebuffer status " +
                              std::to_string(status) + ")");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        g.width = w;
        g.height = h;
        g.version = rt.Version();
        return g;
    }

    // The samples drawn since the last resolve, averaged into the texture. A target still being
    // drawn into stays marked: what comes after this read must be resolved too.
    void Resolve(const RenderTexture& rt, GlTexture& g) {
        // Single-sample targets have no msFbo and leave here, since their drawing already went
        // into the texture.
        if (!g.unresolved || g.msFbo == 0) return;
        GLint draw = 0, read = 0;
        // Read and draw bindings are saved separately because they can differ, and this may run in
        // the middle of a draw into another target.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        // The scissor test also clips blits, so it must be off or part of the texture would keep
        // its old contents.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.fbo);
        // A multisample resolve needs source and destination rectangles of the same size; any
        // scaling has to happen in a later blit, as Present does.
        glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, g.width, g.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
        g.unresolved = &rt == target;
    }

    // The texture name to sample for a texture, uploading images as needed.
    GLuint Sampled(const Texture* t, const void* self, bool shadowSampler) {
        if (const auto* rt = dynamic_cast<const RenderTexture*>(t)) {
            GlTexture& g = Target(*rt, self);
            Resolve(*rt, g);
            if (rt->Format() == RenderTextureFormat::Depth) {
                // Comparison mode belongs to the texture, while shaders may read the same depth
                // map either as plain depth or through a shadow sampler. GL leaves the result
                // undefined when the two disagree, so the mode is switched when the use changes,
                // and left alone otherwise.
                if (g.compare != shadowSampler) {
                    glBindTexture(GL_TEXTURE_2D, g.depth);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE,
                                    shadowSampler ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
                    // Compared lookups filter the results of the four nearest texels (the
                    // cheapest PCF); the shader asks for texel centres where it wants hard edges.
                    const GLint filter = shadowSampler ? GL_LINEAR : GL_NEAREST;
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                    g.compare = shadowSampler;
                }
                return g.depth;
            }
            return g.color;
        }
        if (const auto* image = dynamic_cast<const Texture2D*>(t)) {
            GlTexture& g = *Resource<GlTexture>(image->Gpu(), self);
            // Filter and wrap settings are applied inside this branch, so a change to them reaches
            // the device only when the image's version changes too.
            if (g.version != image->Version() || g.color == 0) {
                if (g.color == 0) glGenTextures(1, &g.color);
                glBindTexture(GL_TEXTURE_2D, g.color);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->Width(), image->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             image->Pixels().rgba.data());
                // Mip levels are built for trilinear images only, and the same flag goes to
                // Filtering so that the filter never asks for levels that were not made.
                const bool mips = image->GetFilterMode() == FilterMode::Trilinear;
                if (mips) glGenerateMipmap(GL_TEXTURE_2D);
                Filtering(*image, mips);
                g.version = image->Version();
            }
            return g.color;
        }
        return 0;
    }

    // Looks up the variant under `key`, compiling it the first time. The key must name the shader,
    // the pass and the defines, since a hit returns without looking at the other arguments.
    // passIndex must be in range. On failure it returns an entry marked `failed`, so callers check
    // that before using the id.
    Program& ProgramFor(const Shader& shader, int32_t passIndex, const std::string& defines, const std::string& key) {
        auto it = programs.find(key);
        if (it != programs.end()) return it->second;
        Program& p = programs[key];
        const Shader::Pass& pass = shader.Passes()[passIndex];
        std::string log;
        auto compile = [&](GLenum kind, const std::string& body) -> GLuint {
            // The defines go after the preamble, because GLSL accepts nothing but comments and
            // blank space ahead of a #version line, and before the body, so the body can test
            // them.
            const std::string source = BuiltinShaders::Preamble(gles, kind == GL_FRAGMENT_SHADER) + defines + body;
            const GLuint s = glCreateShader(kind);
            const char* text = source.c_str();
            glShaderSource(s, 1, &text, nullptr);
            glCompileShader(s);
            GLint ok = 0;
            glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
            if (ok == 0) {
                char info[4096] = {};
                glGetShaderInfoLog(s, sizeof info, nullptr, info);
                log += std::string(kind == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + info;
            }
            return s;
        };
        const GLuint vs = compile(GL_VERTEX_SHADER, pass.vertex);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, pass.fragment);
        const GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // Attached shaders are only flagged here; GL frees them together with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // A compile error leaves text in `log`, so both stages are reported along with the
        // linker's message, not just the first to fail.
        if (linked == 0 || !log.empty()) {
            char info[4096] = {};
            glGetProgramInfoLog(program, sizeof info, nullptr, info);
            log += info;
            glDeleteProgram(program);
            p.failed = true;
            p.log = log;
            Log::Error("Shader '" + std::string(shader.Name()) + "' pass " + std::to_string(passIndex) +
                       " does not compile" + (defines.empty() ? "" : " with\n" + defines) + ": " + log);
            return p;
        }
        p.id = program;
        // glUniform1i below writes to the program in use, so the new program is made current first
        // and the cache told about it.
        glUseProgram(program);
        boundProgram = program;
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        GLint unit = 0;
        for (GLint i = 0; i < count; ++i) {
            char name[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
            std::string_view n(name, static_cast<std::size_t>(length));
            // GL reports an array uniform under the name of its first element, such as
            // "u_Values[0]". Cutting the suffix gives the plain name used by properties and
            // builtins.
            if (n.size() > 3 && n.substr(n.size() - 3) == "[0]") n = n.substr(0, n.size() - 3);
            Uniform u;
            u.location = glGetUniformLocation(program, std::string(n).c_str());
            u.type = type;
            u.builtin = BuiltinOf(n);
            if (u.builtin == Builtin::None) u.property = Shader::PropertyToID(n);
            if (type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW) {
                // Units are numbered 0, 1, 2 in the order GL lists the samplers. The assignment is
                // stored in the program, so it is made once here and draws only bind textures to
                // those units.
                u.unit = unit++;
                glUniform1i(u.location, u.unit);
            }
            // Uniforms without a location, such as members of uniform blocks, cannot be set one by
            // one and are dropped.
            if (u.location >= 0) p.uniforms.push_back(u);
        }
        return p;
    }

    // Sends only what differs from the last call, or everything while stateKnown is false. Changes
    // made elsewhere to blending, masks, depth, culling or stencil must reset stateKnown, or the
    // comparisons here would skip calls that are needed.
    void ApplyState(const Shader::PassState& s, bool clockwise, float stencilRef) {
        if (!stateKnown || s.blend != state.blend) {
            if (s.blend == BlendMode::Opaque) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                switch (s.blend) {
                    case BlendMode::Alpha:
                        // Alpha has its own factors so that the target collects coverage: drawing
                        // alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors
                        // it would be 0.25 + 0.25 = 0.5.
                        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                        break;
                    case BlendMode::Additive: glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
                    case BlendMode::Premultiplied: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
                    case BlendMode::Multiply: glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
                    case BlendMode::Opaque: break;
                }
            }
        }
        if (!stateKnown || s.zWrite != state.zWrite) glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
        if (!stateKnown || s.zTest != state.zTest) {
            if (s.zTest == CompareFunction::Disabled) {
                // With the depth test off GL writes no depth either, even if zWrite is on.
                glDisable(GL_DEPTH_TEST);
            } else {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(Compare(s.zTest));
            }
        }
        if (!stateKnown || s.cull != state.cull) {
            if (s.cull == CullMode::Off) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
            }
        }
        if (!stateKnown || clockwise != frontClockwise) glFrontFace(clockwise ? GL_CW : GL_CCW);
        if (!stateKnown || s.colorWrite != state.colorWrite) {
            const GLboolean c = s.colorWrite ? GL_TRUE : GL_FALSE;
            glColorMask(c, c, c, c);
        }
        const auto ref = static_cast<GLint>(stencilRef);
        // An enabled stencil is sent again on each draw, because the reference value can come from
        // a property and is not part of the cached state. Two passes without stencil need no call.
        if (!stateKnown || s.stencil.enabled != state.stencil.enabled || s.stencil.enabled) {
            if (s.stencil.enabled) {
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(Compare(s.stencil.compare), ref, s.stencil.readMask);
                // The operation runs only where both the stencil and the depth test pass; a pixel
                // that fails either keeps its stencil value.
                glStencilOp(GL_KEEP, GL_KEEP, StencilOperation(s.stencil.pass));
                glStencilMask(s.stencil.writeMask);
            } else {
                glDisable(GL_STENCIL_TEST);
            }
        }
        state = s;
        frontClockwise = clockwise;
        stateKnown = true;
    }

    // Draws one item. The order matters: the program must be bound before its uniforms are set,
    // and the vertex array is bound last because uploading a mesh binds its own.
    void Draw(const DrawItem& item, const void* self) {
        const Material& material = *item.material;
        const Shader& shader = *material.GetShader();
        if (item.pass < 0 || item.pass >= shader.PassCount()) return;
        const Shader::Pass& pass = shader.Passes()[item.pass];

        // Keywords the pass knows, enabled on the material or globally, pick the variant.
        std::string defines;
        for (const std::string& k : pass.keywords)
            if (material.IsKeywordEnabled(k) || Shader::IsKeywordEnabled(k)) defines += "#define " + k + " 1\n";
        // The defines follow the order of the pass's keyword list, not the order in which keywords
        // were enabled, so one set of keywords always gives one key.
        std::string key = std::to_string(shader.InstanceId()) + '/' + std::to_string(item.pass) + '/' + defines;
        Program& program = ProgramFor(shader, item.pass, defines, key);
        if (program.failed) return;

        GlMesh& mesh = Upload(*item.mesh, self);
        if (!mesh.valid) return;
        // A negative determinant means the transform mirrors the mesh, as a scale of (-1, 1, 1)
        // does, and turns clockwise triangles counter-clockwise. Swapping the front face then
        // keeps culling on the right side.
        const bool mirrored = Matrix4x4::Determinant(item.objectToWorld) < 0;
        float stencilRef = static_cast<float>(pass.state.stencil.reference);
        if (!pass.state.stencil.referenceProperty.empty()) {
            const int32_t id = Shader::PropertyToID(pass.state.stencil.referenceProperty);
            const ShaderProperties::Entry* e = item.properties != nullptr ? item.properties->Find(id) : nullptr;
            // A value set on the draw item wins over the material's. ApplyState truncates it to an
            // integer, so 2.9 becomes 2.
            stencilRef = e != nullptr ? e->value.x : material.GetFloat(id);
        }
        ApplyState(pass.state, !mirrored, stencilRef);
        if (boundProgram != program.id) {
            glUseProgram(program.id);
            boundProgram = program.id;
        }
        // Uniform values are stored per program, so view constants are needed once per program
        // after each SetView: with ten items sharing a program, only the first sends them.
        const bool newView = program.viewSerial != viewSerial;
        program.viewSerial = viewSerial;
        for (const Uniform& u : program.uniforms) {
            if (u.builtin != Builtin::None) {
                SetBuiltin(u, item, newView, self);
                continue;
            }
            // The first source holding the property wins: draw item, material, globals, shader
            // defaults. An entry that exists but holds no live texture does not fall through to
            // the next source; it samples as white.
            const ShaderProperties::Entry* e = item.properties != nullptr ? item.properties->Find(u.property) : nullptr;
            if (e == nullptr) e = material.Properties().Find(u.property);
            if (e == nullptr) e = Shader::Globals().Find(u.property);
            if (e == nullptr) e = shader.Defaults().Find(u.property);
            if (u.unit >= 0) {
                const Texture* t = e != nullptr ? e->texture.get() : nullptr;
                if (t == nullptr || !t->IsAlive()) t = Texture2D::WhiteTexture().get();
                // The unit first: uploads and parameter changes bind on the active unit.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                const GLuint name = Sampled(t, self, u.type == GL_SAMPLER_2D_SHADOW);
                glBindTexture(GL_TEXTURE_2D, name != 0 ? name : (u.type == GL_SAMPLER_2D_SHADOW ? dummyDepth : 0));
                continue;
            }
            const Vector4 v = e != nullptr ? e->value : Vector4();
            // Other types, such as bool or matrix properties, are not sent and keep the zero that
            // linking gives them.
            switch (u.type) {
                case GL_FLOAT: glUniform1f(u.location, v.x); break;
                case GL_FLOAT_VEC2: glUniform2f(u.location, v.x, v.y); break;
                case GL_FLOAT_VEC3: glUniform3f(u.location, v.x, v.y, v.z); break;
                case GL_FLOAT_VEC4: glUniform4f(u.location, v.x, v.y, v.z, v.w); break;
                case GL_INT: glUniform1i(u.location, static_cast<GLint>(v.x)); break;
                default: break;
            }
        }
        // Upload returns early for an unchanged mesh without binding anything, so the vertex array
        // is bound here in either case.
        glBindVertexArray(mesh.vao);
        // The last argument is a byte offset into the bound index buffer: indexStart 6 gives 6 * 4
        // = 24. The item's range has to lie within the mesh's indices, since `valid` covers the
        // index values and not the range.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(item.indexStart) * sizeof(uint32_t)));
    }

    // Sends one renderer-supplied uniform to the bound program. The first switch holds values that
    // can change with each draw, the second those fixed for the whole view, which are skipped when
    // this program already has them.
    void SetBuiltin(const Uniform& u, const DrawItem& item, bool newView, const void* self) {
        const ViewConstants& k = view;
        switch (u.builtin) {
            case Builtin::ObjectToWorld: glUniformMatrix4fv(u.location, 1, GL_FALSE, item.objectToWorld.m); return;
            case Builtin::NormalMatrix: {
                float n[9];
                NormalMatrix(item.objectToWorld, n);
                glUniformMatrix3fv(u.location, 1, GL_FALSE, n);
                return;
            }
            case Builtin::ShadowParams:
                // Per draw: renderers that do not receive shadows switch the lookup off.
                glUniform4f(u.location, k.shadowStrength, k.shadows && item.receiveShadows ? 1.0f : 0.0f, k.shadowBias,
                            k.shadowNormalOffset);
                return;
            case Builtin::ShadowMap: {
                // Bound on each draw, not once per view, because texture units are shared: another
                // program may have put a different texture on this one. u_ShadowMap must be
                // declared as a 2D sampler in the shader, or it has no unit.
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                const GLuint name = k.shadows && k.shadowMap != nullptr ? Sampled(k.shadowMap, self, true) : dummyDepth;
                glBindTexture(GL_TEXTURE_2D, name);
                return;
            }
            default: break;
        }
        // Nothing past this point depends on the item. A new builtin that varies per item belongs
        // in the switch above, or later draws would keep the first item's value.
        if (!newView) return;
        switch (u.builtin) {
            case Builtin::MatrixV: glUniformMatrix4fv(u.location, 1, GL_FALSE, k.view.m); break;
            case Builtin::MatrixP: glUniformMatrix4fv(u.location, 1, GL_FALSE, k.projection.m); break;
            case Builtin::MatrixVP: glUniformMatrix4fv(u.location, 1, GL_FALSE, k.viewProjection.m); break;
            case Builtin::PrevMatrixVP: glUniformMatrix4fv(u.location, 1, GL_FALSE, k.previousViewProjection.m); break;
            case Builtin::ShadowMatrix: glUniformMatrix4fv(u.location, 1, GL_FALSE, k.shadowMatrix.m); break;
            case Builtin::ShadowFilter:
                glUniform4f(u.location, static_cast<float>(k.shadowFilter), k.shadowTexel, 0, 0);
                break;
            case Builtin::CameraPos:
                glUniform3f(u.location, k.cameraPosition.x, k.cameraPosition.y, k.cameraPosition.z);
                break;
            case Builtin::Time: glUniform4f(u.location, k.time.x, k.time.y, k.time.z, k.time.w); break;
            case Builtin::ScreenParams:
                glUniform4f(u.location, k.screenParams.x, k.screenParams.y, k.screenParams.z, k.screenParams.w);
                break;
            case Builtin::ProjectionParams: glUniform4f(u.location, k.nearPlane, k.farPlane, 0, 0); break;
            case Builtin::LightDir:
                glUniform3f(u.location, k.lightDirection.x, k.lightDirection.y, k.lightDirection.z);
                break;
            case Builtin::LightColor: glUniform3f(u.location, k.lightColor.r, k.lightColor.g, k.lightColor.b); break;
            case Builtin::AmbientSky: glUniform3f(u.location, k.ambientSky.r, k.ambientSky.g, k.ambientSky.b); break;
            case Builtin::AmbientEquator:
                glUniform3f(u.location, k.ambientEquator.r, k.ambientEquator.g, k.ambientEquator.b);
                break;
            case Builtin::AmbientGround:
                glUniform3f(u.location, k.ambientGround.r, k.ambientGround.g, k.ambientGround.b);
                break;
            case Builtin::FogColor:
                glUniform4f(u.location, k.fogColor.r, k.fogColor.g, k.fogColor.b, k.fogColor.a);
                break;
            case Builtin::FogParams:
                // The first component is the number of the fog mode, or 0 while fog is off.
                glUniform4f(u.location, k.fog ? static_cast<float>(static_cast<int32_t>(k.fogMode)) : 0.0f, k.fogStart,
                            k.fogEnd, k.fogDensity);
                break;
            default: break;
        }
    }
};

GlRenderBackend::GlRenderBackend() : _impl(std::make_unique<Impl>()) {
    // Without a current context glGetString returns null. The context must exist before the
    // backend is constructed and must still be current when it is destroyed.
    if (glGetString(GL_VERSION) == nullptr) throw EngineError("no current OpenGL context for the renderer");
    _gles = !epoxy_is_desktop_gl();
    _impl->gles = _gles;
    if (epoxy_gl_version() < 30)
        throw EngineError("the renderer needs OpenGL 3.3 or OpenGL ES 3.0, this context has " + DeviceDescription());
    glGenTextures(1, &_impl->dummyDepth);
    glBindTexture(GL_TEXTURE_2D, _impl->dummyDepth);
    // All bits set reads as depth 1.0, the far end. With the LEQUAL comparison below each
    // reference depth passes, so a shader that looks up this map finds everything lit.
    const uint32_t one = 0xFFFFFFFFu;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// Needs the context current. Meshes and textures that outlive the backend find the garbage list
// gone and record nothing.
GlRenderBackend::~GlRenderBackend() {
    for (auto& [key, p] : _impl->programs)
        if (p.id != 0) glDeleteProgram(p.id);
    glDeleteTextures(1, &_impl->dummyDepth);
    _impl->FreeGarbage();
}

// Also used by the constructor for its error message, so it relies on the context alone and not on
// finished setup. A string the driver does not give shows as "?".
std::string GlRenderBackend::DeviceDescription() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version != nullptr ? version : "?") + " (" + (renderer != nullptr ? renderer : "?") + ")";
}

void GlRenderBackend::BeginFrame() {
    _impl->FreeGarbage();
    // Code outside the backend may have changed GL state between frames, so the first draw sends
    // the full state again.
    _impl->stateKnown = false;
}

void GlRenderBackend::EndFrame() {}

// Must come before Clear and Draw, which work on whatever framebuffer is bound. Target throws
// before anything here changes if the texture cannot be drawn into.
void GlRenderBackend::SetTarget(const RenderTexture& target, const Viewport& viewport) {
    GlTexture& g = _impl->Target(target, this);
    glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo != 0 ? g.msFbo : g.fbo);
    // Marked as soon as it is bound, not when something is drawn, so draws need no bookkeeping.
    // The mark stays when another target is set and is cleared by the first read after that.
    g.unresolved = g.msFbo != 0;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    _impl->target = &target;
    _impl->viewport = viewport;
}

// Clears the viewport's rectangle of the current target. `depth` covers the stencil as well, which
// goes back to 0.
void GlRenderBackend::Clear(bool color, const Color& c, bool depth) {
    if (!color && !depth) return;
    const Viewport& v = _impl->viewport;
    // glClear ignores the viewport but respects the scissor, so the scissor is what keeps a
    // split-screen view from wiping its neighbours. It is turned off again afterwards because
    // draws do not expect it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.width, v.height);
    GLbitfield bits = 0;
    if (color) {
        // Write masks apply to glClear too: if the last pass had colour, depth or stencil writes
        // off, the clear would do nothing without opening them. This is why the cached state is
        // dropped at the end.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        // OpenGL ES has only the float version of this call.
        if (_impl->gles)
            glClearDepthf(1.0f);
        else
            glClearDepth(1.0);
        glClearStencil(0);
        bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    _impl->stateKnown = false;
}

// Applies to the draws that follow. The constants are copied, but the shadow map inside is a plain
// pointer, so that texture must live until those draws are done. Changing the target does not
// refresh constants such as the screen size; call this again.
void GlRenderBackend::SetView(const ViewConstants& constants) {
    _impl->view = constants;
    ++_impl->viewSerial;
}

// Incomplete or empty items are skipped without an error. A material that is given must have a
// shader.
void GlRenderBackend::Draw(const DrawItem& item) {
    if (item.mesh == nullptr || item.material == nullptr || item.indexCount == 0) return;
    _impl->Draw(item, this);
}

// Returns the target's pixels as 8-bit RGBA, with the bottom row first as GL delivers them. Depth
// targets have no colour to read and give an image of the right size filled with zeros.
Image GlRenderBackend::ReadPixels(const RenderTexture& source) {
    Image image;
    image.width = source.Width();
    image.height = source.Height();
    // The cast comes first so that the product is computed in size_t: 32768 x 32768 x 4 would not
    // fit in 32 bits.
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    if (source.Format() == RenderTextureFormat::Depth) return image;
    GlTexture& g = _impl->Target(source, this);
    _impl->Resolve(source, g);
    // Reads the resolved texture's framebuffer, since glReadPixels fails on a multisampled one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // The read binding was changed above, so the current target is bound again and drawing can go
    // on as if nothing had happened.
    if (_impl->target != nullptr) SetTarget(*_impl->target, _impl->viewport);
    return image;
}

// Copies the finished picture to the window. A window of zero size, such as a minimized one, is
// skipped, which also avoids a scale of zero.
void GlRenderBackend::Present(const RenderTexture& screen, int32_t windowWidth, int32_t windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return;
    GlTexture& g = _impl->Target(screen, this);
    _impl->Resolve(screen, g);
    // Letterbox: the rendering resolution keeps its aspect inside the window.
    const float scale =
        std::min(static_cast<float>(windowWidth) / g.width, static_cast<float>(windowHeight) / g.height);
    // For an 800 x 600 picture in a 1600 x 900 window the scale is min(2, 1.5) = 1.5, giving 1200
    // x 900 at x = 200, y = 0. The bars on both sides keep the black of the clear.
    const auto w = static_cast<GLint>(g.width * scale), h = static_cast<GLint>(g.height * scale);
    const GLint x = (windowWidth - w) / 2, y = (windowHeight - h) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.fbo);
    // The blit scales and filters, which GL does not allow from a multisampled source; hence the
    // resolve before it.
    glBlitFramebuffer(0, 0, g.width, g.height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The window's framebuffer stays bound while the stored target is unchanged, so SetTarget must
    // be called before drawing again. The colour mask was changed above, which is why the state
    // cache is dropped too.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _impl->stateKnown = false;
}

// Compiles all passes with the given keywords and returns the error of the first that fails, or an
// empty string. Results go into the cache that Draw uses, but Draw finds them only if its defines
// have the same text: the same keywords, in the order the pass lists them. A failure met earlier
// is reported again from its stored log without recompiling.
std::string GlRenderBackend::Compile(const Shader& shader, const std::vector<std::string>& keywords) {
    std::string errors;
    for (int32_t i = 0; i < shader.PassCount(); ++i) {
        std::string defines;
        for (const std::string& k : keywords) defines += "#define " + k + " 1\n";
        const std::string key = std::to_string(shader.InstanceId()) + '/' + std::to_string(i) + '/' + defines;
        const Program& p = _impl->ProgramFor(shader, i, defines, key);
        if (p.failed && errors.empty())
            errors = std::string(shader.Name()) + " pass " + std::to_string(i) + ": " + p.log;
    }
    return errors;
}

}  // namespace engine
