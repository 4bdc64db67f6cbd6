#pragma once

#include "engine/core/Component.h"

namespace engine {

template <class T>
class Declaration;
class Transform;

// Alpha, interactivity and raycast blocking for a whole subtree. Nested groups combine: alphas
// multiply, interactable and blocks-raycasts hold only when every group above says so, up to a
// group that ignores its parents.
class CanvasGroup final : public Component {
public:
    float Alpha() const { return _alpha; }
    // Kept within 0..1.
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { _ignoreParentGroups = value; }

    // What the enabled groups at and above a transform add up to.
    struct Combined {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Combined CombinedAt(const Transform& transform);

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<CanvasGroup>& d);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

}  // namespace engine
