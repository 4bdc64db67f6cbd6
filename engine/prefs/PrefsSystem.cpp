/*
 * Opens a world's preferences store on demand and writes it back when the application pauses or
 * quits.
 */
#include "engine/prefs/PrefsSystem.h"

#include "engine/prefs/PreferencesStore.h"

namespace engine {

PrefsSystem::PrefsSystem(World& world) : _world(&world) {}
PrefsSystem::~PrefsSystem() = default;

PrefsSystem& PrefsSystem::Of(World& world) {
    if (auto* found = world.FindSystem<PrefsSystem>()) return *found;
    return world.AddOwnedSystem<PrefsSystem>({}, world);
}

PreferencesStore& PrefsSystem::Store() {
    if (!_store) {
        _store = std::make_unique<PreferencesStore>(_world->App().persistentDataPath / FileName);
        _store->Load();
    }
    return *_store;
}

// The new store is used as given, without a Load() here; passing null makes the next Store()
// reopen the default file.
void PrefsSystem::SetStore(std::unique_ptr<PreferencesStore> store) { _store = std::move(store); }

void PrefsSystem::OnApplicationPause(bool paused) {
    // A store never opened has nothing to save.
    if (paused && _store) _store->Save();
}

void PrefsSystem::OnApplicationQuit() {
    if (_store) _store->Save();
}

}  // namespace engine
