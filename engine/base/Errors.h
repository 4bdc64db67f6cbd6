#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// The error kinds the game reports by exception. The frame loop catches whatever escapes a hook,
// logs it at exception level and carries on with the next callee.
class EngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArgumentError : public EngineError {
public:
    using EngineError::EngineError;
};

class ArgumentOutOfRangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

class NotImplementedError : public EngineError {
public:
    explicit NotImplementedError(const std::string& what = "The operation is not implemented.") : EngineError(what) {}
};

class InvalidOperationError : public EngineError {
public:
    using EngineError::EngineError;
};

// A text that could not be read: says which text, where in it, and what was expected there.
class ParseError : public EngineError {
public:
    ParseError(std::string source, std::string location, std::string problem)
        : EngineError(Compose(source, location, problem)),
          _source(std::move(source)),
          _location(std::move(location)),
          _problem(std::move(problem)) {}

    const std::string& Source() const { return _source; }
    const std::string& Location() const { return _location; }
    const std::string& Problem() const { return _problem; }

private:
    static std::string Compose(const std::string& source, const std::string& location, const std::string& problem) {
        std::string text = source.empty() ? std::string("<text>") : source;
        if (!location.empty()) text += " at " + location;
        return text + ": " + problem;
    }

    std::string _source;
    std::string _location;
    std::string _problem;
};

}  // namespace engine
