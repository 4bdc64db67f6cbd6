#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/math/Vector2.h"

namespace game {

class PickUps;
class PlayerInfo;
class UIStartView;

enum class AutoplayMode : int32_t { Win = 0, Lose = 1 };

// "win" or "lose"; nothing for anything else.
std::optional<AutoplayMode> ParseAutoplayMode(std::string_view text);
std::string_view AutoplayModeName(AutoplayMode mode);

// A player made of code, for headless runs and end-to-end tests. It plays through the same input
// stream as a person: one finger on the steering area that it drags sideways, and taps on the
// finisher meter, so a recorded bot run replays like any other. Each frame it reads the pickups
// ahead of the runner in track coordinates and steers for the lane worth the most: to win it
// takes bonuses and the missing pieces of the targeted set and keeps away from maluses and other
// sets' pieces; to lose it does the opposite. A level that opens on its start view gets a tap in
// the middle of the screen first, as a player's first touch.
//
// A world system, so it outlives scene loads (a restart finds the new runner by itself). Events
// are pushed at the end of a frame and settle in the next one, as a finger's would.
class AutoplayBot final : public engine::WorldSystem {
public:
    // How far ahead (track units) pickups are weighed.
    static constexpr float LookAhead = 28.0f;
    // Sideways speed of the bot's lane changes, in track units per second of game time.
    static constexpr float LaneChangeSpeed = 14.0f;
    // Frames between two finisher taps (down one frame, up the next).
    static constexpr int32_t TapInterval = 3;

    explicit AutoplayBot(AutoplayMode mode) : _mode(mode) {}
    // Adds a bot to the world (replacing nothing: one bot per world).
    static AutoplayBot& Install(engine::World& world, AutoplayMode mode);

    AutoplayMode Mode() const { return _mode; }
    // The sideways offset the bot steers for now.
    float TargetOffset() const { return _targetOffset; }
    int32_t TapCount() const { return _taps; }

    void OnPhase(engine::FramePhase phase) override;

private:
    void Rescan(PlayerInfo& player);
    // What taking a pickup is worth to this bot now (negative: keep away).
    float Value(const PickUps& pickup, const PlayerInfo& player) const;
    void Steer(PlayerInfo& player, float dt);
    void TapFinisher();
    void Press(float x, float y);
    void Move(float x, float y);
    void Lift();

    AutoplayMode _mode;
    engine::Ref<PlayerInfo> _player;
    std::vector<engine::Ref<PickUps>> _pickups;
    engine::Ref<UIStartView> _startView;
    float _targetOffset = 0.0f;
    bool _fingerDown = false;
    bool _tappedStart = false;
    engine::Vector2 _finger;
    int32_t _tapPhase = 0;
    int32_t _taps = 0;
};

}  // namespace game
