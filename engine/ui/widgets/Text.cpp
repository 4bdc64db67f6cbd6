/*
 * Lays out a string in a rectangle and produces one textured quad per visible glyph. SetText
 * decodes the UTF-8 into characters, BreakLines divides them into lines, and PopulateMesh places
 * the glyphs and caches the quads. The preferred sizes use the same line breaking, so measuring
 * and drawing agree. Setters that affect the layout raise _version, which both the cache key and
 * MeshFingerprint rely on. Glyphs are rendered at a whole pixel size, and their metrics are scaled
 * back to canvas units.
 */
#include "engine/ui/widgets/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

namespace {
constexpr char32_t Replacement = 0xFFFD;
// The characters a line may break at. A no-break space is not among them, so it holds its
// neighbours together.
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
}  // namespace

// The first byte tells how many follow, and each of those adds six bits: C3 A9 gives 3, then 3 *
// 64 + 41 = 233, which is U+00E9. Bad input never fails: the byte gives one replacement character
// and decoding resumes at the very next byte, so valid text after it is kept.
std::u32string Text::DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b < 0x80)
            cp = b, extra = 0;
        else if ((b & 0xE0) == 0xC0)
            cp = b & 0x1F, extra = 1;
        else if ((b & 0xF0) == 0xE0)
            cp = b & 0x0F, extra = 2;
        else if ((b & 0xF8) == 0xF0)
            cp = b & 0x07, extra = 3;
        else {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) {
            // Cut off at the end of the text.
            out.push_back(Replacement);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t Smallest[4] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 AF would decode to 0x2F, below the 0x80 at which two-byte forms begin,
        // so it is refused and gives two replacements.
        if (valid && (cp < Smallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) valid = false;
        if (!valid) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// Text, font and size go through their setters, which decode, clamp and raise _version. The others
// are written as plain fields, which is why MeshFingerprint mixes in their values.
void Text::DeclareFields(Declaration<Text>& d) {
    Font::RegisterLoader();
    d.Base<Graphic>()
        .Property("_text", &Text::GetText, &Text::SetText)
        .Property("_font", &Text::GetFont, &Text::SetFont)
        .Property("_fontSize", &Text::FontSize, &Text::SetFontSize)
        .Field("_lineSpacing", &Text::_lineSpacing)
        .Field("_alignment", &Text::_alignment)
        .Field("_horizontalOverflow", &Text::_horizontalOverflow)
        .Field("_verticalOverflow", &Text::_verticalOverflow);
}
GR_REGISTER_COMPONENT(Text);

void Text::SetText(std::string text) {
    // Setting the same text again keeps _version, and with it the cached mesh.
    if (text == _text) return;
    _text = std::move(text);
    _chars = DecodeUtf8(_text);
    ++_version;
}

void Text::SetFont(std::shared_ptr<Font> font) {
    _font = std::move(font);
    // A new assignment allows a later failure of the default font to be logged again.
    _fontErrorLogged = false;
    ++_version;
}

void Text::SetFontSize(int32_t size) {
    _fontSize = std::max(1, size);
    ++_version;
}

// Falls back to the default font. If that throws, the error is logged once and nullptr is
// returned; callers then draw nothing and measure 0. This is called for each fingerprint and mesh,
// so logging without the flag would flood the log.
Font* Text::ResolveFont() const {
    if (_font != nullptr) return _font.get();
    try {
        return Font::Default().get();
    } catch (const std::exception& e) {
        if (!_fontErrorLogged) {
            Log::Error(e.what(), this);
            const_cast<Text*>(this)->_fontErrorLogged = true;
        }
        return nullptr;
    }
}

// Lets the preferred sizes be measured at the root canvas's scale; without a canvas the scale is
// 1.
float Text::CanvasScale() const {
    if (const Canvas* c = GetCanvas()) return const_cast<Canvas*>(c)->RootCanvas().ScaleFactor();
    return 1.0f;
}

// Each value is xored in and multiplied, so the order counts as well. The font is mixed in as
// resolved, because the default font can stand in without _version changing, and the atlas version
// because new atlas contents can move the texture coordinates.
bool Text::MeshFingerprint(uint64_t& f) const {
    const Font* font = ResolveFont();
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    uint32_t spacing = 0;
    std::memcpy(&spacing, &_lineSpacing, sizeof(spacing));
    mix(_version);
    mix(reinterpret_cast<uintptr_t>(font));
    mix(font != nullptr ? font->AtlasVersion() : 0);
    mix(spacing);
    mix(static_cast<uint64_t>(_alignment));
    mix(static_cast<uint64_t>(_horizontalOverflow));
    mix(static_cast<uint64_t>(_verticalOverflow));
    f = h;
    return true;
}

std::shared_ptr<Texture> Text::MainTexture() const {
    if (Font* f = ResolveFont()) return f->Atlas();
    return Texture2D::WhiteTexture();
}

// Fills `lines` with ranges of _chars and their widths, taking as many characters as fit. With
// characters 10 wide, no kerning and a maximum of 35, "ab cd" reaches 40 at the c, goes back to
// the blank and gives "ab" and "cd". An infinite maximum breaks at line feeds only.
void Text::BreakLines(Font& font, int32_t pixelSize, float unit, float maxWidth, std::vector<Line>& lines) const {
    lines.clear();
    const std::u32string& c = _chars;
    std::size_t begin = 0;
    // The test lets empty text through once, so there is at least one line in the result.
    while (begin <= c.size()) {
        // One line from `begin`: take characters while they fit; remember the last blank.
        float x = 0;
        std::size_t i = begin;
        std::size_t lastBreak = std::string::npos;  // index of a blank we may break at
        std::size_t end = begin;
        bool hardBreak = false;
        for (; i < c.size(); ++i) {
            if (c[i] == U'\n') {
                hardBreak = true;
                break;
            }
            float advance = font.Advance(c[i], pixelSize) * unit;
            if (i > begin) advance += font.Kerning(c[i - 1], c[i], pixelSize) * unit;
            // Blanks may run past the edge, since they are trimmed from the line's end. The first
            // character is taken even when it is too wide; without that, a very narrow rectangle
            // would never get past it.
            if (IsBlank(c[i])) {
                lastBreak = i;
            } else if (x + advance > maxWidth + 0.001f && i > begin) {
                break;
            }
            x += advance;
        }
        // Both choices leave `end` past `begin`, so the loop moves on; a blank at `begin` itself
        // is therefore not used as a break.
        if (i < c.size() && !hardBreak) {
            // Too wide: break after the last blank, or inside the word when it has none.
            if (lastBreak != std::string::npos && lastBreak > begin)
                end = lastBreak;
            else
                end = i;
        } else {
            end = i;
        }
        Line line;
        line.begin = begin;
        line.end = end;
        while (line.end > line.begin && IsBlank(c[line.end - 1])) --line.end;
        // Measured again, because x may include trimmed blanks and characters that went to the
        // next line.
        float w = 0;
        for (std::size_t k = line.begin; k < line.end; ++k) {
            w += font.Advance(c[k], pixelSize) * unit;
            if (k > line.begin) w += font.Kerning(c[k - 1], c[k], pixelSize) * unit;
        }
        line.width = w;
        lines.push_back(line);
        if (hardBreak) {
            begin = i + 1;
            if (begin == c.size()) {
                lines.push_back(Line{begin, begin, 0});  // a text ending in a line feed has an empty last line
                break;
            }
            continue;
        }
        if (i >= c.size()) break;
        begin = end;
        while (begin < c.size() && IsBlank(c[begin])) ++begin;  // blanks at a soft break vanish
        if (begin >= c.size()) break;
    }
}

// Counts the lines of PopulateMesh's last layout, including those that vertical truncation does
// not draw.
std::size_t Text::LineCount() { return _lines.size(); }

void Text::PopulateMesh(UIMeshBuilder& mesh, const engine::Color& color, float scale) {
    Font* font = ResolveFont();
    if (font == nullptr || _chars.empty()) return;
    // A size of 15 at scale 1.5 is 22.5 and renders at 23 pixels; the unit below, 15 / 23, undoes
    // the rounding, so the text keeps its size on the canvas.
    const int32_t pixelSize = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(_fontSize) * scale)));
    const Rect rect = GetRectTransform().GetRect();
    const CacheKey key{_version, font, font->AtlasVersion(), rect, pixelSize};
    // The colour is not part of the key: it is put on while copying, so a fade does not cause a
    // new layout.
    if (!(key == _cacheKey)) {
        _cache.Clear();
        // Glyph metrics come in pixels of the rendered size; the mesh is in canvas units.
        const float unit = static_cast<float>(_fontSize) / static_cast<float>(pixelSize);
        const float maxWidth = _horizontalOverflow == HorizontalWrapMode::Wrap ? rect.width : Math::Infinity;
        BreakLines(*font, pixelSize, unit, maxWidth, _lines);

        const float ascent = font->Ascent(pixelSize) * unit;
        const float descent = -font->Descent(pixelSize) * unit;
        const float lineHeight = font->LineHeight(pixelSize) * unit * _lineSpacing;
        std::size_t count = _lines.size();
        // A line is kept if the block up to its descent fits. With ascent 12, descent 4, line
        // height 20 and a height of 50, the blocks are 16, 36 and 56 high, so two lines remain.
        // None may remain.
        if (_verticalOverflow == VerticalWrapMode::Truncate) {
            std::size_t fit = 0;
            while (fit < count && ascent + descent + static_cast<float>(fit) * lineHeight <= rect.height + 0.01f) ++fit;
            count = fit;
        }
        const float blockHeight = count == 0 ? 0 : ascent + descent + static_cast<float>(count - 1) * lineHeight;
        const float fromTop = VerticalFractionFromTop(_alignment);
        // The spare height is shared by the fraction: 50 of height, a block of 36 and 0.5 leave 7
        // above the text. A block that is too tall makes the spare height negative and sticks out
        // in the same proportion.
        const float top = rect.YMax() - (rect.height - blockHeight) * fromTop;
        const float across = HorizontalFraction(_alignment);

        // Look the glyphs up first: a lookup may grow the atlas, which changes its size.
        for (std::size_t l = 0; l < count; ++l)
            for (std::size_t k = _lines[l].begin; k < _lines[l].end; ++k) font->GetGlyph(_chars[k], pixelSize);
        const auto& atlas = font->Atlas();
        const float aw = static_cast<float>(atlas->Width()), ah = static_cast<float>(atlas->Height());

        for (std::size_t l = 0; l < count; ++l) {
            const Line& line = _lines[l];
            const float baseline = top - ascent - static_cast<float>(l) * lineHeight;
            float pen = rect.x + (rect.width - line.width) * across;
            for (std::size_t k = line.begin; k < line.end; ++k) {
                if (k > line.begin) pen += font->Kerning(_chars[k - 1], _chars[k], pixelSize) * unit;
                const Font::Glyph g = font->GetGlyph(_chars[k], pixelSize);
                // Characters without a picture, such as blanks, still advance the pen.
                if (g.drawable) {
                    const Rect area(pen + g.quad.x * unit, baseline + g.quad.y * unit, g.quad.width * unit,
                                    g.quad.height * unit);
                    const Rect uv(g.atlasRect.x / aw, g.atlasRect.y / ah, g.atlasRect.width / aw,
                                  g.atlasRect.height / ah);
                    _cache.AddQuad(area, engine::Color::White(), uv);
                }
                pen += g.advance * unit;
            }
        }
        // The atlas version is read again because the lookups above may have changed it; the
        // earlier key would then miss on the next call.
        _cacheKey = CacheKey{_version, font, font->AtlasVersion(), rect, pixelSize};
    }
    // The mesh may already hold vertices, so the cached indices are shifted past them: with 8
    // present, index 0 becomes 8.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (const UIVertex& v : _cache.vertices) mesh.vertices.push_back(UIVertex{v.position, color, v.uv});
    for (uint32_t i : _cache.indices) mesh.indices.push_back(base + i);
}

float Text::PreferredWidth() const {
    Font* font = ResolveFont();
    if (font == nullptr) return 0;
    const float scale = CanvasScale();
    const int32_t pixelSize = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(_fontSize) * scale)));
    const float unit = static_cast<float>(_fontSize) / static_cast<float>(pixelSize);
    // A list of its own, so measuring does not disturb the lines LineCount reports.
    std::vector<Line> lines;
    BreakLines(*font, pixelSize, unit, Math::Infinity, lines);
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.width);
    // Rounded up to a hundredth (33.331 gives 33.34), so a rectangle of this width does not wrap
    // the text through rounding.
    return std::ceil(w * 100.0f) / 100.0f;
}

// When wrapping, the result depends on the rectangle's present width, so the width has to be
// settled before the height is asked for. Three lines with ascent 12, descent 4 and line height 20
// need 56.
float Text::PreferredHeight() const {
    Font* font = ResolveFont();
    if (font == nullptr || _chars.empty()) return 0;
    const float scale = CanvasScale();
    const int32_t pixelSize = std::max(1, static_cast<int32_t>(std::lround(static_cast<float>(_fontSize) * scale)));
    const float unit = static_cast<float>(_fontSize) / static_cast<float>(pixelSize);
    const float maxWidth =
        _horizontalOverflow == HorizontalWrapMode::Wrap ? GetRectTransform().GetRect().width : Math::Infinity;
    std::vector<Line> lines;
    BreakLines(*font, pixelSize, unit, maxWidth, lines);
    const float ascent = font->Ascent(pixelSize) * unit;
    const float descent = -font->Descent(pixelSize) * unit;
    const float lineHeight = font->LineHeight(pixelSize) * unit * _lineSpacing;
    return ascent + descent + static_cast<float>(lines.size() - 1) * lineHeight;
}

}  // namespace engine
