#include "engine/render/assets/Image.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Errors.h"
#include "engine/serialization/JsonValues.h"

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
    int length = 0;
    unsigned char* png =
        stbi_write_png_to_mem(flipped.data(), static_cast<int>(stride), image.width, image.height, 4, &length);
    if (png == nullptr) throw EngineError("could not encode the PNG for " + path.string());
    const std::unique_ptr<unsigned char, void (*)(void*)> owned(png, [](void* p) { STBIW_FREE(p); });
    WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length)));
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // Through a temporary beside it, renamed over it once complete: a full disk or a kill leaves
    // the old file (or none), never a truncated one.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw EngineError("could not write " + path.string() + ": it is not a regular file");
    std::string temp = path.string() + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    const auto fail = [&](const char* what, int error) {
        if (fd >= 0) ::unlink(temp.c_str());
        throw EngineError(fmt::format("could not write {}: {}: {}", path.string(), what,
                                      std::error_code(error, std::generic_category()).message()));
    };
    if (fd < 0) fail("cannot create a temporary file beside it", errno);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            fail("the write failed", error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail("the flush failed", error);
    }
    if (::close(fd) != 0) fail("closing it failed", errno);
    // Others may read what the game writes: the temporary file was made private.
    ::fchmodat(AT_FDCWD, temp.c_str(), 0644, 0);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("cannot rename the temporary file over it", errno);
}

namespace {

// The codec sets aside room for a PNG chunk as long as the chunk's header says, before it finds
// the bytes missing: a length past the end of the file is damage, refused before it decodes.
void CheckPngChunks(std::string_view bytes, const std::filesystem::path& path) {
    constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.starts_with(signature)) return;
    std::size_t at = signature.size();
    while (bytes.size() - at >= 8) {
        uint32_t length = 0;
        for (std::size_t i = 0; i < 4; ++i) length = (length << 8) | static_cast<uint8_t>(bytes[at + i]);
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::size_t left = bytes.size() - at - 8;
        if (length > left)
            throw EngineError(
                fmt::format("could not read the image {}: its chunk '{}' at byte {} claims {} bytes, "
                            "and only {} follow",
                            path.string(), Shorten(type), at, length, left));
        if (type == "IEND") return;
        at += 8 + std::min<std::size_t>(left, std::size_t{length} + 4);
    }
}

// The codec builds each JPEG Huffman table into room for 256 codes without checking the 16 counts
// that announce them: a table announcing more writes past that room. Every table the codec could
// reach is checked first — between segments, and at any marker inside the coded data, where the
// codec also takes markers.
void CheckJpegTables(std::string_view bytes, const std::filesystem::path& path) {
    const auto at = [&](std::size_t i) -> unsigned { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : 0u; };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return;
    constexpr unsigned MaxCodes = 256;
    std::size_t i = 2;
    while (i + 1 < bytes.size()) {
        if (at(i) != 0xFF) {  // coded data, or damage the codec will refuse
            ++i;
            continue;
        }
        const unsigned marker = at(i + 1);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;  // a stuffed byte, or a marker without a length
            continue;
        }
        if (marker == 0xD9) return;
        const std::size_t length = (at(i + 2) << 8) | at(i + 3);
        if (marker == 0xC4) {
            // As the codec reads them: tables until the segment's length is spent.
            std::size_t table = i + 4;
            for (long left = static_cast<long>(length) - 2; left > 0;) {
                unsigned codes = 0;
                for (std::size_t k = 1; k <= 16; ++k) codes += at(table + k);
                if (codes > MaxCodes)
                    throw EngineError(
                        fmt::format("could not read the image {}: its Huffman table at byte {} "
                                    "announces {} codes, more than the {} a table may have",
                                    path.string(), table, codes, MaxCodes));
                left -= 17 + static_cast<long>(codes);
                table += 17 + codes;
            }
        }
        i += 2 + std::max<std::size_t>(length, 2);
    }
}

}  // namespace

Image ReadImageFile(const std::filesystem::path& path) {
    // Read first, bounded and regular files only; the codec is then told the size before it
    // decodes, since it sets aside the whole picture that a header of a few bytes announces.
    const std::string bytes = json::ReadTextFile(path);
    const auto* encoded = reinterpret_cast<const stbi_uc*>(bytes.data());
    const auto length = static_cast<int>(bytes.size());
    CheckPngChunks(bytes, path);
    CheckJpegTables(bytes, path);
    int w = 0, h = 0, channels = 0;
    if (stbi_info_from_memory(encoded, length, &w, &h, &channels) != 0 && (w > MaxImageSide || h > MaxImageSide))
        throw EngineError(
            fmt::format("could not read the image {}: it is {} x {} pixels, more than the {} a side "
                        "an image may have",
                        path.string(), w, h, MaxImageSide));
    stbi_uc* data = stbi_load_from_memory(encoded, length, &w, &h, &channels, 4);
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
