#include "engine/render/assets/Image.h"

#include <cstring>
#include <string>

#include "engine/base/Errors.h"

// Our own copies of the image codecs, kept file-local so they cannot clash with another module's.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

void WritePng(const std::filesystem::path& path, const Image& image) {
    if (image.Empty()) throw EngineError("cannot write an empty image to " + path.string());
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<uint8_t> flipped(image.rgba.size());
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(&flipped[y * stride], &image.rgba[(image.height - 1 - y) * stride], stride);
    if (path.has_parent_path()) {
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    if (stbi_write_png(path.c_str(), image.width, image.height, 4, flipped.data(), static_cast<int>(stride)) == 0)
        throw EngineError("could not write the PNG file " + path.string());
}

Image ReadImageFile(const std::filesystem::path& path) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (data == nullptr) {
        const char* why = stbi_failure_reason();
        throw EngineError("could not read the image " + path.string() + ": " + (why != nullptr ? why : "unknown"));
    }
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&image.rgba[y * stride], data + (h - 1 - y) * stride, stride);
    stbi_image_free(data);
    return image;
}

}  // namespace engine
