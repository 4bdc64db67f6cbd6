#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Template.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

// The world's loaded templates and assets, by resource path. Owned by the world (it goes with
// it), so every test world starts from the files again.
class ResourceCache final : public WorldSystem {
public:
    explicit ResourceCache(World& world) : _world(&world) {}
    static ResourceCache& Of(World& world);

    void OnPhase(FramePhase) override {}

    // Templates placing templates (as objects or in reference fields) may go through this many
    // files. Each file's build waits on the stack for the next one's, and no real chain needs more
    // than a handful; past it the load throws ParseError naming where the chain started.
    static constexpr std::size_t MaxTemplateChain = 32;

    // Where a template was asked for: a file and the place in it.
    struct Placement {
        std::string file;
        std::string place;
    };

    // Null when resources/<path>.json does not exist; a broken file throws ParseError. placedAt
    // is the file and place that name the template (none when code loads it).
    Template* LoadTemplate(std::string_view path, const Placement* placedAt = nullptr);
    // Through the loader registered for the type; null when there is no such file.
    Asset* LoadAsset(const std::type_info& type, std::string_view path);

    // Template loads in progress, outermost first: a template that places one of these places
    // itself.
    bool IsLoading(std::string_view path) const;
    std::string LoadingChain(std::string_view closing) const;

    // The inactive object that holds every prototype.
    Transform& Holder();

private:
    World* _world;
    Ref<SceneObject> _holder;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> _templates;
    std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> _assets;
    std::vector<std::string> _loading;
    // Where the outermost load in progress was asked for: what a too long chain's error names.
    Placement _chainStart;
};

}  // namespace engine
