#pragma once

#include "engine/core/Component.h"

namespace library {

// Kept for the scenes that carry it; it does nothing.
class TimeScaler : public engine::Component {};

}  // namespace library
