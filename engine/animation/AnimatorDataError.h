#pragma once

#include <string>

#include "engine/base/Errors.h"

namespace engine {

// A controller that does not hold together: where (in the controller's own terms, which are also
// the locations in its data form) and what.
class AnimatorDataError : public ArgumentError {
public:
    AnimatorDataError(std::string location, std::string problem)
        : ArgumentError(location.empty() ? problem : location + ": " + problem),
          _location(std::move(location)),
          _problem(std::move(problem)) {}
    const std::string& Location() const { return _location; }
    const std::string& Problem() const { return _problem; }

private:
    std::string _location;
    std::string _problem;
};

}  // namespace engine
