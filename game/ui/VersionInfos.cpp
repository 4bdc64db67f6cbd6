/*
 * Fetches the application's version on first use for whoever asks, and shows it on a label that
 * hides itself outside development builds.
 */
#include "game/ui/VersionInfos.h"

#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Text.h"

namespace game {

const std::string& VersionInfos::Version() {
    if (_version.empty()) _version = engine::Application::Version();
    // A reference to the one shared string, so callers need no VersionInfos object in the scene.
    return _version;
}

void VersionInfos::OnStart() {
    if (engine::Text* text = _text.Get()) text->SetText("v" + Version());
    if (!engine::Application::IsDevelopmentBuild()) Owner().SetActive(false);
}

void VersionInfos::DeclareFields(engine::Declaration<VersionInfos>& d) { d.Field("_text", &VersionInfos::_text); }

}  // namespace game

GR_REGISTER_COMPONENT(game::VersionInfos);
