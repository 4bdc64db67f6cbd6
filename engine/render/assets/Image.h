#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/math/Color32.h"

namespace engine {

// RGBA pixels, 8 bits per channel, rows from the bottom up (the way the graphics device and the
// texture coordinates count them).
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;

    Color32 At(int32_t x, int32_t y) const {
        const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    }
    bool Empty() const { return width == 0 || height == 0; }
};

// Writes a PNG (top row first, as image files expect). Throws EngineError naming the path on failure.
void WritePng(const std::filesystem::path& path, const Image& image);
// Writes the bytes to a temporary file beside the path, flushes it and renames it over the path,
// so the path holds the old file or the whole new one. Refuses a path that holds something other
// than a regular file. Throws EngineError naming the path and the cause.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
// The widest or tallest image read: past any texture a phone's graphics device takes, and a header
// announcing more is damage (the picture would be set aside before its pixels are found missing).
constexpr int32_t MaxImageSide = 8192;

// Reads a PNG or JPEG file (a regular file of at most json::MaxTextFileBytes). Throws EngineError
// naming the path when it cannot be read or decoded, or is larger than MaxImageSide a side.
Image ReadImageFile(const std::filesystem::path& path);

}  // namespace engine
