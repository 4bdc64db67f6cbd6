#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/render/assets/Image.h"
#include "engine/render/assets/RenderAssetLoaders.h"
#include "engine/testing/TestWorld.h"

namespace engine {
namespace {

void Put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

uint32_t Crc(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        c ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void Chunk(std::string& png, const std::string& type, const std::string& data) {
    Put32(png, static_cast<uint32_t>(data.size()));
    png += type + data;
    Put32(png, Crc(type + data));
}

// An RGBA PNG announcing width x height, whose pixel data is `rows` (filter bytes included),
// stored uncompressed.
std::string Png(uint32_t width, uint32_t height, const std::string& rows) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, width);
    Put32(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    std::string zlib = "\x78\x01";
    for (std::size_t at = 0; at < rows.size() || at == 0; at += 65535) {
        const auto n = static_cast<uint16_t>(std::min<std::size_t>(rows.size() - at, 65535));
        zlib.push_back(at + n >= rows.size() ? '\x01' : '\x00');  // a stored block, the last one or not
        zlib += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
                 static_cast<char>((~n >> 8) & 0xFF)};
        zlib += rows.substr(at, n);
    }
    uint32_t a = 1, b = 0;
    for (const char ch : rows) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    Put32(zlib, (b << 16) | a);
    Chunk(png, "IDAT", zlib);
    Chunk(png, "IEND", "");
    return png;
}

// A PNG whose pixel chunk claims 805 MB, in a file of a few hundred bytes.
std::string ChunkPastTheEnd() {
    std::string png = Png(2, 2, std::string(18, '\x7f'));
    const std::size_t idat = png.find("IDAT") - 4;
    png.replace(idat, 4, std::string("\x30\x00\x04\x13", 4));
    return png;
}

// The start of a JPEG whose one Huffman table announces 16 x 17 = 272 codes, where a table holds
// 256: the codec wrote past its table's room building it.
std::string JpegWithAnOverfullTable() {
    std::string jpeg("\xff\xd8\xff\xc4\x00\x13\x00", 7);
    jpeg += std::string(16, '\x11');
    return jpeg + std::string(8, '\0');
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gr-image-read-" + std::to_string(::getpid()));
};

// A 100-byte file announcing 15000 x 15000 pixels once made the game set aside 900 MB before the
// codec found the pixels missing; one whose chunk claimed 805 MB set that much aside; a JPEG
// table announcing too many codes made the codec write past its room.
TEST_F(ImageFiles, WhatIsNotABoundedPictureIsRefusedNamingTheFile) {
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* problem;
    };
    const Case cases[] = {
        {"huge header", Write("huge.png", Png(15000, 15000, std::string(64, '\0'))),
         "it is 15000 x 15000 pixels, more than the 8192 a side"},
        {"one past the side", Write("wide.png", Png(8193, 1, std::string(1 + 8193 * 4, '\0'))),
         "it is 8193 x 1 pixels"},
        {"a chunk past the end", Write("long.png", ChunkPastTheEnd()),
         "its chunk 'IDAT' at byte 33 claims 805307411 bytes, and only"},
        {"an overfull JPEG table", Write("table.jpg", JpegWithAnOverfullTable()),
         "its Huffman table at byte 6 announces 272 codes, more than the 256"},
        {"cut short", Write("short.png", Png(2, 2, std::string(18, '\x7f')).substr(0, 40)), "could not read the image"},
        {"a folder", dir, "this is a folder, not a file"},
        {"a device", "/dev/zero", "this is not a regular file"},
    };
    for (const Case& c : cases) {
        try {
            ReadImageFile(c.file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const EngineError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.file.string()), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.problem), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST_F(ImageFiles, AnImageOfTheLargestSideIsRead) {
    std::string rows;
    for (int y = 0; y < 2; ++y) {
        rows.push_back('\0');
        for (int x = 0; x < MaxImageSide; ++x) rows += {static_cast<char>(x), static_cast<char>(y), '\x10', '\xff'};
    }
    const Image image = ReadImageFile(Write("edge.png", Png(MaxImageSide, 2, rows)));
    ASSERT_EQ(image.width, MaxImageSide);
    ASSERT_EQ(image.height, 2);
    // Rows come bottom up: the file's first row is the image's top one.
    EXPECT_EQ(image.At(300, 1).r, 300 % 256);
    EXPECT_EQ(image.At(300, 1).g, 0);
    EXPECT_EQ(image.At(7, 0).g, 1);
}

// A shader pass naming its source file read whatever the name named, a device without end
// included.
TEST_F(ImageFiles, ShaderSourceFilesAreReadOnlyWhenTheyAreBoundedFiles) {
    testing::TestWorld world;
    std::filesystem::create_directories(dir / "resources" / "Shaders");
    AssetDirectory::SetRoot(dir);
    for (const char* source : {"/dev/zero", "."}) {
        std::ofstream(dir / "resources" / "Shaders" / "Bad.shader.json")
            << R"({"passes": [{"vertexFile": ")" << source << R"(", "fragment": "void main() {}"}]})";
        try {
            RenderAssetLoaders::LoadShader("Shaders/Bad");
            ADD_FAILURE() << source << " was read";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.Location(), "/passes/0/vertexFile") << e.what();
            EXPECT_NE(e.Problem().find(std::string_view(source) == "." ? "a folder" : "not a regular file"),
                      std::string::npos)
                << e.what();
        }
    }
    AssetDirectory::ResetRoot();
}

}  // namespace
}  // namespace engine
