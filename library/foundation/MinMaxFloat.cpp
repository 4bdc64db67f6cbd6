/*
 * Picks a value from a stored range; Min < Max is false for NaN, so one comparison covers both
 * fallback cases.
 */
#include "library/foundation/MinMaxFloat.h"

#include "engine/core/Random.h"
#include "engine/serialization/Declaration.h"

namespace library {

float MinMaxFloat::GetRandom() const { return Min < Max ? engine::Random::Range(Min, Max) : Min; }

void MinMaxFloat::DeclareFields(engine::Declaration<MinMaxFloat>& d) {
    d.Field("Min", &MinMaxFloat::Min).Field("Max", &MinMaxFloat::Max);
}

}  // namespace library
