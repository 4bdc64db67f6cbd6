/*
 * Lets scene text use the counter: the component is registered, and its two methods are declared
 * by name for scene events.
 */
#include "tests/game/ui/CallCounter.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game::testing {

void CallCounter::DeclareFields(engine::Declaration<CallCounter>& d) {
    d.Method("Call", &CallCounter::Call).Method("Take", &CallCounter::Take);
}

}  // namespace game::testing

GR_REGISTER_COMPONENT(game::testing::CallCounter);
