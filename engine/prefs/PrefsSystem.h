#pragma once

#include <memory>

#include "engine/core/World.h"

namespace engine {

class PreferencesStore;

// Owns the world's preferences store. The store opens at first use from the persistent data
// folder, so a world that never touches preferences never reads or writes the file; once open,
// it is saved when the application goes to the background (a phone may end a backgrounded app
// without another word, so what the pause hooks wrote must be on disk by then) and at quit,
// after the quit hooks and before any object is destroyed.
class PrefsSystem final : public WorldSystem {
public:
    // The store's file in the persistent data folder.
    static constexpr const char* FileName = "preferences.dat";

    explicit PrefsSystem(World& world);
    ~PrefsSystem() override;

    // The current world's system, made on first use.
    static PrefsSystem& Of(World& world);

    PreferencesStore& Store();
    // Replaces the store (tests, a store at another path). The old one is dropped unsaved.
    void SetStore(std::unique_ptr<PreferencesStore> store);

    void OnPhase(FramePhase) override {}
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    World* _world;
    std::unique_ptr<PreferencesStore> _store;
};

}  // namespace engine
