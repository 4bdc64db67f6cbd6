/*
 * Registers the plain pool item as a component that declares no fields.
 */
#include "library/pool/PoolItem.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void PoolItem::DeclareFields(engine::Declaration<PoolItem>&) {}

}  // namespace library

GR_REGISTER_COMPONENT(library::PoolItem);
