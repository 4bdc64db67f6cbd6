/*
 * Keeps the state that concrete renderers share: a material list, a parallel list of flags telling
 * which entries are the renderer's own, and the link to the render system. Setters for shared
 * materials clear the flags, setters for own materials raise them, and the getters copy a shared
 * entry the first time it is asked for. Material and casting changes reach the render system only
 * between OnEnable and OnDisable, because the link is null otherwise.
 */
#include "engine/render/components/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// Must run before _instanced is indexed. Three materials loaded into a new renderer meet an empty
// flag list, which grows to three false entries, so each counts as shared.
void Renderer::SyncFlags() {
    // Files and clones write the material list directly.
    if (_instanced.size() != _materials.size()) _instanced.resize(_materials.size(), false);
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    SyncFlags();
    if (_materials.empty()) {
        _materials.push_back(std::move(material));
        _instanced.push_back(false);
    } else {
        _materials[0] = std::move(material);
        _instanced[0] = false;
    }
    Changed();
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    _instanced.assign(_materials.size(), false);
    Changed();
}

void Renderer::MakeInstance(std::size_t index) {
    SyncFlags();
    // The index must be below the material count. An entry already owned is kept, so repeated
    // calls return the same object; a null entry stays null.
    if (_instanced[index] || _materials[index] == nullptr) return;
    auto copy = std::make_shared<Material>(*_materials[index]);
    copy->SetName(std::string(_materials[index]->Name()) + " (Instance)");
    _materials[index] = std::move(copy);
    _instanced[index] = true;
    Changed();
}

Material* Renderer::GetMaterial() {
    if (_materials.empty()) return nullptr;
    MakeInstance(0);
    return _materials[0].get();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    SyncFlags();
    // Raised last, because SetSharedMaterial has just cleared it. GetMaterial then returns this
    // very object instead of a copy.
    _instanced[0] = true;
}

std::vector<Material*> Renderer::Materials() {
    std::vector<Material*> out;
    out.reserve(_materials.size());
    for (std::size_t i = 0; i < _materials.size(); ++i) {
        MakeInstance(i);
        out.push_back(_materials[i].get());
    }
    return out;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    _materials = std::move(materials);
    _instanced.assign(_materials.size(), true);
    Changed();
}

void Renderer::SetShadowCastingMode(ShadowCastingMode mode) {
    _shadowCasting = mode;
    Changed();
}

void Renderer::Changed() {
    if (_system != nullptr) _system->RendererChanged(*this);
}

void Renderer::NoteVisibilityRead() const {
    _visibilityRead = true;
    // A read changes no state the game sees; the render system only starts following it.
    if (_system != nullptr) _system->VisibilityRead(const_cast<Renderer&>(*this));
}

void Renderer::SetDefaultMaterial(std::shared_ptr<Material> material) {
    if (_materials.empty()) SetSharedMaterial(std::move(material));
}

void Renderer::DeclareFields(Declaration<Renderer>& d) {
    d.Field("_materials", &Renderer::_materials)
        .Field("_shadowCastingMode", &Renderer::_shadowCasting)
        .Field("_receiveShadows", &Renderer::_receiveShadows)
        .Field("_useLightProbes", &Renderer::_useLightProbes)
        .Field("_useReflectionProbes", &Renderer::_useReflectionProbes)
        .Field("_sortingOrder", &Renderer::_sortingOrder);
}
GR_REGISTER_COMPONENT(Renderer);

void Renderer::OnEnable() {
    _system = &RenderSystem::Of(Owner().GetWorld());
    _system->AddRenderer(*this);
}

void Renderer::OnDisable() {
    if (_system != nullptr) _system->RemoveRenderer(*this);
    _system = nullptr;
    // Without this, a disabled renderer would keep reporting its last visibility result.
    _visible = false;
}

}  // namespace engine
