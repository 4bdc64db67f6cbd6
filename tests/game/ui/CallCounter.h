#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game::testing {

// A target for scene events in test scenes: counts the calls it hears and keeps the values of
// the ones that carry a bool.
class CallCounter : public engine::Component {
public:
    void Call() { ++calls; }
    void Take(bool value) { values.push_back(value); }

    static void DeclareFields(engine::Declaration<CallCounter>& d);

    int calls = 0;
    std::vector<bool> values;
};

}  // namespace game::testing
