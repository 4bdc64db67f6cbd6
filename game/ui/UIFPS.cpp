#include "game/ui/UIFPS.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/Color.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Text.h"

namespace game {

std::string UIFPS::Format(float fps) { return fmt::format("FPS: {:02}", std::lround(fps)); }

engine::Color UIFPS::ColorFor(float fps) {
    if (fps < RedBelow) return engine::Color::Red();
    if (fps < YellowBelow) return engine::Color::Yellow();
    return engine::Color::White();
}

void UIFPS::OnStart() {
    _timeleft = UpdateInterval;
    _fpsText = GetComponent<engine::Text>();
    if (!_fpsText) engine::Log::Warning("UIFPS needs a Text on its object.", this);
    if (!engine::Application::IsDevelopmentBuild()) Owner().SetActive(false);
}

void UIFPS::OnFrame() {
    const float step = engine::Time::DeltaTime();
    _timeleft -= step;
    // Scale over scaled step is frames per real second. A frame of no game time makes it NaN when
    // paused and infinite when the clock simply did not move (a window's first frames); either
    // way the reading that holds it is skipped below, or "FPS: -9223372036854775808" would show.
    _accum += engine::Time::TimeScale() / step;
    ++_frames;
    if (_timeleft > 0.0f) return;

    const float fps = _accum / static_cast<float>(_frames);
    if (std::isfinite(fps))
        if (engine::Text* text = _fpsText.Get()) {
            text->SetText(Format(fps));
            text->SetColor(ColorFor(fps));
        }
    _accum = 0.0f;
    _frames = 0;
    _timeleft = UpdateInterval;
}

void UIFPS::DeclareFields(engine::Declaration<UIFPS>& d) { d.Field("UpdateInterval", &UIFPS::UpdateInterval); }

}  // namespace game

GR_REGISTER_COMPONENT(game::UIFPS);
