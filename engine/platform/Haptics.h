#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {

// The haptic pattern kinds the game's UI asks for by name.
enum class HapticType : int32_t {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};
inline void DeclareEnum(EnumDeclaration<HapticType>& e) {
    e.Value("Selection", HapticType::Selection)
        .Value("Success", HapticType::Success)
        .Value("Warning", HapticType::Warning)
        .Value("Failure", HapticType::Failure)
        .Value("LightImpact", HapticType::LightImpact)
        .Value("MediumImpact", HapticType::MediumImpact)
        .Value("HeavyImpact", HapticType::HeavyImpact)
        .Value("RigidImpact", HapticType::RigidImpact)
        .Value("SoftImpact", HapticType::SoftImpact)
        .Value("None", HapticType::None);
}

struct HapticRequest {
    HapticType type = HapticType::None;
    bool played = false;  // false: dropped (haptics off, or the None kind)
    int64_t frame = 0;
};

// Haptic feedback for the running world, with one global switch (the player's setting). Every
// request is recorded (the latest RecordLimit), played or not, so tests and the debug panel can
// see what was asked. On the desktop a pattern plays as a short rumble of a game controller when
// OpenRumbleDevice found one; without a device the record is all there is.
class Haptics : public WorldSystem {
public:
    // How a pattern feels on a rumble device: two motor strengths (0 to 1) and a duration.
    struct Rumble {
        float low = 0;
        float high = 0;
        uint32_t milliseconds = 0;
    };
    static constexpr std::size_t RecordLimit = 256;

    static Haptics& Of(World& world) { return world.GetOrAddSystem<Haptics>({}); }
    static Haptics& Current() { return Of(World::Current()); }

    Haptics();
    ~Haptics() override;

    bool Enabled() const { return _enabled; }
    // Off drops every later request (still recorded, as not played).
    void SetEnabled(bool enabled) { _enabled = enabled; }
    // Plays the pattern when haptics are on and the kind is not None; returns whether it played.
    // A value outside the enumeration throws ArgumentOutOfRangeError.
    bool Play(HapticType type);

    const std::vector<HapticRequest>& Requests() const { return _requests; }
    void ClearRequests() { _requests.clear(); }

    // Looks for a game controller (or joystick) that can rumble; true when one is open. Needs
    // SDL; safe to call again (the previous device is closed first).
    bool OpenRumbleDevice();
    bool HasRumbleDevice() const;

    static Rumble RumbleOf(HapticType type);
    static std::string_view Name(HapticType type);

    void OnPhase(FramePhase) override {}

private:
    struct Device;
    void CloseRumbleDevice();

    bool _enabled = true;
    std::vector<HapticRequest> _requests;
    std::unique_ptr<Device> _device;
};

}  // namespace engine
