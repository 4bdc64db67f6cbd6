/*
 * Registers the component so that scenes can name its type.
 */
#include "library/effects/TimeScaler.h"

#include "engine/serialization/ComponentRegistry.h"

GR_REGISTER_COMPONENT(library::TimeScaler);
