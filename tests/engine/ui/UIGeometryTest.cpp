/*
 * Checks the triangles the UI produces without looking at pixels. Some tests ask a single image or
 * text for its mesh through PopulateMesh and measure area, bounds, texture coordinates or glyph
 * count. Others lay out a whole canvas and look at how its graphics were merged into batches, with
 * their stencil steps and colours. UIFixture supplies the 800 x 600 world for both. Layout has to
 * be current before geometry is built: BatchTest::Build sees to that on demand, while the reuse
 * test goes through stepped frames instead. Text decoding and font loading are tested separately.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/UIMeshBuilder.h"
#include "engine/ui/widgets/Mask.h"
#include "engine/ui/widgets/Text.h"
#include "tests/engine/ui/UITestSupport.h"

namespace engine {
namespace {

using uitest::UIFixture;

// Adds half the absolute cross product of two edges for each index triple, so winding does not
// matter: (0,0), (10,0), (0,10) gives 50 either way round. Overlapping triangles count twice,
// which would lift a fill above its expected share. An empty mesh gives 0, and an incomplete last
// triple is skipped.
float Area(const UIMeshBuilder& m) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3 a = m.vertices[m.indices[i]].position;
        const Vector3 b = m.vertices[m.indices[i + 1]].position;
        const Vector3 c = m.vertices[m.indices[i + 2]].position;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// One fill setting and the part of the rectangle it should cover. expectedShare is a share of
// area, which for radial fills equals the amount only at certain angles.
struct FillCase {
    UIImage::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float expectedShare;
};

class FillTest : public UIFixture {};

TEST_F(FillTest, FilledImagesCoverTheirShareOfTheRectangle) {
    using F = UIImage::FillMethod;
    // The radial rows stop at whole eighths of a turn on a square, where swept angle and covered
    // area agree: 0.125 of a full turn is a triangle of 50 * 50 / 2 = 1250 out of 10000. A
    // sixteenth of a turn would cover about 0.052, not 0.0625, so a new row at another angle needs
    // its own expectedShare.
    const FillCase cases[] = {
        {F::Horizontal, 0, true, 0.4f, 0.4f},    {F::Horizontal, 1, true, 0.4f, 0.4f},
        {F::Vertical, 0, true, 0.25f, 0.25f},    {F::Vertical, 1, true, 1.0f, 1.0f},
        {F::Radial360, 0, true, 0.125f, 0.125f}, {F::Radial360, 2, false, 0.25f, 0.25f},
        {F::Radial360, 1, true, 0.5f, 0.5f},     {F::Radial360, 3, true, 0.75f, 0.75f},
        {F::Radial360, 0, true, 1.0f, 1.0f},     {F::Radial90, 0, true, 0.5f, 0.5f},
        {F::Radial90, 2, false, 1.0f, 1.0f},     {F::Radial180, 0, true, 0.5f, 0.5f},
        {F::Radial180, 3, false, 1.0f, 1.0f},    {F::Radial360, 0, true, 0.0f, 0.0f},
        {F::Horizontal, 0, true, 0.0f, 0.0f},
    };
    UIImage& image = ImageAt("meter", Root(), {0, 0}, {100, 100});
    image.SetType(UIImage::Type::Filled);
    // One image runs through all the rows, so each row sets all four properties and takes nothing
    // over from the row before.
    for (const FillCase& c : cases) {
        image.SetFillMethod(c.method);
        image.SetFillOrigin(c.origin);
        image.SetFillClockwise(c.clockwise);
        image.SetFillAmount(c.amount);
        UIMeshBuilder mesh;
        image.PopulateMesh(mesh, Color::White(), 1);
        // 10000 is the area of the full 100 x 100 rectangle, so the tolerance allows an error of
        // one square unit.
        EXPECT_NEAR(Area(mesh) / 10000.0f, c.expectedShare, 1e-4)
            << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount;
    }

    // A horizontal fill from the left ends 40 % across, and its texture is cut, not squeezed.
    image.SetFillMethod(F::Horizontal);
    image.SetFillOrigin(0);
    image.SetFillAmount(0.4f);
    UIMeshBuilder mesh;
    image.PopulateMesh(mesh, Color::White(), 1);
    // The start values lie below anything the mesh can hold here, so an empty mesh fails both
    // checks instead of passing them.
    float maxX = -1e9f, maxU = -1;
    for (const UIVertex& v : mesh.vertices) maxX = std::max(maxX, v.position.x), maxU = std::max(maxU, v.uv.x);
    // Mesh positions are relative to the rectangle's centre: the left edge is at -50 and the cut
    // 40 units further on, at -10.
    EXPECT_NEAR(maxX, -50 + 40, 1e-4);
    EXPECT_NEAR(maxU, 0.4f, 1e-6);

    // A clockwise sweep from the bottom turns towards the left first.
    image.SetFillMethod(F::Radial360);
    image.SetFillOrigin(0);
    image.SetFillClockwise(true);
    image.SetFillAmount(0.25f);
    // The builder still holds the horizontal fill, whose vertices must not be mixed into the check
    // of the sweep.
    mesh.Clear();
    image.PopulateMesh(mesh, Color::White(), 1);
    // Without this the loop below would pass on a mesh with no vertices at all.
    ASSERT_GE(mesh.vertices.size(), 3u);
    for (const UIVertex& v : mesh.vertices) EXPECT_LE(v.position.x, 1e-4f);

    // Fill amounts outside 0..1 are kept inside.
    image.SetFillAmount(1.7f);
    // The limit is applied between setter and getter: 1.7 reads back as 1, and -2 as 0.
    EXPECT_EQ(image.FillAmount(), 1.0f);
    image.SetFillAmount(-2);
    EXPECT_EQ(image.FillAmount(), 0.0f);
}

class BatchTest : public UIFixture {
protected:
    // Layout is updated first, so that elements created or changed since the last call are in
    // place before their vertices are made. Each call fills a new UIGeometry, so a test can build,
    // change the scene and build again.
    UIGeometry Build() {
        UI().UpdateCanvases();
        UIGeometry g;
        UI().BuildGeometry(g);
        return g;
    }
    // Adds a text centred at the given offset from the middle of the canvas. The text belongs to
    // its scene object; the reference is for further setup, such as alignment.
    Text& TextAt(const std::string& name, Vector2 position, Vector2 size, const std::string& s) {
        Text& t = Element(name, Root(), position, size).Owner().AddComponent<Text>();
        t.SetText(s);
        t.SetFontSize(24);
        return t;
    }
};

TEST_F(BatchTest, OneDrawCallPerTextureWhereTheOrderAllows) {
    // Twenty columns by ten rows at a pitch of 40, with cells 30 wide, leave gaps of 10. The last
    // cell, i = 199, sits at (380, 80). Each cell is a quad of four vertices, hence 800 in all.
    for (int i = 0; i < 200; ++i)
        ImageAt("cell", Root(), {-380.0f + static_cast<float>(i % 20) * 40, -280.0f + static_cast<float>(i / 20) * 40},
                {30, 30});
    UIGeometry g = Build();
    EXPECT_EQ(g.batches.size(), 1u);
    EXPECT_EQ(g.vertices.size(), 800u);
    EXPECT_EQ(UI().LastStats().graphics, 200);

    // Labels that overlap nothing of another texture all go in one more batch.
    for (int i = 0; i < 10; ++i) TextAt("label", {-300.0f + static_cast<float>(i) * 60, 270}, {50, 40}, "ab");
    // The labels span y 250 to 290 while the highest cells end at 95. With no overlap the order
    // between the two textures is free, so the cells keep one batch and the glyphs share another.
    g = Build();
    EXPECT_EQ(g.batches.size(), 2u);
}

TEST_F(BatchTest, OverlapKeepsTheDrawingOrder) {
    // Centred on an 800 pixel wide screen, the panel runs from 400 - 150 = 250 to 550, which gives
    // the 250 expected of its first vertex. The caption starts 225 units right of the centre and
    // so clears the panel, which ends at 150.
    ImageAt("panel", Root(), {0, 0}, {300, 300});
    TextAt("title", {0, 0}, {200, 40}, "Title").SetAlignment(TextAnchor::MiddleCenter);
    // The icon uses the panel's white texture but lies over the title. Merged into the panel's
    // batch it would be drawn beneath the text, so it has to come in a batch of its own.
    ImageAt("icon over the title", Root(), {0, 0}, {50, 50});
    TextAt("caption far away", {300, -250}, {150, 40}, "Far");
    const UIGeometry g = Build();
    // panel; title and caption (the caption overlaps nothing, so it joins the title); icon.
    ASSERT_EQ(g.batches.size(), 3u);
    EXPECT_EQ(g.batches[0].texture, Texture2D::WhiteTexture());
    EXPECT_NE(g.batches[1].texture, Texture2D::WhiteTexture());
    EXPECT_EQ(g.batches[2].texture, Texture2D::WhiteTexture());
    // Overlay positions are screen pixels.
    EXPECT_NEAR(g.vertices[g.indices[g.batches[0].indexStart]].position.x, 250, 1e-3);
}

TEST_F(BatchTest, MasksPushTestAndPopTheStencil) {
    UIImage& window = ImageAt("window", Root(), {0, 0}, {200, 200});
    window.Owner().AddComponent<Mask>();
    // The rows are 300 wide in a window of 200, so they stick out on both sides and need the
    // stencil to cut them.
    ImageAt("row 1", window.GetRectTransform(), {0, 50}, {300, 40});
    ImageAt("row 2", window.GetRectTransform(), {0, -50}, {300, 40});
    ImageAt("after", Root(), {300, 0}, {40, 40});
    const UIGeometry g = Build();
    // A change of stencil state splits batches even where the texture could be shared: the window
    // pushes, its rows test, a pop restores the state, and the image outside the mask is drawn
    // with no stencil. Two rows of two triangles make the 12 indices.
    ASSERT_EQ(g.batches.size(), 4u);
    EXPECT_EQ(g.batches[0].stencil, UIStencil::Push);
    EXPECT_EQ(g.batches[0].stencilRef, 1);
    EXPECT_EQ(g.batches[1].stencil, UIStencil::Test);
    EXPECT_EQ(g.batches[1].indexCount, 12u);  // both rows in one draw
    EXPECT_EQ(g.batches[2].stencil, UIStencil::Pop);
    EXPECT_EQ(g.batches[3].stencil, UIStencil::None);
}

TEST_F(BatchTest, GroupAlphaMultipliesAndInvisibleGraphicsAreSkipped) {
    RectTransform& hud = Element("hud", Root(), {0, 0}, {400, 400});
    CanvasGroup& outer = hud.Owner().AddComponent<CanvasGroup>();
    outer.SetAlpha(0.5f);
    RectTransform& inner = Element("inner", hud, {0, 0}, {100, 100});
    inner.Owner().AddComponent<CanvasGroup>().SetAlpha(0.5f);
    UIImage& image = inner.Owner().AddComponent<UIImage>();
    image.SetColor(Color(1, 0, 0, 0.8f));
    // Alpha is the product down the hierarchy: 0.8 * 0.5 * 0.5 = 0.2. Red stays at 1, so the
    // colour is not premultiplied here.
    UIGeometry g = Build();
    ASSERT_EQ(g.vertices.size(), 4u);
    EXPECT_NEAR(g.vertices[0].color.a, 0.2f, 1e-6);
    EXPECT_NEAR(g.vertices[0].color.r, 1.0f, 1e-6);
    // Zero on the outer group makes the product zero whatever the inner values are, and the image
    // then adds no vertices.
    outer.SetAlpha(0);
    g = Build();
    EXPECT_TRUE(g.vertices.empty());
}

TEST_F(BatchTest, AnUnchangedScreenDrawsLastFramesGeometryAgain) {
    tw.Create("Camera").AddComponent<Camera>();  // a renderer (the null one) draws the UI
    UIImage& meter = ImageAt("meter", Root(), {0, 0}, {200, 20});
    meter.SetType(UIImage::Type::Filled);
    meter.SetFillMethod(UIImage::FillMethod::Horizontal);
    Text& label = TextAt("label", {0, 100}, {200, 40}, "Score");
    RectTransform& panel = Element("panel", Root(), {0, -100}, {100, 100});
    CanvasGroup& group = panel.Owner().AddComponent<CanvasGroup>();
    panel.Owner().AddComponent<UIImage>();
    // The first frame has to build the geometry; the second finds nothing changed and can reuse
    // it.
    tw.StepFrames(2);
    EXPECT_TRUE(UI().ReusedGeometry());
    const int32_t drawCalls = RenderSystem::Of(tw.GetWorld()).LastFrameStats().drawCalls;
    EXPECT_GT(drawCalls, 0);

    // Each entry alters one thing that the drawn result depends on. The entries run in order on
    // the same scene, so the panel is switched off only after its move, resize and fade have been
    // tried while it still shows.
    const std::function<void()> changes[] = {
        [&] { meter.SetFillAmount(0.5f); },
        [&] { label.SetText("Score 10"); },
        [&] { label.SetAlignment(TextAnchor::LowerRight); },
        [&] { panel.SetLocalPosition(panel.LocalPosition() + Vector3(1, 0, 0)); },
        [&] {
            panel.SetSizeDelta({120, 100});
        },
        [&] { group.SetAlpha(0.5f); },
        [&] { meter.SetColor(Color::Red()); },
        [&] { panel.Owner().SetActive(false); },
        [&] { tw.SetScreen(400, 300); },
    };
    // Every change gets two frames: the first must rebuild, or the screen would show stale
    // geometry, and the second must reuse again, or a change would switch reuse off for good.
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        tw.Step();
        EXPECT_FALSE(UI().ReusedGeometry()) << "change " << i;
        tw.Step();
        EXPECT_TRUE(UI().ReusedGeometry()) << "after change " << i;
    }
    // The reused frame still draws everything.
    EXPECT_GT(RenderSystem::Of(tw.GetWorld()).LastFrameStats().drawCalls, 0);
}

TEST(TextTest, Utf8DecodesAndReplacesWhatIsBroken) {
    // One, two, three and four byte sequences in a row. For example C3 A9 carries the bits 3 and
    // 0x29, and 3 * 64 + 41 = 233 = 0xE9.
    EXPECT_EQ(Text::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
    // The lead byte promises a second byte that never comes: one replacement character, and the
    // letters before it are kept.
    EXPECT_EQ(Text::DecodeUtf8("ok\xC3"), (std::u32string{U'o', U'k', 0xFFFD}));
    // Each rejected byte gives a replacement of its own, and decoding picks up again at the next
    // valid byte, here the x.
    EXPECT_EQ(Text::DecodeUtf8("\xC0\x80x"), (std::u32string{0xFFFD, 0xFFFD, U'x'}));       // overlong
    EXPECT_EQ(Text::DecodeUtf8("\xED\xA0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // a surrogate
    EXPECT_EQ(Text::DecodeUtf8("\xFF"), (std::u32string{0xFFFD}));
}

class TextLayoutTest : public UIFixture {
protected:
    Text& Make(Vector2 size, const std::string& s) {
        Text& t = Element("text", Root(), {0, 0}, size).Owner().AddComponent<Text>();
        t.SetFontSize(20);
        t.SetText(s);
        return t;
    }
    // Of an empty mesh the bounds are inverted infinities, which pass any bound check: so none.
    static void Bounds(const UIMeshBuilder& m, Vector2& min, Vector2& max) {
        // ASSERT needs a function returning void, which is why the bounds come back through
        // parameters. A failure leaves only this function: the caller goes on with min and max as
        // they were.
        ASSERT_FALSE(m.vertices.empty()) << "the text made no glyphs";
        min = Vector2::PositiveInfinity();
        max = Vector2::NegativeInfinity();
        for (const UIVertex& v : m.vertices) {
            min = Vector2::Min(min, Vector2(v.position.x, v.position.y));
            max = Vector2::Max(max, Vector2(v.position.x, v.position.y));
        }
    }
};

TEST_F(TextLayoutTest, WrapsTruncatesAndAligns) {
    // The box reaches from -40 to 40 across and up to 100, since positions are relative to its
    // centre. The limits below follow from that.
    Text& t = Make({80, 200}, "one two three four five six");
    UIMeshBuilder m;
    t.PopulateMesh(m, Color::White(), 1);
    EXPECT_GT(t.LineCount(), 2u);
    Vector2 min, max;
    Bounds(m, min, max);
    EXPECT_GE(min.x, -40.0f - 2.0f);  // glyphs may hang a pixel or two past the pen
    EXPECT_LE(max.x, 40.0f + 2.0f);
    EXPECT_LE(max.y, 100.0f);
    // Each glyph is a quad of four vertices. The words have 3 + 3 + 5 + 4 + 4 + 3 = 22 letters.
    const std::size_t glyphs = m.vertices.size() / 4;
    EXPECT_EQ(glyphs, 22u);  // every letter, no blanks

    // Only what fits the height is drawn.
    t.GetRectTransform().SetSizeDelta({80, 30});
    m.Clear();
    t.PopulateMesh(m, Color::White(), 1);
    // At font size 20 a height of 30 cannot hold all the wrapped lines, so glyphs are dropped, but
    // not all of them.
    EXPECT_LT(m.vertices.size() / 4, glyphs);
    EXPECT_GT(m.vertices.size(), 0u);
    // Overflow lifts the height limit without changing the box, so the full count of glyphs
    // returns.
    t.SetVerticalOverflow(VerticalWrapMode::Overflow);
    m.Clear();
    t.PopulateMesh(m, Color::White(), 1);
    EXPECT_EQ(m.vertices.size() / 4, glyphs);

    // One line without wrapping; centred text sits around the centre.
    t.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    t.SetAlignment(TextAnchor::MiddleCenter);
    m.Clear();
    t.PopulateMesh(m, Color::White(), 1);
    EXPECT_EQ(t.LineCount(), 1u);
    Bounds(m, min, max);
    EXPECT_NEAR((min.x + max.x) * 0.5f, 0.0f, 2.0f);
    EXPECT_NEAR((min.y + max.y) * 0.5f, 0.0f, 5.0f);
    // The preferred width is that of the unwrapped line, which is wider than the 80 unit box. That
    // is why the text wrapped earlier.
    EXPECT_GT(t.PreferredWidth(), 80.0f);
    // Line feeds always break.
    t.SetText("a\nb\n");
    m.Clear();
    t.PopulateMesh(m, Color::White(), 1);
    // The feed at the end opens a third, empty line, and the feeds break even though wrapping is
    // off.
    EXPECT_EQ(t.LineCount(), 3u);
}

TEST(FontTest, BadFontFilesSayWhichFile) {
    testing::TestWorld tw;
    const auto path = tw.DataFolder() / "broken.ttf";
    {
        // The inner block closes the stream, so the text is on disk before the font loader opens
        // the file.
        std::ofstream out(path);
        out << "not a font";
    }
    // The exception is caught by hand because its message is checked too: it has to name the file,
    // so that a bad asset can be found.
    try {
        Font::Load(path);
        ADD_FAILURE() << "a text file loaded as a font";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.ttf"), std::string::npos) << e.what();
    }
    // A file that does not exist fails with the same exception type as a damaged one, so callers
    // need one handler for both.
    EXPECT_THROW(Font::Load(tw.DataFolder() / "missing.ttf"), EngineError);
    // The default font is found on this machine (DejaVu or the assets' own).
    EXPECT_NO_THROW(Font::Default());
}

}  // namespace
}  // namespace engine
