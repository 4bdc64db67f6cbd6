#pragma once

#include "library/pool/PoolItemBase.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// The plain ready-made pool item: put it on a template's root to pool copies of the template,
// or derive from it for an item that resets itself when it is handed out again.
class PoolItem : public PoolItemBase {
public:
    PoolItem() = default;
    static void DeclareFields(engine::Declaration<PoolItem>& d);
};

}  // namespace library
