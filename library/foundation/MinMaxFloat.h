#pragma once

#include <limits>

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// A range a scene can store. With no upper end (NaN) or an empty range, GetRandom gives Min and
// draws no random number, so the shared generator's sequence is left alone.
struct MinMaxFloat {
    float Min = 0;
    float Max = std::numeric_limits<float>::quiet_NaN();

    float GetRandom() const;

    static void DeclareFields(engine::Declaration<MinMaxFloat>& d);
};

}  // namespace library
