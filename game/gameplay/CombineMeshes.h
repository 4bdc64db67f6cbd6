#pragma once

#include "engine/render/batching/StaticBatchRoot.h"
#include "engine/routine/Routine.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Combines the static meshes of its branch into render batches, so a level's scenery of many
// small pieces draws in a handful of calls.
//
// It combines at the end of the frame it starts in, not in its start hook itself: the parts below
// it pick their looks in their own start hooks (a floor tile its material), which run after this
// one, and a part whose material changed after batching would leave its batch and draw alone.
// The scene's load-time batching leaves this branch to it.
class CombineMeshes : public engine::StaticBatchRoot {
public:
    void OnStart() override;

    // Renderers batched by the last combine.
    std::size_t BatchedCount() const { return _batched; }

    static void DeclareFields(engine::Declaration<CombineMeshes>& d);

private:
    engine::Routine CombineAtEndOfFrame();

    std::size_t _batched = 0;
};

}  // namespace game
