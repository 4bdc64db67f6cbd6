/*
 * Turns haptic kinds into controller rumble through SDL and records the recent requests. Play
 * checks the kind, records the request and then drives the motors if a device is open; without one
 * it records and returns just the same. OpenRumbleDevice takes the first device that can rumble
 * and holds the SDL game controller subsystem for as long as _device is set. CloseRumbleDevice
 * gives both back, also on reopening and destruction, so the object has to go before SDL is shut
 * down.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// Once stored in _device, exactly one of the two pointers is set, and the struct owns that handle.
struct Haptics::Device {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // when the device is a plain joystick
};

Haptics::Haptics() = default;
Haptics::~Haptics() { CloseRumbleDevice(); }

// An empty name marks a value outside the enum, and Play relies on that: a new kind without a case
// here makes Play throw.
std::string_view Haptics::Name(HapticType type) {
    switch (type) {
        case HapticType::Selection: return "Selection";
        case HapticType::Success: return "Success";
        case HapticType::Warning: return "Warning";
        case HapticType::Failure: return "Failure";
        case HapticType::LightImpact: return "LightImpact";
        case HapticType::MediumImpact: return "MediumImpact";
        case HapticType::HeavyImpact: return "HeavyImpact";
        case HapticType::RigidImpact: return "RigidImpact";
        case HapticType::SoftImpact: return "SoftImpact";
        case HapticType::None: return "None";
    }
    return {};
}

// Strengths have to stay within 0 to 1, because Play scales them to 16 bits; the last value is in
// milliseconds.
Haptics::Rumble Haptics::RumbleOf(HapticType type) {
    // Impacts are one short knock, stronger and longer with weight; notifications are longer.
    // The high-frequency motor gives the crisp part, the low one the body.
    switch (type) {
        case HapticType::Selection: return {0.0f, 0.3f, 15};
        case HapticType::Success: return {0.3f, 0.6f, 60};
        case HapticType::Warning: return {0.5f, 0.5f, 90};
        case HapticType::Failure: return {0.8f, 0.4f, 140};
        case HapticType::LightImpact: return {0.15f, 0.4f, 25};
        case HapticType::MediumImpact: return {0.45f, 0.6f, 35};
        case HapticType::HeavyImpact: return {0.9f, 0.8f, 50};
        case HapticType::RigidImpact: return {0.3f, 1.0f, 20};
        case HapticType::SoftImpact: return {0.6f, 0.15f, 45};
        case HapticType::None: return {};
    }
    return {};
}

bool Haptics::Play(HapticType type) {
    // Comes before the recording, so an invalid kind leaves no trace in _requests.
    if (Name(type).empty())
        throw ArgumentOutOfRangeError(
            fmt::format("Haptics::Play: {} is not a haptic kind", static_cast<int32_t>(type)));
    const bool play = _enabled && type != HapticType::None;
    // Drops the oldest entry first, so the record does not grow past RecordLimit. Requests that do
    // not play are recorded too, with play false.
    if (_requests.size() >= RecordLimit) _requests.erase(_requests.begin());
    _requests.push_back(HapticRequest{type, play, World::HasCurrent() ? Time::FrameCount() : 0});
    if (play && _device) {
        const Rumble r = RumbleOf(type);
        // 0.3 becomes 19660 and 1.0 becomes 65535, the full range of SDL's motor strength.
        const auto low = static_cast<Uint16>(r.low * 65535.0f);
        const auto high = static_cast<Uint16>(r.high * 65535.0f);
        if (_device->controller != nullptr)
            SDL_GameControllerRumble(_device->controller, low, high, r.milliseconds);
        else if (_device->joystick != nullptr)
            SDL_JoystickRumble(_device->joystick, low, high, r.milliseconds);
    }
    // Tells whether the request was allowed, not whether a motor ran.
    return play;
}

bool Haptics::OpenRumbleDevice() {
    // Releases an earlier device and its hold on the subsystem, so the init below stays matched by
    // one quit.
    CloseRumbleDevice();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(fmt::format("haptics: game controllers are not available: {}", SDL_GetError()));
        return false;
    }
    auto device = std::make_unique<Device>();
    // Stops at the first device kept, so the order in which SDL lists them decides.
    for (int i = 0; i < SDL_NumJoysticks() && device->controller == nullptr && device->joystick == nullptr; ++i) {
        if (SDL_IsGameController(i)) {
            SDL_GameController* c = SDL_GameControllerOpen(i);
            // Rumble support can only be asked of an opened device, so one without it is closed
            // again.
            if (c != nullptr && SDL_GameControllerHasRumble(c)) {
                device->controller = c;
            } else if (c != nullptr) {
                SDL_GameControllerClose(c);
            }
        } else {
            // Devices for which SDL has no controller mapping are tried as plain joysticks.
            SDL_Joystick* j = SDL_JoystickOpen(i);
            if (j != nullptr && SDL_JoystickHasRumble(j)) {
                device->joystick = j;
            } else if (j != nullptr) {
                SDL_JoystickClose(j);
            }
        }
    }
    if (device->controller == nullptr && device->joystick == nullptr) {
        // Nothing was kept, so CloseRumbleDevice would return early; the subsystem is given back
        // here instead.
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    _device = std::move(device);
    return true;
}

bool Haptics::HasRumbleDevice() const { return _device != nullptr; }

void Haptics::CloseRumbleDevice() {
    // Makes repeated calls harmless: without a device there is no subsystem hold to release.
    if (!_device) return;
    if (_device->controller != nullptr) SDL_GameControllerClose(_device->controller);
    if (_device->joystick != nullptr) SDL_JoystickClose(_device->joystick);
    _device.reset();
    // Comes last, as the handles must be closed while the subsystem is still running.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace engine
