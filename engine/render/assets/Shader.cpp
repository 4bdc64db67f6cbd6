/*
 * Builds shaders and keeps the process-wide state around them: property ids, shaders by name,
 * global values and global keywords. Each of these lives in a function-local static, so it is made
 * at first use whatever order other code starts in. The constructor turns declared defaults and
 * source text into property ids from the shared table. Find loads the built-ins before its first
 * lookup, and Register goes through Find so that they are in place before anything is added.
 */
#include "engine/render/assets/Shader.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>

#include "engine/base/Errors.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/backend/BuiltinShaders.h"

namespace engine {

namespace {

// The two members mirror each other: a name's id is its index in names, so both must grow
// together.
struct PropertyTable {
    std::unordered_map<std::string, int32_t> ids;
    std::vector<std::string> names;
};
PropertyTable& Properties() {
    static PropertyTable table;
    return table;
}

struct ShaderRegistry {
    // std::less<> lets Find look up a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
    bool builtinsLoaded = false;
};
ShaderRegistry& Registry() {
    static ShaderRegistry registry;
    return registry;
}

ShaderProperties& GlobalSheet() {
    static ShaderProperties sheet;
    return sheet;
}
std::vector<std::string>& GlobalKeywordList() {
    static std::vector<std::string> list;
    return list;
}

// Every identifier that starts with an underscore in the sources: the material properties the
// shader can read. Lets HasProperty answer without compiling anything.
void CollectReferences(const std::string& source, std::vector<int32_t>& out) {
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '_' ||
            (i > 0 && (std::isalnum(static_cast<unsigned char>(source[i - 1])) != 0 || source[i - 1] == '_')))
            continue;
        // Takes the whole identifier, so "_MainTex_ST" gives one id and not a second one for
        // "_ST". In "u_Time" the underscore follows a letter, so that name is skipped. A lone "_"
        // gives nothing.
        std::size_t j = i + 1;
        while (j < source.size() && (std::isalnum(static_cast<unsigned char>(source[j])) != 0 || source[j] == '_')) ++j;
        if (j > i + 1) {
            const int32_t id = Shader::PropertyToID(std::string_view(source).substr(i, j - i));
            if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
        }
        // The loop's ++i then steps over source[j], which cannot be part of an identifier, so no
        // name is lost.
        i = j;
    }
}

}  // namespace

Shader::Shader(std::string name, std::vector<Pass> passes, int32_t renderQueue, std::vector<PropertyDefault> defaults)
    : _name(std::move(name)), _passes(std::move(passes)), _renderQueue(renderQueue) {
    // The checks read the members because the parameters have already been moved from.
    if (_passes.empty()) throw ArgumentError("shader '" + _name + "' has no pass");
    for (const PropertyDefault& d : defaults) {
        const int32_t id = PropertyToID(d.name);
        switch (d.kind) {
            case ShaderProperties::Kind::Float: _defaults.SetFloat(id, d.value.x); break;
            case ShaderProperties::Kind::Vector: _defaults.SetVector(id, d.value); break;
            case ShaderProperties::Kind::Color: _defaults.SetColor(id, Color(d.value)); break;
            case ShaderProperties::Kind::Texture:
                // Any name other than "black" gives the white texture.
                _defaults.SetTexture(id, d.texture == "black" ? Texture2D::BlackTexture() : Texture2D::WhiteTexture());
                break;
        }
        // A declared default counts as referenced even if no source mentions it.
        _referenced.push_back(id);
    }
    for (const Pass& p : _passes) {
        CollectReferences(p.vertex, _referenced);
        CollectReferences(p.fragment, _referenced);
    }
}

bool Shader::HasProperty(int32_t id) const {
    return std::find(_referenced.begin(), _referenced.end(), id) != _referenced.end();
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    ShaderRegistry& r = Registry();
    if (!r.builtinsLoaded) {
        r.builtinsLoaded = true;
        // emplace keeps an entry that already has the name, so among built-ins the first of a name
        // stays.
        for (auto& s : BuiltinShaders::Create()) r.shaders.emplace(std::string(s->Name()), std::move(s));
    }
    auto it = r.shaders.find(name);
    return it != r.shaders.end() ? it->second : nullptr;
}

void Shader::Register(std::shared_ptr<Shader> shader) {
    if (shader == nullptr) throw ArgumentError("cannot register a missing shader");
    Find("");  // built-ins first, so that a registered shader can replace one
    Registry().shaders[std::string(shader->Name())] = std::move(shader);
}

int32_t Shader::PropertyToID(std::string_view name) {
    PropertyTable& t = Properties();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    // The next id is the current table size: the first name gets 0, the second 1. Entries are not
    // removed, which keeps handed-out ids valid.
    const auto id = static_cast<int32_t>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int32_t id) {
    const PropertyTable& t = Properties();
    if (id < 0 || static_cast<std::size_t>(id) >= t.names.size())
        throw ArgumentOutOfRangeError("no shader property has id " + std::to_string(id));
    return t.names[id];
}

void Shader::SetGlobalFloat(int32_t id, float value) { GlobalSheet().SetFloat(id, value); }
void Shader::SetGlobalVector(int32_t id, const Vector4& value) { GlobalSheet().SetVector(id, value); }
void Shader::SetGlobalColor(int32_t id, const Color& value) { GlobalSheet().SetColor(id, value); }
void Shader::SetGlobalTexture(int32_t id, std::shared_ptr<Texture> texture) {
    GlobalSheet().SetTexture(id, std::move(texture));
}
float Shader::GetGlobalFloat(int32_t id) { return GlobalSheet().GetFloat(id); }
Texture* Shader::GetGlobalTexture(int32_t id) { return GlobalSheet().GetTexture(id); }
const ShaderProperties& Shader::Globals() { return GlobalSheet(); }

void Shader::EnableKeyword(std::string_view keyword) {
    auto& list = GlobalKeywordList();
    if (std::find(list.begin(), list.end(), keyword) == list.end()) {
        list.emplace_back(keyword);
        // Sorting makes the list independent of call order: enabling "B" then "A" gives the same
        // list as "A" then "B".
        std::sort(list.begin(), list.end());
    }
}
void Shader::DisableKeyword(std::string_view keyword) {
    auto& list = GlobalKeywordList();
    list.erase(std::remove(list.begin(), list.end(), keyword), list.end());
}
bool Shader::IsKeywordEnabled(std::string_view keyword) {
    const auto& list = GlobalKeywordList();
    return std::find(list.begin(), list.end(), keyword) != list.end();
}
const std::vector<std::string>& Shader::GlobalKeywords() { return GlobalKeywordList(); }

}  // namespace engine
