/*
 * Stamps the current UTC time as ticks and measures the whole seconds passed since.
 */
#include "game/core/SaveDate.h"

#include <algorithm>
#include <limits>

#include "engine/core/DateTime.h"
#include "engine/serialization/Declaration.h"

namespace game {

void SaveDate::SaveNow() { Ticks = engine::DateTime::UtcNow().ticks; }

int32_t SaveDate::ElapsedSeconds() const {
    if (Ticks <= 0) return 0;
    const int64_t seconds = (engine::DateTime::UtcNow().ticks - Ticks) / engine::DateTime::TicksPerSecond;
    // Clamped in 64 bits before narrowing: a clock set back gives 0, and a gap past about 68 years
    // stops at the int32 maximum.
    return static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<int32_t>::max()));
}

void SaveDate::DeclareFields(engine::Declaration<SaveDate>& d) { d.Field("Ticks", &SaveDate::Ticks); }

}  // namespace game
