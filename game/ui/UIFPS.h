#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
struct Color;
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The frame-rate counter of development builds: the average rate over each interval of game
// time, coloured by how bad it is. Release builds switch it off at start.
class UIFPS : public engine::Component {
public:
    static constexpr float RedBelow = 10.0f;
    static constexpr float YellowBelow = 30.0f;

    // Seconds of game time between two readings.
    float UpdateInterval = 0.5f;

    // "FPS: 07" for 7.4: rounded, at least two digits.
    static std::string Format(float fps);
    static engine::Color ColorFor(float fps);

    void OnStart() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIFPS>& d);

private:
    float _accum = 0.0f;
    int32_t _frames = 0;
    float _timeleft = 0.0f;
    engine::Ref<engine::Text> _fpsText;
};

}  // namespace game
