#pragma once

#include <string_view>

namespace library {

// The options of a service singleton, declared on the class (and found through its bases) as
//   static constexpr library::SingletonOptions Options{"GAME", true};
// Name: the object's name (empty: the class's own name). IsTemplate: when none is in the scene,
// the object is loaded from the template at resource path "Templates/[NAME]".
class SingletonOptions {
public:
    constexpr SingletonOptions(std::string_view name, bool isTemplate) : _name(name), _isTemplate(isTemplate) {}

    constexpr std::string_view Name() const { return _name; }
    constexpr bool IsTemplate() const { return _isTemplate; }

private:
    std::string_view _name;
    bool _isTemplate;
};

}  // namespace library
