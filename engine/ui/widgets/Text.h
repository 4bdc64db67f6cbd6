#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/ui/UIMeshBuilder.h"
#include "engine/ui/layout/LayoutSource.h"
#include "engine/ui/layout/TextAnchor.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

template <class T>
class Declaration;
class Font;

enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };
inline void DeclareEnum(EnumDeclaration<HorizontalWrapMode>& e) {
    e.Value("Wrap", HorizontalWrapMode::Wrap).Value("Overflow", HorizontalWrapMode::Overflow);
}
inline void DeclareEnum(EnumDeclaration<VerticalWrapMode>& e) {
    e.Value("Truncate", VerticalWrapMode::Truncate).Value("Overflow", VerticalWrapMode::Overflow);
}

// A UTF-8 text drawn in its rectangle: one font and size, one colour, aligned within the rectangle.
// Lines break at line feeds and, when wrapping, between words (inside a word only when the word
// alone is too wide). With vertical truncation, lines that do not fit the height entirely are
// left out. Bytes that are not valid UTF-8 show as U+FFFD; characters the font lacks show as its
// missing-glyph shape.
class Text final : public Graphic, public LayoutSource {
public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    // None: Font::Default().
    const std::shared_ptr<Font>& GetFont() const { return _font; }
    void SetFont(std::shared_ptr<Font> font);
    int32_t FontSize() const { return _fontSize; }
    // At least 1.
    void SetFontSize(int32_t size);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing) { _lineSpacing = spacing, ++_version; }
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment) { _alignment = alignment, ++_version; }
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode) { _horizontalOverflow = mode, ++_version; }
    VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode) { _verticalOverflow = mode, ++_version; }

    // The decoded characters.
    const std::u32string& Characters() const { return _chars; }
    // Lines as laid out for the current rectangle (after the last mesh or measurement).
    std::size_t LineCount();

    std::shared_ptr<Texture> MainTexture() const override;
    bool MeshFingerprint(uint64_t& fingerprint) const override;
    void PopulateMesh(UIMeshBuilder& mesh, const engine::Color& color, float scale) override;

    // Width of the longest line without wrapping; height of the lines wrapped to the current width.
    float PreferredWidth() const override;
    float PreferredHeight() const override;

    // Decodes UTF-8; invalid or truncated sequences become U+FFFD.
    static std::u32string DecodeUtf8(std::string_view text);

    static void DeclareFields(Declaration<Text>& d);

private:
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;  // one past the last character drawn (trailing blanks excluded)
        float width = 0;
    };
    Font* ResolveFont() const;
    float CanvasScale() const;
    // Breaks the characters into lines at most maxWidth wide (canvas units).
    void BreakLines(Font& font, int32_t pixelSize, float unit, float maxWidth, std::vector<Line>& lines) const;

    std::string _text;
    std::u32string _chars;
    std::shared_ptr<Font> _font;
    int32_t _fontSize = 14;
    float _lineSpacing = 1.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Truncate;
    uint64_t _version = 1;

    // The last mesh, in white, for as long as nothing it depends on changed.
    struct CacheKey {
        uint64_t version = 0;
        const Font* font = nullptr;
        uint64_t atlasVersion = 0;
        Rect rect;
        int32_t pixelSize = 0;
        friend bool operator==(const CacheKey&, const CacheKey&) = default;
    };
    CacheKey _cacheKey;
    UIMeshBuilder _cache;
    std::vector<Line> _lines;
    bool _fontErrorLogged = false;
};

}  // namespace engine
