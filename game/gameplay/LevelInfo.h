#pragma once

#include "engine/serialization/Declaration.h"
#include "library/core/Singleton.h"

namespace game {

// The level's mode; a scene may carry one, otherwise one is made with the mode off.
class LevelInfo : public library::Singleton<LevelInfo> {
public:
    bool TandrelMode() const { return _tandrelMode; }
    static void DeclareFields(engine::Declaration<LevelInfo>& d);

private:
    bool _tandrelMode = false;
};

}  // namespace game
