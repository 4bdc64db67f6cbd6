#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace engine {

// The whole input stream of a run, frame by frame: the real time each frame read and the raw
// events that arrived for it. Replayed on the manual clock it reproduces the run exactly.
// The text format is described in docs/ui-and-input.md.
class InputRecord {
public:
    struct Frame {
        double deltaTime = 0;
        std::vector<InputEvent> events;
        friend bool operator==(const Frame&, const Frame&) = default;
    };

    std::size_t FrameCount() const { return _frames.size(); }
    const Frame& FrameAt(std::size_t index) const { return _frames.at(index); }
    const std::vector<Frame>& Frames() const { return _frames; }
    // The real seconds the replay should advance the clock by before running frame `index`.
    double FrameDelta(std::size_t index) const { return _frames.at(index).deltaTime; }
    Frame& AddFrame(double deltaTime);
    bool Empty() const { return _frames.empty(); }

    // Screen size when recording started (0 when unknown); a replay sets it first.
    int32_t ScreenWidth() const { return _screenWidth; }
    int32_t ScreenHeight() const { return _screenHeight; }
    void SetScreenSize(int32_t width, int32_t height) { _screenWidth = width, _screenHeight = height; }

    std::string ToText() const;
    // Throws ParseError naming the source, the line and what was wrong.
    static InputRecord FromText(std::string_view text, std::string_view sourceName = "<input record>");

    // Throws EngineError naming the path when the file cannot be written or read.
    void Save(const std::filesystem::path& path) const;
    static InputRecord Load(const std::filesystem::path& path);

    friend bool operator==(const InputRecord&, const InputRecord&) = default;

private:
    std::vector<Frame> _frames;
    int32_t _screenWidth = 0;
    int32_t _screenHeight = 0;
};

}  // namespace engine
