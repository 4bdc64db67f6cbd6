#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "engine/base/Errors.h"
#include "engine/render/assets/Image.h"

namespace engine {
namespace {

Image Noise(int32_t w, int32_t h) {
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<std::size_t>(w) * h * 4);
    uint32_t x = 12345;
    for (uint8_t& b : image.rgba) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    return image;
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A screenshot that could not be written once left an empty or cut-off PNG and exit 0.
TEST(ImageWrite, AFailedWriteIsAnErrorAndLeavesTheOldFileWhole) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gr-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "shot.png";
    WritePng(file, Noise(8, 8));
    const std::string before = Bytes(file);
    ASSERT_GT(before.size(), 8u);
    EXPECT_EQ(before.substr(1, 3), "PNG");

    // A file size limit stands in for a full disk: the write stops part-way (EFBIG).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string message;
    try {
        WritePng(file, Noise(256, 256));
    } catch (const EngineError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_EQ(Bytes(file), before);
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++names;
    EXPECT_EQ(names, 1u) << "no temporary file is left behind";

    // Nor does it write through a device or into a folder it cannot make.
    for (const std::filesystem::path& bad : {std::filesystem::path("/dev/full"), file / "below-a-file.png"})
        EXPECT_THROW(WritePng(bad, Noise(4, 4)), EngineError) << bad;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
