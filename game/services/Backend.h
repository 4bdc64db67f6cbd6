#pragma once

#include <string_view>

#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// Starts the social network SDK once, when the scene that holds it (or its [BACKEND] template)
// comes up; nothing asks for it otherwise. A failed start is only logged: nothing retries.
class Backend : public library::Singleton<Backend> {
public:
    static constexpr library::SingletonOptions Options{"BACKEND", true};
    static constexpr std::string_view FacebookLogPrefix = "FACEBOOK \u25BA ";

    static void InitializeFacebook();

    void OnAwake() override;

    static void DeclareFields(engine::Declaration<Backend>& d);

private:
    static void OnInitComplete();
};

}  // namespace game
