#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/assets/Gradient.h"

namespace engine {
class SpriteRenderer;
class Text;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Runs the colour of a sprite, a UI image or a UI text (the first of these found on its object)
// along Gradient over Duration seconds of game time, again and again with Loop, else once, after
// which it disables itself. Disabling always puts the start colour back (ResetColorOnDisable is
// kept for scenes but not consulted). A text is set to white and coloured through its tint, so
// the gradient's alpha fades it too. An object with none of the three loses this component.
class ColorOverTime : public engine::Component {
public:
    engine::Gradient Gradient;        // editor-set
    float Duration = 5;               // editor-set, seconds
    bool Loop = true;                 // editor-set
    bool ResetColorOnDisable = true;  // editor-set, not consulted

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<ColorOverTime>& d);

private:
    void Apply(const engine::Color& color);

    double _startTime = 0;
    engine::Color _startColor;
    engine::Ref<engine::SpriteRenderer> _sprite;
    engine::Ref<engine::UIImage> _image;
    engine::Ref<engine::Text> _text;
    int32_t _typeIndex = -1;  // 0 sprite, 1 image, 2 text
};

}  // namespace library
