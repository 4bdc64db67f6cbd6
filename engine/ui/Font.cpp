/*
 * Reads a font through stb_truetype and rasterizes glyphs on demand into a growing texture atlas.
 * GetGlyph answers from its cache; on a miss it measures the glyph, finds room with Pack, and if
 * there is none enlarges the atlas with Grow or, at the largest size, empties it with ClearAtlas.
 * Atlas, cache and shelf position must stay in step, and the version rises whenever the texture is
 * replaced, so users of the old one can notice. Plain metrics such as Advance never touch the
 * atlas.
 */
#include "engine/ui/Font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>
#include <unistd.h>

#include "engine/base/Errors.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/render/assets/SharedAsset.h"
#include "engine/render/assets/Texture2D.h"

namespace engine {

namespace {

constexpr int32_t FirstAtlasSize = 512;
// Doubling from 512 passes 1024 and reaches 2048, so the atlas grows twice at most before it
// starts over.
constexpr int32_t LargestAtlasSize = 2048;
constexpr int32_t Padding = 1;  // keeps bilinear sampling from bleeding into the neighbours

std::shared_ptr<Font>& DefaultSlot() {
    static std::shared_ptr<Font> font;
    return font;
}

uint64_t GlyphKey(char32_t codepoint, int32_t pixelSize) {
    // Size in the upper half and code point in the lower, so no two pairs share a key: code point
    // 65 at 16 pixels is 16 * 2^32 + 65.
    return (static_cast<uint64_t>(static_cast<uint32_t>(pixelSize)) << 32) | static_cast<uint32_t>(codepoint);
}

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Failure gives an empty path, which SearchPaths leaves out.
    return ec ? std::filesystem::path{} : exe.parent_path();
}

}  // namespace

// The stb info points into data instead of copying it, so data must stay unchanged for as long as
// info is used. The three metrics are in unscaled font units.
struct Font::Impl {
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

Font::Font(std::vector<uint8_t> data, std::string name) : _impl(std::make_unique<Impl>()), _name(std::move(name)) {
    _impl->data = std::move(data);
    const unsigned char* bytes = _impl->data.data();
    // stb is given no length, so an empty buffer must be turned away before it reads. It also
    // returns -1 for unknown data, so both cases end in the same exception.
    const int offset = _impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes, 0);
    if (offset < 0 || stbtt_InitFont(&_impl->info, bytes, offset) == 0)
        throw EngineError("Not a TrueType or OpenType font: " + _name);
    stbtt_GetFontVMetrics(&_impl->info, &_impl->ascent, &_impl->descent, &_impl->lineGap);
    ClearAtlas(FirstAtlasSize);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> data, std::string name) {
    return std::shared_ptr<Font>(new Font(std::move(data), std::move(name)));
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EngineError("Cannot read the font file " + path.string());
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return FromMemory(std::move(bytes), path.string());
    } catch (const EngineError&) {
        throw EngineError("Not a TrueType or OpenType font: " + path.string());
    }
}

std::vector<std::filesystem::path> Font::SearchPaths() {
    // Order is priority, as Default takes the first place that yields a font. Entries may be
    // folders or single files and need not exist.
    std::vector<std::filesystem::path> places;
    if (const char* assets = std::getenv("GR_ASSETS_DIR")) places.emplace_back(std::filesystem::path(assets) / "fonts");
    if (const auto exe = ExecutableFolder(); !exe.empty()) places.push_back(exe / "assets" / "fonts");
    if (const char* source = std::getenv("GR_SOURCE_DIR"))
        places.emplace_back(std::filesystem::path(source) / "assets" / "fonts");
    places.emplace_back("assets/fonts");
    places.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    places.emplace_back("/usr/share/fonts/TTF/DejaVuSans.ttf");
    places.emplace_back("/usr/share/fonts/dejavu/DejaVuSans.ttf");
    places.emplace_back("/system/fonts/Roboto-Regular.ttf");  // phones
    return places;
}

std::shared_ptr<Font> Font::Default() {
    std::shared_ptr<Font>& slot = DefaultSlot();
    if (slot != nullptr) return slot;
    std::string looked;
    for (const auto& place : SearchPaths()) {
        looked += "\n  " + place.string();
        // With an error code, a missing place makes the checks below return false instead of
        // throwing, and the search moves on.
        std::error_code ec;
        std::filesystem::path file;
        if (std::filesystem::is_directory(place, ec)) {
            // The first font file by name, so the choice does not depend on the file system.
            std::vector<std::filesystem::path> fonts;
            for (const auto& entry : std::filesystem::directory_iterator(place, ec)) {
                const auto ext = entry.path().extension().string();
                if (ext == ".ttf" || ext == ".otf" || ext == ".TTF" || ext == ".OTF") fonts.push_back(entry.path());
            }
            std::sort(fonts.begin(), fonts.end());
            if (!fonts.empty()) file = fonts.front();
        } else if (std::filesystem::is_regular_file(place, ec)) {
            file = place;
        }
        if (file.empty()) continue;
        // A file that cannot be parsed ends the search with Load's exception; later places are not
        // tried, and the slot stays empty for the next call.
        slot = Load(file);
        return slot;
    }
    throw EngineError(
        "No font for the UI's texts: put a .ttf file in the assets' fonts/ folder or install "
        "DejaVu Sans (Debian: fonts-dejavu-core). Looked in:" +
        looked);
}

// Passing null empties the slot, so the next Default call searches again.
void Font::SetDefault(std::shared_ptr<Font> font) { DefaultSlot() = std::move(font); }

void Font::RegisterLoader() {
    // The static's initializer runs once, so repeated calls register the loader a single time.
    static const bool done = [] {
        Resources::RegisterLoader<SharedAsset<Font>>(".ttf", [](const std::filesystem::path& file,
                                                                std::string_view path) {
            auto font = Load(file);
            font->SetAssetPath(std::string(path));
            return std::make_unique<SharedAsset<Font>>(std::string(path), std::move(font));
        });
        return true;
    }();
    (void)done;
}

float Font::Scale(int32_t pixelSize) const {
    // stb scales so that ascent minus descent spans the pixel size. Sizes below 1 count as 1.
    return stbtt_ScaleForPixelHeight(&_impl->info, static_cast<float>(std::max(1, pixelSize)));
}

float Font::Ascent(int32_t pixelSize) const { return static_cast<float>(_impl->ascent) * Scale(pixelSize); }
float Font::Descent(int32_t pixelSize) const { return static_cast<float>(_impl->descent) * Scale(pixelSize); }
float Font::LineHeight(int32_t pixelSize) const {
    // Descent is negative below the baseline, so subtracting it adds height. Ascent 1900, descent
    // -500 and gap 100 at 24 pixels give a scale of 0.01 and a line height of 25.
    return static_cast<float>(_impl->ascent - _impl->descent + _impl->lineGap) * Scale(pixelSize);
}

float Font::Advance(char32_t codepoint, int32_t pixelSize) const {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(codepoint), &advance, &bearing);
    return static_cast<float>(advance) * Scale(pixelSize);
}

float Font::Kerning(char32_t left, char32_t right, int32_t pixelSize) const {
    return static_cast<float>(
               stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(left), static_cast<int>(right))) *
           Scale(pixelSize);
}

bool Font::HasGlyph(char32_t codepoint) const {
    // Index 0 is the font's missing-glyph entry. GetGlyph does not ask here, so an unknown code
    // point draws that entry.
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

void Font::ClearAtlas(int32_t size) {
    _atlas = std::make_shared<Texture2D>(size, size);
    _atlas->SetName(_name + " atlas");
    // White with zero alpha, so filtering at glyph edges fades the alpha without darkening the
    // colour.
    _atlas->Fill(Color(1, 1, 1, 0));
    // This destroys the glyphs GetGlyph returned by reference, so a reference must not be kept
    // across a later GetGlyph call.
    _glyphs.clear();
    _shelfX = _shelfY = _shelfHeight = 0;
    ++_atlasVersion;
}

// Fills shelves from left to right, each as high as its tallest glyph. In an empty atlas a 10x12
// glyph lands at (1, 1), the next one starts at x 12, and the next shelf begins at y 13.
bool Font::Pack(int32_t width, int32_t height, int32_t& x, int32_t& y) {
    const int32_t size = _atlas->Width();
    if (width + Padding > size) return false;
    // The full shelf is closed even if the height test then fails, so a retry after Grow continues
    // on the fresh one.
    if (_shelfX + width + Padding > size) {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + height + Padding > size) return false;
    x = _shelfX + Padding;
    y = _shelfY + Padding;
    _shelfX += width + Padding;
    _shelfHeight = std::max(_shelfHeight, height + Padding);
    return true;
}

void Font::Grow() {
    // Twice the size, old glyphs kept where they were (their atlas rectangles stay valid).
    const auto old = _atlas;
    const int32_t size = old->Width() * 2;
    auto bigger = std::make_shared<Texture2D>(size, size);
    bigger->SetName(_name + " atlas");
    bigger->Fill(Color(1, 1, 1, 0));
    for (int32_t y = 0; y < old->Height(); ++y)
        for (int32_t x = 0; x < old->Width(); ++x) bigger->SetPixel(x, y, old->GetPixel(x, y));
    bigger->Apply();
    // The shelf now spans the wider atlas; what was below the old height is free.
    _atlas = std::move(bigger);
    // Pixel rectangles survive, but as fractions of the texture they halve: x 256 is 0.5 of 512
    // and 0.25 of 1024.
    ++_atlasVersion;
}

const Font::Glyph& Font::GetGlyph(char32_t codepoint, int32_t pixelSize) {
    // Clamped before the key is built, so zero and negative sizes share the entry for size 1.
    pixelSize = std::max(1, pixelSize);
    const uint64_t key = GlyphKey(codepoint, pixelSize);
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    Glyph g;
    const float scale = Scale(pixelSize);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(codepoint), &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&_impl->info, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A blank such as a space has an empty box: it takes no atlas room and keeps just its advance.
    if (w > 0 && h > 0) {
        int32_t ax = 0, ay = 0;
        bool packed = Pack(w, h, ax, ay);
        while (!packed && _atlas->Width() < LargestAtlasSize) {
            Grow();
            packed = Pack(w, h, ax, ay);
        }
        if (!packed) {
            // Full at the largest size: start over. Texts rebuild their meshes on the version.
            Log::Warning("The glyph atlas of " + _name + " is full; it starts over");
            ClearAtlas(_atlas->Width());
            // A glyph too large even for the emptied atlas fails again and is cached with its
            // advance but no image.
            packed = Pack(w, h, ax, ay);
        }
        if (packed) {
            std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) * h);
            stbtt_MakeCodepointBitmap(&_impl->info, bitmap.data(), w, h, w, scale, scale, static_cast<int>(codepoint));
            // Bitmap rows run top-down; the atlas counts rows from the bottom.
            for (int row = 0; row < h; ++row)
                for (int col = 0; col < w; ++col) {
                    const float coverage = static_cast<float>(bitmap[static_cast<std::size_t>(row) * w + col]) / 255.0f;
                    // Coverage goes into alpha over white, which leaves the colour to whoever
                    // draws it. In a glyph 10 high, bitmap row 0 lands at ay + 9.
                    _atlas->SetPixel(ax + col, ay + (h - 1 - row), Color(1, 1, 1, coverage));
                }
            _atlas->Apply();
            g.atlasRect =
                Rect(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(w), static_cast<float>(h));
            // stb measures y downwards from the baseline, so the bottom edge is -y1. A box from y0
            // -8 to y1 3 becomes a quad starting at -3, 11 high, with its top at 8.
            g.quad =
                Rect(static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h));
            g.drawable = true;
        }
    }
    // Stored even when nothing was drawn, so blanks and failures are not measured again until the
    // cache is cleared.
    return _glyphs.emplace(key, g).first->second;
}

}  // namespace engine
