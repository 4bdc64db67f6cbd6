/*
 * Forwards each static call to the store of whichever world is current at that moment, keeping no
 * state of its own.
 */
#include "engine/prefs/Prefs.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/prefs/PrefsSystem.h"

namespace engine {

namespace {
// The first call for a world creates its system and loads the file, so even HasKey may read the
// disk. Fetch the store anew each time: SetStore destroys the old one, leaving a kept reference
// dangling.
PreferencesStore& Store() { return PrefsSystem::Of(World::Current()).Store(); }
}  // namespace

bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
bool Prefs::HoldsInt(std::string_view key) { return Store().HoldsInt(key); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
int32_t Prefs::GetInt(std::string_view key, int32_t defaultValue) { return Store().GetInt(key, defaultValue); }
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
void Prefs::SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
bool Prefs::Save() { return Store().Save(); }

}  // namespace engine
