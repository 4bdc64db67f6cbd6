#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/render/assets/RenderAsset.h"

namespace engine {

class Texture2D;

// A TrueType font and the atlas texture its glyphs are drawn into on first use, one set per pixel
// size. Atlas pixels are white with the glyph's coverage as alpha, so the UI's ordinary
// vertex-colour shader draws text in any colour.
class Font final : public RenderAsset {
public:
    struct Glyph {
        // The glyph's bitmap relative to the pen on the baseline, in pixels, y up.
        Rect quad;
        // Where the bitmap sits in the atlas, in atlas pixels.
        Rect atlasRect;
        float advance = 0;
        bool drawable = false;  // false for blanks and glyphs the atlas had no room for
    };

    // Reads a .ttf or .otf file; throws EngineError naming the path when it cannot.
    static std::shared_ptr<Font> Load(const std::filesystem::path& path);
    // Throws EngineError naming `name` when the bytes are not a font.
    static std::shared_ptr<Font> FromMemory(std::vector<uint8_t> data, std::string name);
    // The game's font: the first font in the assets' fonts/ folder, else DejaVu Sans from the
    // system's font folders. Throws EngineError listing every place it looked when there is none.
    static std::shared_ptr<Font> Default();
    static void SetDefault(std::shared_ptr<Font> font);
    // The places Default() looks, in order.
    static std::vector<std::filesystem::path> SearchPaths();
    // Lets scene files name fonts by resource path (a .ttf under resources/).
    static void RegisterLoader();

    ~Font() override;
    std::string_view Name() const override { return _name; }

    // Metrics in pixels for a font size (the height from descent to ascent, like point sizes).
    float Ascent(int32_t pixelSize) const;
    float Descent(int32_t pixelSize) const;  // negative: below the baseline
    float LineHeight(int32_t pixelSize) const;
    float Advance(char32_t codepoint, int32_t pixelSize) const;
    float Kerning(char32_t left, char32_t right, int32_t pixelSize) const;
    bool HasGlyph(char32_t codepoint) const;

    // Rasterises the glyph into the atlas on first use.
    const Glyph& GetGlyph(char32_t codepoint, int32_t pixelSize);
    const std::shared_ptr<Texture2D>& Atlas() const { return _atlas; }
    // Bumped when glyphs moved (the atlas grew or was cleared); cached text meshes rebuild then.
    uint64_t AtlasVersion() const { return _atlasVersion; }
    std::size_t GlyphCount() const { return _glyphs.size(); }

private:
    Font(std::vector<uint8_t> data, std::string name);
    float Scale(int32_t pixelSize) const;
    bool Pack(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void Grow();
    void ClearAtlas(int32_t size);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _name;
    std::unordered_map<uint64_t, Glyph> _glyphs;
    std::shared_ptr<Texture2D> _atlas;
    uint64_t _atlasVersion = 1;
    // Shelf packing: rows of glyphs, each as high as its tallest glyph.
    int32_t _shelfX = 0;
    int32_t _shelfY = 0;
    int32_t _shelfHeight = 0;
};

}  // namespace engine
