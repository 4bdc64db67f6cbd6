#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The version label of development builds, and the version string other screens show.
class VersionInfos : public engine::Component {
public:
    // The application's version string, taken once (and again while it is empty).
    static const std::string& Version();

    void OnStart() override;

    static void DeclareFields(engine::Declaration<VersionInfos>& d);

private:
    static inline std::string _version;
    engine::Ref<engine::Text> _text;  // editor-set
};

}  // namespace game
