/*
 * Waits in a routine for the end of its start frame, then batches its owner's branch and stores
 * the renderer count.
 */
#include "game/gameplay/CombineMeshes.h"

#include "engine/render/batching/StaticBatchingUtility.h"
#include "engine/routine/Routines.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void CombineMeshes::OnStart() { engine::Routines::Start(*this, CombineAtEndOfFrame()); }

engine::Routine CombineMeshes::CombineAtEndOfFrame() {
    // BatchedCount reads 0 until this wait is over.
    co_await engine::Wait::EndOfFrame();
    _batched = engine::StaticBatchingUtility::Combine(Owner());
}

void CombineMeshes::DeclareFields(engine::Declaration<CombineMeshes>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::CombineMeshes);
