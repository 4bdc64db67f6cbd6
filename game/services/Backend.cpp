/*
 * Brings up the social SDK when the component awakes. Both ways through it end in OnInitComplete:
 * called directly when the SDK already runs, handed to Init as the callback otherwise.
 */
#include "game/services/Backend.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/platform/SocialSdk.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void Backend::OnAwake() { InitializeFacebook(); }

void Backend::InitializeFacebook() {
    engine::Log::Info(fmt::format("{}Initializing...", FacebookLogPrefix));
    engine::SocialSdk& sdk = engine::SocialSdk::Current();
    if (sdk.IsInitialized())
        OnInitComplete();
    else
        sdk.Init(&Backend::OnInitComplete);
}

void Backend::OnInitComplete() {
    engine::SocialSdk& sdk = engine::SocialSdk::Current();
    // The callback brings no result, so the SDK itself is asked whether the start worked before
    // the app is activated.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        engine::Log::Info(fmt::format("{}Initialization success", FacebookLogPrefix));
    } else {
        engine::Log::Error(fmt::format("{}Initialization fail", FacebookLogPrefix));
    }
}

void Backend::DeclareFields(engine::Declaration<Backend>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::Backend);
