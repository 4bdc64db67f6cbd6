/*
 * Registers the second pool item kind as a component that declares no fields.
 */
#include "library/pool/SerializedPoolItem.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void SerializedPoolItem::DeclareFields(engine::Declaration<SerializedPoolItem>&) {}

}  // namespace library

GR_REGISTER_COMPONENT(library::SerializedPoolItem);
