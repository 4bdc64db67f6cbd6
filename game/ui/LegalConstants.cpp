/*
 * Reads the addresses of the legal pages from the build settings and gives an empty string when
 * the settings cannot be had.
 */
#include "game/ui/LegalConstants.h"

#include <exception>

#include "engine/content/BuildSettings.h"
#include "engine/core/Log.h"

namespace game {

namespace {

// Turns a failed read into a logged error and a null result, so callers need no exception
// handling. Nothing is cached: each call reads again, and each failure logs again.
const engine::BuildSettings* Build() {
    try {
        return &engine::BuildSettings::Current();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("The legal addresses cannot be read from the build settings: ") + e.what());
        return nullptr;
    }
}

}  // namespace

std::string LegalConstants::TermsOfServiceUrl() {
    const engine::BuildSettings* build = Build();
    return build != nullptr ? build->TermsOfServiceUrl() : std::string();
}

std::string LegalConstants::PrivacyPolicyUrl() {
    const engine::BuildSettings* build = Build();
    return build != nullptr ? build->PrivacyPolicyUrl() : std::string();
}

}  // namespace game
