#pragma once

#include <cstdint>

namespace engine {

// Distances inward from the four edges of a rectangle (layout padding).
struct RectOffset {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t Horizontal() const { return left + right; }
    int32_t Vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};
template <class T>
class Declaration;
void DeclareFields(Declaration<RectOffset>& d);

}  // namespace engine
