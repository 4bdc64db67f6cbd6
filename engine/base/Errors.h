#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Outside text quoted in a message (a path, a value, an argument) is cut to this many bytes: a
// 100 MB argument must not become a 100 MB log line.
constexpr std::size_t QuotedTextLimit = 200;

// The text itself when short; otherwise its start and end around the number of bytes left out.
inline std::string Shorten(std::string_view text, std::size_t limit = QuotedTextLimit) {
    if (text.size() <= limit) return std::string(text);
    // Cuts fall between UTF-8 sequences, so the message stays valid text.
    const auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    std::size_t head = limit * 3 / 4;
    std::size_t tailStart = text.size() - (limit - head);
    while (head > 0 && continuation(head)) --head;
    while (tailStart < text.size() && continuation(tailStart)) ++tailStart;
    return std::string(text.substr(0, head)) + "...(" + std::to_string(tailStart - head) + " bytes)..." +
           std::string(text.substr(tailStart));
}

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
        // Each part is cut on its own, so a huge file name cannot push the problem out of view.
        std::string text = source.empty() ? std::string("<text>") : Shorten(source);
        if (!location.empty()) text += " at " + Shorten(location);
        return text + ": " + Shorten(problem, 4 * QuotedTextLimit);
    }

    std::string _source;
    std::string _location;
    std::string _problem;
};

}  // namespace engine
