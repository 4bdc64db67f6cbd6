/*
 * Reads the build settings from JSON, checks them strictly and hands them to a world. Parse
 * returns complete settings or fails at the first mistake, naming its place. The layer table is
 * read before the collision pairs, because the pairs are resolved through it by name. Current
 * keeps one parsed copy per file path, and ApplyTo passes the settings on, ending with the hooks
 * that other modules have registered.
 */
#include "engine/content/BuildSettings.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/content/AssetDirectory.h"
#include "engine/content/ContentBuilder.h"
#include "engine/content/SceneLoader.h"
#include "engine/serialization/JsonValues.h"

namespace engine {

namespace {

// A local static, so the list exists at the first AddApplyHook call, which may come from a static
// initialiser in another source file; the order of those between files is not fixed.
std::vector<BuildSettings::ApplyHook>& ApplyHooks() {
    static std::vector<BuildSettings::ApplyHook> hooks;
    return hooks;
}

using json::Json;

// The reference points into the document, so the caller copies the text before the document goes,
// as the assignments in Parse do. An empty string passes. A missing key is reported before the
// path scope opens, so that error points at the enclosing object.
const std::string& Text(const Json& document, const char* key, json::ReadContext& ctx) {
    auto it = document.find(key);
    if (it == document.end()) json::Fail(ctx, std::string("the build settings have no \"") + key + "\"");
    json::PathScope at(ctx, key);
    if (!it->is_string()) json::Fail(ctx, "expected a string, found " + json::Describe(*it));
    return it->get_ref<const std::string&>();
}

}  // namespace

BuildSettings BuildSettings::Load(const std::filesystem::path& file) {
    return Parse(json::ReadTextFile(file), file.string());
}

BuildSettings BuildSettings::Parse(std::string_view text, const std::string& source) {
    const Json document = json::Parse(text, source);
    json::ReadContext ctx;
    ctx.source = source;
    if (!document.is_object()) json::Fail(ctx, "expected the build settings object, found " + json::Describe(document));
    // The flag used to live here, where a release could ship with it set.
    if (document.contains("developmentBuild")) {
        json::PathScope at(ctx, "developmentBuild");
        json::Fail(ctx,
                   "\"developmentBuild\" is not read from the build settings: a development build is the "
                   "build option GR_DEVELOPMENT_BUILD (on in the debug and ci presets)");
    }
    // Comes after the test for "developmentBuild", which is not in this list and would otherwise
    // get only the general unknown-member message.
    ContentBuilder::CheckMembers(document,
                                 {"version", "storeUrl", "termsOfServiceUrl", "privacyPolicyUrl", "scenes", "layers",
                                  "ignoreCollisions"},
                                 "the build settings", ctx);
    BuildSettings s;
    s._version = Text(document, "version", ctx);
    s._storeUrl = Text(document, "storeUrl", ctx);
    s._termsOfServiceUrl = Text(document, "termsOfServiceUrl", ctx);
    s._privacyPolicyUrl = Text(document, "privacyPolicyUrl", ctx);
    {
        auto it = document.find("scenes");
        if (it == document.end()) json::Fail(ctx, "the build settings have no \"scenes\" list");
        json::PathScope at(ctx, "scenes");
        if (!it->is_array()) json::Fail(ctx, "expected a list of scene paths, found " + json::Describe(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            json::PathScope item(ctx, i);
            const Json& p = (*it)[i];
            if (!p.is_string() || p.get_ref<const std::string&>().empty())
                json::Fail(ctx, "expected a scene path (\"scenes/Game.json\"), found " + json::Describe(p));
            s._scenes.push_back(p.get<std::string>());
        }
    }
    if (auto it = document.find("layers"); it != document.end()) {
        json::PathScope at(ctx, "layers");
        if (!it->is_object())
            json::Fail(ctx, "expected an object of layer names to indices, found " + json::Describe(*it));
        for (auto l = it->begin(); l != it->end(); ++l) {
            json::PathScope name(ctx, l.key());
            // The range is tested on the 64-bit value, before narrowing: 4294967299 would turn
            // into layer 3 as an int32_t.
            if (!l->is_number_integer() || l->get<int64_t>() < 0 || l->get<int64_t>() > 31)
                json::Fail(ctx, "expected a layer index 0 to 31, found " + json::Describe(*l));
            const auto index = static_cast<int32_t>(l->get<int64_t>());
            // An index may carry one name only, so LayerName has a single answer.
            for (const Layer& other : s._layers)
                if (other.index == index)
                    json::Fail(ctx, "layer " + std::to_string(index) + " is already named '" + other.name + "'");
            s._layers.push_back(Layer{l.key(), index});
        }
    }
    // "ignoreCollisions": {"FXPhysic": ["CharacterPhysic.Default", ...], "UI": "*"}: a layer name
    // to the names it passes through, or "*" for every layer of the table.
    if (auto it = document.find("ignoreCollisions"); it != document.end()) {
        json::PathScope at(ctx, "ignoreCollisions");
        if (!it->is_object())
            json::Fail(ctx,
                       "expected an object of layer names to the layers they ignore, found " + json::Describe(*it));
        // Puts the smaller index first and stores a pair once: ignoring 3 from layer 8 and 8 from
        // layer 3 both come to (3, 8), and the second is dropped.
        auto ignore = [&s](int32_t a, int32_t b) {
            const std::pair<int32_t, int32_t> pair = std::minmax(a, b);
            for (const auto& known : s._ignoredCollisions)
                if (known == pair) return;
            s._ignoredCollisions.emplace_back(pair.first, pair.second);
        };
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            json::PathScope name(ctx, entry.key());
            // LayerIndex searches s._layers, so the layer table has to be filled by now, wherever
            // the two members stand in the file.
            const int32_t layer = s.LayerIndex(entry.key());
            if (layer < 0) json::Fail(ctx, "there is no layer '" + entry.key() + "' in \"layers\"");
            if (entry->is_string() && entry->get_ref<const std::string&>() == "*") {
                // The layer itself is in the table too: with layers 0, 5 and 8, a "*" on 5 gives
                // (0, 5), (5, 5) and (5, 8).
                for (const Layer& other : s._layers) ignore(layer, other.index);
                continue;
            }
            if (!entry->is_array())
                json::Fail(ctx, "expected a list of layer names or \"*\", found " + json::Describe(*entry));
            for (std::size_t i = 0; i < entry->size(); ++i) {
                json::PathScope item(ctx, i);
                const Json& other = (*entry)[i];
                // A value that is not a string becomes -1 and shares the error for an unknown
                // name.
                const int32_t otherLayer = other.is_string() ? s.LayerIndex(other.get_ref<const std::string&>()) : -1;
                if (otherLayer < 0)
                    json::Fail(ctx, "expected the name of a layer in \"layers\", found " + json::Describe(other));
                ignore(layer, otherLayer);
            }
        }
    }
    return s;
}

const BuildSettings& BuildSettings::Current() {
    static std::map<std::filesystem::path, std::unique_ptr<BuildSettings>> loaded;
    const std::filesystem::path file = AssetDirectory::File("build.json");
    auto& slot = loaded[file];
    // If Load throws, the slot stays null and the next call reads the file again. Entries are not
    // removed or replaced once filled, so the returned references stay valid.
    if (!slot) slot = std::make_unique<BuildSettings>(Load(file));
    return *slot;
}

int32_t BuildSettings::LayerIndex(std::string_view name) const {
    for (const Layer& l : _layers)
        if (l.name == name) return l.index;
    return -1;
}

// The view points into this object's layer table, so it must not outlive the settings.
std::string_view BuildSettings::LayerName(int32_t index) const {
    for (const Layer& l : _layers)
        if (l.index == index) return l.name;
    return {};
}

std::string BuildSettings::LayerNames() const {
    std::string out;
    for (const Layer& l : _layers) out += (out.empty() ? "" : ", ") + l.name;
    return out.empty() ? "no layers" : out;
}

std::vector<SceneDefinition> BuildSettings::SceneDefinitions() const { return SceneLoader::Definitions(_scenes); }

// Hooks run last, so each one finds the version and the scene list already in the world.
void BuildSettings::ApplyTo(World& world) const {
    world.App().version = _version;
    world.SetBuildScenes(SceneDefinitions());
    for (const ApplyHook& hook : ApplyHooks()) hook(*this, world);
}

void BuildSettings::AddApplyHook(ApplyHook hook) { ApplyHooks().push_back(std::move(hook)); }

}  // namespace engine
