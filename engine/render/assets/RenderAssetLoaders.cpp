/*
 * Turns resource files into shared render objects: PNG images, and JSON descriptions of render
 * targets, sprites, meshes, shaders and materials. A public load function goes through one
 * template, which registers the readers, asks Resources for the wrapper of the wanted type and
 * hands out the shared pointer inside it. Readers check the content through a small helper that
 * throws ParseError with the file and a JSON pointer, then stamp the resource path on objects they
 * build. Sprites and materials call the same public functions for the textures and shaders they
 * name, so one load can set off others.
 */
#include "engine/render/assets/RenderAssetLoaders.h"

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Resources.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/SharedAsset.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/serialization/JsonValues.h"

namespace engine {

namespace {

using Json = json::UnorderedJson;

// Reads a JSON file and reports problems with the file's name and a JSON pointer.
struct Reader {
    // File name used in error messages. The readers set it from the same path they then pass to
    // Parse, so syntax errors and content errors name the same file.
    std::string file;

    // Never returns, and callers rely on that: ColorOf, SourceOf and Named end in a call to Fail
    // with no return after it. The where argument is a JSON pointer such as "/passes/0/blend"; an
    // empty one means the whole document.
    [[noreturn]] void Fail(const std::string& where, const std::string& problem) const {
        throw ParseError(file, where, problem);
    }
    Json Parse(const std::filesystem::path& path) const { return json::ParseUnordered(json::ReadTextFile(path), file); }
    // Hands back the same reference it was given, so a caller can check and use a value in one
    // expression. The result lives only as long as the parsed document it points into.
    const Json& Object(const Json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where, "expected an object");
        return j;
    }
    float Number(const Json& j, const std::string& where) const {
        if (!j.is_number()) Fail(where, "expected a number");
        return j.get<float>();
    }
    std::string String(const Json& j, const std::string& where) const {
        if (!j.is_string()) Fail(where, "expected a string");
        return j.get<std::string>();
    }
    // Accepts between least and most numbers and sets the missing components to fill. The buffer
    // holds four floats, so most must not exceed 4. With fill 1, the list [1, 0.5, 0] gives (1,
    // 0.5, 0, 1). A bad entry is reported by its index, for example "/color/2".
    Vector4 Numbers(const Json& j, const std::string& where, std::size_t least, std::size_t most, float fill) const {
        if (!j.is_array() || j.size() < least || j.size() > most)
            Fail(where, "expected a list of " + std::to_string(least) + " to " + std::to_string(most) + " numbers");
        float v[4] = {fill, fill, fill, fill};
        for (std::size_t i = 0; i < j.size(); ++i) v[i] = Number(j[i], where + "/" + std::to_string(i));
        return {v[0], v[1], v[2], v[3]};
    }
    // A string must be a hex color and is never retried as a list, because Fail throws. A list
    // takes three or four numbers, and a missing alpha becomes 1, which is opaque.
    Color ColorOf(const Json& j, const std::string& where) const {
        if (j.is_string()) {
            if (auto c = Color::FromHex(j.get<std::string>())) return *c;
            Fail(where, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        const Vector4 v = Numbers(j, where, 3, 4, 1.0f);
        return {v.x, v.y, v.z, v.w};
    }
    // Turns a null load result into an error at the place in the file that named the asset, so the
    // readers below can use the returned pointer without testing it.
    template <class T>
    std::shared_ptr<T> Need(std::shared_ptr<T> loaded, const std::string& path, const std::string& where,
                            const char* kind) const {
        if (loaded == nullptr) Fail(where, "there is no " + std::string(kind) + " at resource path '" + path + "'");
        return loaded;
    }
};

// Shared body of the public load functions. Registration comes first, since Resources needs a
// loader for the type before it can read a file. The caller gets a shared pointer to the object
// held by the wrapper, or null when Resources returns no wrapper.
template <class T>
std::shared_ptr<T> Load(std::string_view path) {
    RenderAssetLoaders::Register();
    auto* asset = Resources::Load<SharedAsset<T>>(path);
    return asset != nullptr ? asset->Value() : nullptr;
}

// A texture named by a material: an image, or else a render target.
std::shared_ptr<Texture> AnyTexture(const std::string& path) {
    // Looks at the disk before loading, so the image wins when a PNG and a render target share the
    // same resource path. If there is no image the render target loader decides, and the material
    // reader reports a null from it through Need.
    if (std::filesystem::exists(Resources::FileOf(typeid(SharedAsset<Texture2D>), path)))
        return RenderAssetLoaders::LoadTexture(path);
    return RenderAssetLoaders::LoadRenderTexture(path);
}

// The path is set before the texture is moved into the wrapper, because the local pointer is empty
// afterwards. The other readers keep the same order.
std::unique_ptr<SharedAsset<Texture2D>> ReadTexture(const std::filesystem::path& file, std::string_view path) {
    auto texture = Texture2D::Load(file);
    texture->SetAssetPath(std::string(path));
    return std::make_unique<SharedAsset<Texture2D>>(std::string(path), std::move(texture));
}

std::unique_ptr<SharedAsset<RenderTexture>> ReadRenderTexture(const std::filesystem::path& file,
                                                              std::string_view path) {
    const Reader r{file.string()};
    const Json j = r.Parse(file);
    // Called for its check alone: the root must be an object before keys are looked up in it.
    r.Object(j, "");
    // Both sizes are required: a missing key counts as 0, which the range check rejects. Fractions
    // are cut after the check, so 256.7 becomes 256 while 0.5 is refused.
    auto size = [&](const char* key) {
        const float v = j.contains(key) ? r.Number(j[key], std::string("/") + key) : 0.0f;
        if (v < 1 || v > 8192) r.Fail(std::string("/") + key, "expected a size of 1 to 8192 pixels");
        return static_cast<int32_t>(v);
    };
    const auto depth = static_cast<int32_t>(j.contains("depth") ? r.Number(j["depth"], "/depth") : 24.0f);
    auto texture = std::make_shared<RenderTexture>(size("width"), size("height"), depth);
    // Two stems are needed because the extension has two parts: "mirror.rendertexture.json"
    // becomes "mirror.rendertexture", then "mirror".
    texture->SetName(file.stem().stem().string());
    texture->SetAssetPath(std::string(path));
    return std::make_unique<SharedAsset<RenderTexture>>(std::string(path), std::move(texture));
}

std::unique_ptr<SharedAsset<Sprite>> ReadSprite(const std::filesystem::path& file, std::string_view path) {
    const Reader r{file.string()};
    const Json j = r.Parse(file);
    r.Object(j, "");
    if (!j.contains("texture")) r.Fail("/texture", "a sprite names its texture");
    const std::string texturePath = r.String(j["texture"], "/texture");
    // The texture has to be loaded first, since the default rectangle below is taken from its
    // size.
    auto texture = r.Need(RenderAssetLoaders::LoadTexture(texturePath), texturePath, "/texture", "texture");
    // Without a "rect" the sprite covers the whole texture: a 64 by 32 image gives (0, 0, 64, 32).
    // A given rectangle must have exactly four numbers in the order of the Rect constructor.
    Rect rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    if (j.contains("rect")) {
        const Vector4 v = r.Numbers(j["rect"], "/rect", 4, 4, 0);
        rect = Rect(v.x, v.y, v.z, v.w);
    }
    Vector2 pivot(0.5f, 0.5f);
    if (j.contains("pivot")) {
        const Vector4 v = r.Numbers(j["pivot"], "/pivot", 2, 2, 0);
        pivot = Vector2(v.x, v.y);
    }
    const float ppu = j.contains("pixelsPerUnit") ? r.Number(j["pixelsPerUnit"], "/pixelsPerUnit") : 100.0f;
    std::shared_ptr<Sprite> sprite;
    // Sprite::Create knows nothing of files, so its argument error is turned into a parse error
    // that names this one. The pointer is empty because the problem may come from the rectangle,
    // the pivot or the scale.
    try {
        sprite = Sprite::Create(texture, rect, pivot, ppu);
    } catch (const ArgumentError& e) {
        r.Fail("", e.what());
    }
    sprite->SetName(file.stem().stem().string());
    sprite->SetAssetPath(std::string(path));
    return std::make_unique<SharedAsset<Sprite>>(std::string(path), std::move(sprite));
}

std::unique_ptr<SharedAsset<Mesh>> ReadMesh(const std::filesystem::path& file, std::string_view path) {
    const Reader r{file.string()};
    const Json j = r.Parse(file);
    r.Object(j, "");
    std::shared_ptr<Mesh> mesh;
    // A mesh file has two forms. With "primitive" it names a built-in shape, and any vertex data
    // in the file is not read; otherwise it lists its own geometry.
    if (j.contains("primitive")) {
        static const std::pair<const char*, PrimitiveType> kinds[] = {{"Sphere", PrimitiveType::Sphere},
                                                                      {"Capsule", PrimitiveType::Capsule},
                                                                      {"Cylinder", PrimitiveType::Cylinder},
                                                                      {"Cube", PrimitiveType::Cube},
                                                                      {"Plane", PrimitiveType::Plane},
                                                                      {"Quad", PrimitiveType::Quad}};
        const std::string name = r.String(j["primitive"], "/primitive");
        // Copies the shared mesh instead of using it directly, because the name and asset path are
        // set on the result at the end. Without the copy, every user of the built-in shape would
        // see those changes.
        for (const auto& [n, type] : kinds)
            if (name == n) mesh = std::make_shared<Mesh>(*Primitives::SharedMesh(type));
        if (mesh == nullptr)
            r.Fail("/primitive", "expected Sphere, Capsule, Cylinder, Cube, Plane or Quad, not '" + name + "'");
        // A sphere may say how fine it is: {"primitive": "Sphere", "rings": 6, "segments": 10}.
        auto count = [&](const char* key, int32_t low, int32_t high, int32_t fallback) {
            // The fallback is returned before the shape is checked, so a Cube without these keys
            // passes and one with "rings" fails. The range is tested on the 64-bit value, before
            // it is narrowed to 32 bits.
            if (!j.contains(key)) return fallback;
            const Json& v = j[key];
            if (name != "Sphere") r.Fail(std::string("/") + key, std::string("only a Sphere takes \"") + key + "\"");
            if (!v.is_number_integer() || v.get<int64_t>() < low || v.get<int64_t>() > high)
                r.Fail(std::string("/") + key,
                       "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
            return static_cast<int32_t>(v.get<int64_t>());
        };
        // The fallbacks 24 and 32 are the counts of the shared sphere and must stay equal to them,
        // as the next test uses them to decide whether the copy will do. A file with only "rings":
        // 6 gives 6 and 32, so a new sphere is built.
        const int32_t rings = count("rings", 2, 64, 24), segments = count("segments", 3, 128, 32);
        if (name == "Sphere" && (rings != 24 || segments != 32)) mesh = Primitives::MakeSphere(rings, segments);
    } else {
        mesh = std::make_shared<Mesh>();
        // Reads a list of points with exactly n numbers each. A missing key gives an empty list,
        // which the code below takes as "not given"; a wrong type or length is an error.
        auto points = [&](const char* key, std::size_t n) {
            std::vector<Vector4> out;
            if (!j.contains(key)) return out;
            if (!j[key].is_array()) r.Fail(std::string("/") + key, "expected a list");
            for (std::size_t i = 0; i < j[key].size(); ++i)
                out.push_back(r.Numbers(j[key][i], std::string("/") + key + "/" + std::to_string(i), n, n, 0));
            return out;
        };
        std::vector<Vector3> vertices;
        for (const Vector4& v : points("vertices", 3)) vertices.emplace_back(v.x, v.y, v.z);
        // Vertices go in before everything else: the UV and normal counts are compared with
        // VertexCount, and triangles are indices into the vertices.
        mesh->SetVertices(std::move(vertices));
        std::vector<Vector2> uv;
        for (const Vector4& v : points("uv", 2)) uv.emplace_back(v.x, v.y);
        if (!uv.empty() && uv.size() != static_cast<std::size_t>(mesh->VertexCount()))
            r.Fail("/uv", "expected one UV per vertex");
        mesh->SetUV(std::move(uv));
        std::vector<int32_t> triangles;
        if (j.contains("triangles")) {
            // Triangles are one flat list of indices, so two triangles sharing an edge could be
            // [0, 1, 2, 0, 2, 3].
            if (!j["triangles"].is_array()) r.Fail("/triangles", "expected a list of vertex indices");
            for (std::size_t i = 0; i < j["triangles"].size(); ++i) {
                const Json& t = j["triangles"][i];
                if (!t.is_number_integer()) r.Fail("/triangles/" + std::to_string(i), "expected a vertex index");
                triangles.push_back(t.get<int32_t>());
            }
        }
        // An ArgumentError from the mesh is reported against the whole list, since it carries no
        // position within the JSON.
        try {
            mesh->SetTriangles(triangles);
        } catch (const ArgumentError& e) {
            r.Fail("/triangles", e.what());
        }
        std::vector<Vector3> normals;
        for (const Vector4& v : points("normals", 3)) normals.emplace_back(v.x, v.y, v.z);
        // Missing normals are computed, which has to wait until the vertices and triangles are
        // set. Normals from the file are used as they are, once their count matches the vertices.
        if (normals.empty()) {
            mesh->RecalculateNormals();
        } else {
            if (normals.size() != static_cast<std::size_t>(mesh->VertexCount()))
                r.Fail("/normals", "expected one normal per vertex");
            mesh->SetNormals(std::move(normals));
        }
    }
    mesh->SetName(file.stem().stem().string());
    mesh->SetAssetPath(std::string(path));
    return std::make_unique<SharedAsset<Mesh>>(std::string(path), std::move(mesh));
}

// Gets one shader stage's source. Inline text under key wins over a file named under key + "File",
// such as "vertexFile"; with neither, the pass is rejected. File names are resolved from folder,
// which is the shader file's own directory.
std::string SourceOf(const Reader& r, const Json& pass, const char* key, const std::filesystem::path& folder,
                     const std::string& where) {
    const std::string fileKey = std::string(key) + "File";
    if (pass.contains(key)) return r.String(pass[key], where + "/" + key);
    if (pass.contains(fileKey)) {
        const auto path = folder / r.String(pass[fileKey], where + "/" + fileKey);
        // Bounded and regular files only: a name of a device or a pipe must not hang the load.
        try {
            return json::ReadTextFile(path);
        } catch (const ParseError& e) {
            // Reported at the key in the shader file that named the source, keeping the reason
            // from the inner error, so the reader of the message sees which pass asked for it.
            r.Fail(where + "/" + fileKey, "cannot read " + path.string() + ": " + e.Problem());
        }
    }
    r.Fail(where, std::string("a pass needs \"") + key + "\" (the source) or \"" + fileKey + "\"");
}

// Maps a string to an enum value by exact, case-sensitive match. The accepted names are gathered
// while searching, so by the time nothing has matched the error can list them all.
template <class E>
E Named(const Reader& r, const Json& j, const std::string& where,
        std::initializer_list<std::pair<const char*, E>> names) {
    const std::string s = r.String(j, where);
    std::string all;
    for (const auto& [n, v] : names) {
        if (s == n) return v;
        all += (all.empty() ? "" : ", ") + std::string(n);
    }
    r.Fail(where, "expected one of " + all + ", not '" + s + "'");
}

std::unique_ptr<SharedAsset<Shader>> ReadShader(const std::filesystem::path& file, std::string_view path) {
    const Reader r{file.string()};
    const Json j = r.Parse(file);
    r.Object(j, "");
    // The name other code finds the shader by; without one, the resource path serves as the name.
    const std::string name = j.contains("name") ? r.String(j["name"], "/name") : std::string(path);
    // {"builtIn": "Stencil/Write"}: a scene field names one of the engine's own shaders by path.
    if (j.contains("builtIn")) {
        const std::string builtIn = r.String(j["builtIn"], "/builtIn");
        std::shared_ptr<Shader> shader = Shader::Find(builtIn);
        if (shader == nullptr) r.Fail("/builtIn", "expected the name of a built-in shader, found '" + builtIn + "'");
        // The shader that was found is wrapped as it is. No asset path is set on it, and the
        // queue, passes and defaults of the file are not looked at.
        return std::make_unique<SharedAsset<Shader>>(std::string(path), std::move(shader));
    }
    const auto queue = static_cast<int32_t>(j.contains("queue") ? r.Number(j["queue"], "/queue") : 2000.0f);
    if (!j.contains("passes") || !j["passes"].is_array() || j["passes"].empty())
        r.Fail("/passes", "expected a list of one or more passes");
    // An initializer_list does not own its elements. The array behind this one lives as long as
    // the local variable, so it can serve the depth and stencil tests of each pass but must not be
    // kept after the function returns.
    const std::initializer_list<std::pair<const char*, CompareFunction>> compares = {
        {"Never", CompareFunction::Never},
        {"Less", CompareFunction::Less},
        {"Equal", CompareFunction::Equal},
        {"LessEqual", CompareFunction::LessEqual},
        {"Greater", CompareFunction::Greater},
        {"NotEqual", CompareFunction::NotEqual},
        {"GreaterEqual", CompareFunction::GreaterEqual},
        {"Always", CompareFunction::Always}};
    std::vector<Shader::Pass> passes;
    for (std::size_t i = 0; i < j["passes"].size(); ++i) {
        const std::string at = "/passes/" + std::to_string(i);
        const Json& p = r.Object(j["passes"][i], at);
        Shader::Pass pass;
        pass.name = p.contains("name") ? r.String(p["name"], at + "/name") : "Pass " + std::to_string(i);
        pass.vertex = SourceOf(r, p, "vertex", file.parent_path(), at);
        pass.fragment = SourceOf(r, p, "fragment", file.parent_path(), at);
        // The state starts with the defaults of PassState, and each key below changes just its own
        // field, so a pass needs to list only what differs.
        Shader::PassState& s = pass.state;
        if (p.contains("blend"))
            s.blend = Named<BlendMode>(r, p["blend"], at + "/blend",
                                       {{"Opaque", BlendMode::Opaque},
                                        {"Alpha", BlendMode::Alpha},
                                        {"Additive", BlendMode::Additive},
                                        {"Premultiplied", BlendMode::Premultiplied},
                                        {"Multiply", BlendMode::Multiply}});
        if (p.contains("zWrite")) {
            if (!p["zWrite"].is_boolean()) r.Fail(at + "/zWrite", "expected true or false");
            s.zWrite = p["zWrite"].get<bool>();
        }
        if (p.contains("colorWrite")) {
            if (!p["colorWrite"].is_boolean()) r.Fail(at + "/colorWrite", "expected true or false");
            s.colorWrite = p["colorWrite"].get<bool>();
        }
        if (p.contains("zTest")) s.zTest = Named<CompareFunction>(r, p["zTest"], at + "/zTest", compares);
        if (p.contains("cull"))
            s.cull = Named<CullMode>(r, p["cull"], at + "/cull",
                                     {{"Off", CullMode::Off}, {"Front", CullMode::Front}, {"Back", CullMode::Back}});
        if (p.contains("stencil")) {
            const Json& st = r.Object(p["stencil"], at + "/stencil");
            // The presence of the object turns the stencil on, even when it is empty; compare,
            // pass and ref then keep their defaults unless given.
            s.stencil.enabled = true;
            if (st.contains("compare"))
                s.stencil.compare = Named<CompareFunction>(r, st["compare"], at + "/stencil/compare", compares);
            if (st.contains("pass"))
                s.stencil.pass = Named<StencilOp>(r, st["pass"], at + "/stencil/pass",
                                                  {{"Keep", StencilOp::Keep},
                                                   {"Zero", StencilOp::Zero},
                                                   {"Replace", StencilOp::Replace},
                                                   {"IncrementSaturate", StencilOp::IncrementSaturate},
                                                   {"DecrementSaturate", StencilOp::DecrementSaturate},
                                                   {"Invert", StencilOp::Invert}});
            if (st.contains("ref")) {
                // A string names a property to supply the reference value, while a number is the
                // fixed value itself.
                if (st["ref"].is_string())
                    s.stencil.referenceProperty = st["ref"].get<std::string>();
                else
                    s.stencil.reference = static_cast<int32_t>(r.Number(st["ref"], at + "/stencil/ref"));
            }
        }
        if (p.contains("keywords")) {
            if (!p["keywords"].is_array()) r.Fail(at + "/keywords", "expected a list of names");
            for (std::size_t k = 0; k < p["keywords"].size(); ++k)
                pass.keywords.push_back(r.String(p["keywords"][k], at + "/keywords/" + std::to_string(k)));
        }
        passes.push_back(std::move(pass));
    }
    std::vector<Shader::PropertyDefault> defaults;
    if (j.contains("defaults")) {
        for (const auto& [key, value] : r.Object(j["defaults"], "/defaults").items()) {
            Shader::PropertyDefault d;
            d.name = key;
            // The JSON type picks the kind of property: a number is a float kept in x, a string is
            // a texture, and a list is a vector with missing parts set to 0, so [1, 2] gives (1,
            // 2, 0, 0). For textures, "black" is kept and other strings give "white".
            if (value.is_number()) {
                d.kind = ShaderProperties::Kind::Float;
                d.value.x = value.get<float>();
            } else if (value.is_string()) {
                d.kind = ShaderProperties::Kind::Texture;
                d.texture = value.get<std::string>() == "black" ? "black" : "white";
            } else {
                d.kind = ShaderProperties::Kind::Vector;
                d.value = r.Numbers(value, "/defaults/" + key, 1, 4, 0);
            }
            defaults.push_back(std::move(d));
        }
    }
    auto shader = std::make_shared<Shader>(name, std::move(passes), queue, std::move(defaults));
    shader->SetAssetPath(std::string(path));
    // Materials name shaders by name: make this one findable.
    Shader::Register(shader);
    return std::make_unique<SharedAsset<Shader>>(std::string(path), std::move(shader));
}

std::unique_ptr<SharedAsset<Material>> ReadMaterial(const std::filesystem::path& file, std::string_view path) {
    const Reader r{file.string()};
    const Json j = r.Parse(file);
    r.Object(j, "");
    if (!j.contains("shader")) r.Fail("/shader", "a material names its shader");
    const std::string shaderName = r.String(j["shader"], "/shader");
    // Known shader names come first, and only then is the text tried as the resource path of a
    // shader file. A known name therefore hides a file at the same path.
    std::shared_ptr<Shader> shader = Shader::Find(shaderName);
    if (shader == nullptr) shader = RenderAssetLoaders::LoadShader(shaderName);
    if (shader == nullptr) r.Fail("/shader", "no shader is named '" + shaderName + "' (built in or a shader file)");
    auto material = std::make_shared<Material>(shader);
    material->SetName(j.contains("name") ? r.String(j["name"], "/name") : file.stem().stem().string());
    // Settings are applied on top of a material fresh from its shader, and a key that is absent
    // makes no call. The order matters when one property is set twice: "colors" follows "color",
    // and "vectors" follows "colors".
    if (j.contains("color")) material->SetColor(r.ColorOf(j["color"], "/color"));
    if (j.contains("mainTexture")) {
        const std::string t = r.String(j["mainTexture"], "/mainTexture");
        material->SetMainTexture(r.Need(AnyTexture(t), t, "/mainTexture", "texture"));
    }
    if (j.contains("mainTextureScale")) {
        const Vector4 v = r.Numbers(j["mainTextureScale"], "/mainTextureScale", 2, 2, 0);
        material->SetMainTextureScale({v.x, v.y});
    }
    if (j.contains("mainTextureOffset")) {
        const Vector4 v = r.Numbers(j["mainTextureOffset"], "/mainTextureOffset", 2, 2, 0);
        material->SetMainTextureOffset({v.x, v.y});
    }
    if (j.contains("floats"))
        for (const auto& [key, value] : r.Object(j["floats"], "/floats").items())
            material->SetFloat(key, r.Number(value, "/floats/" + key));
    if (j.contains("colors"))
        for (const auto& [key, value] : r.Object(j["colors"], "/colors").items())
            material->SetColor(key, r.ColorOf(value, "/colors/" + key));
    if (j.contains("vectors"))
        for (const auto& [key, value] : r.Object(j["vectors"], "/vectors").items())
            material->SetVector(key, r.Numbers(value, "/vectors/" + key, 1, 4, 0));
    if (j.contains("textures")) {
        // Each texture may be an image or a render target, and one that cannot be found fails the
        // whole material instead of leaving the slot empty.
        for (const auto& [key, value] : r.Object(j["textures"], "/textures").items()) {
            const std::string t = r.String(value, "/textures/" + key);
            material->SetTexture(key, r.Need(AnyTexture(t), t, "/textures/" + key, "texture"));
        }
    }
    if (j.contains("keywords")) {
        if (!j["keywords"].is_array()) r.Fail("/keywords", "expected a list of names");
        for (std::size_t k = 0; k < j["keywords"].size(); ++k)
            material->EnableKeyword(r.String(j["keywords"][k], "/keywords/" + std::to_string(k)));
    }
    if (j.contains("renderQueue"))
        material->SetRenderQueue(static_cast<int32_t>(r.Number(j["renderQueue"], "/renderQueue")));
    material->SetAssetPath(std::string(path));
    return std::make_unique<SharedAsset<Material>>(std::string(path), std::move(material));
}

}  // namespace

// Safe to call repeatedly: the static initializer runs once, even with several threads, and later
// calls do nothing. The lambda must not lead back to Register, because re-entering the
// initialization of a local static is undefined behavior. Readers may call it, since they run
// later, when a file is loaded.
void RenderAssetLoaders::Register() {
    static const bool done = [] {
        Resources::RegisterLoader<SharedAsset<Texture2D>>(".png", ReadTexture);
        // The wrapper type and the suffix go together. A new JSON kind should keep a two-part
        // suffix, as the readers strip two extensions to get the object's name.
        Resources::RegisterLoader<SharedAsset<RenderTexture>>(".rendertexture.json", ReadRenderTexture);
        Resources::RegisterLoader<SharedAsset<Sprite>>(".sprite.json", ReadSprite);
        Resources::RegisterLoader<SharedAsset<Mesh>>(".mesh.json", ReadMesh);
        Resources::RegisterLoader<SharedAsset<Shader>>(".shader.json", ReadShader);
        Resources::RegisterLoader<SharedAsset<Material>>(".mat.json", ReadMaterial);
        return true;
    }();
    (void)done;
}

std::shared_ptr<Material> RenderAssetLoaders::LoadMaterial(std::string_view path) { return Load<Material>(path); }
std::shared_ptr<Mesh> RenderAssetLoaders::LoadMesh(std::string_view path) { return Load<Mesh>(path); }
std::shared_ptr<Texture2D> RenderAssetLoaders::LoadTexture(std::string_view path) { return Load<Texture2D>(path); }
std::shared_ptr<Sprite> RenderAssetLoaders::LoadSprite(std::string_view path) { return Load<Sprite>(path); }
std::shared_ptr<Shader> RenderAssetLoaders::LoadShader(std::string_view path) { return Load<Shader>(path); }
std::shared_ptr<RenderTexture> RenderAssetLoaders::LoadRenderTexture(std::string_view path) {
    return Load<RenderTexture>(path);
}

}  // namespace engine
