/*
 * Pins the conversions of Color and Color32: hex text, bytes, HSV, the sRGB curve and per-channel
 * arithmetic. Most tests pair a conversion with its inverse, so that an error on one side shows up
 * as a failed round trip, and add fixed values so that two matching errors cannot cancel out. Byte
 * and hex output share the same rule: channels are clamped to 0..1 and rounded to the nearest of
 * 255 steps. Colours that went through floating-point formulas are compared with a tolerance, the
 * others exactly.
 */
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/math/MathTestPrinters.h"

namespace engine {
namespace {

::testing::AssertionResult ColorNear(const Color& a, const Color& b, float tolerance) {
    // Alpha counts like the other channels. A NaN channel fails the comparison, since NaN <=
    // tolerance is false.
    if (std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance &&
        std::fabs(a.a - b.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    // Prints all eight channels, so a failing EXPECT_TRUE shows more than "false".
    return ::testing::AssertionFailure() << "RGBA(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs RGBA("
                                         << b.r << ", " << b.g << ", " << b.b << ", " << b.a << ")";
}

TEST(ColorHex, ParsesSixAndEightDigitForms) {
    const std::optional<Color> orange = Color::FromHex("#FF8000");
    ASSERT_TRUE(orange.has_value());
    // Hex 80 is 128, so green is 128/255 and not exactly 0.5. The six-digit form gets alpha 1.
    EXPECT_EQ(*orange, Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
    const std::optional<Color> translucent = Color::FromHex("#0a0B0c80");
    ASSERT_TRUE(translucent.has_value());
    // Upper and lower case digits may be mixed: 0a, 0B, 0c and 80 read as 10, 11, 12 and 128.
    EXPECT_EQ(translucent->ToColor32(), Color32(10, 11, 12, 128));
}

TEST(ColorHex, MalformedTextGivesNullopt) {
    // Besides wrong lengths, the list has signs, spaces and a 0x prefix, which general number
    // parsers tend to accept. Each character after the # has to be a hex digit.
    const char* bad[] = {"",        "#",        "FF8000",   "#FF800",  "#FF80000", "#FF8000F", "#FF8000FF0", "#GG0000",
                         "#FF 000", " #FF8000", "#FF8000 ", "#-F8000", "#+F8000",  "#0xFF00",  "##FF8000"};
    for (const char* text : bad) EXPECT_FALSE(Color::FromHex(text).has_value()) << '"' << text << '"';
}

TEST(ColorHex, WritesUpperCaseAndRoundTripsThroughBytes) {
    // Built from whole 255ths, so the bytes FF, 80, 00 and 40 stand for these channels exactly and
    // the round trip can be compared with ==.
    const Color c(1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f);
    EXPECT_EQ(c.ToHexRGB(), "#FF8000");
    EXPECT_EQ(c.ToHexRGBA(), "#FF800040");
    EXPECT_EQ(Color::FromHex(c.ToHexRGBA()), c);
    // Out-of-range channels clamp instead of wrapping around a byte.
    EXPECT_EQ(Color(1.5f, -0.2f, 0.5f, 2.0f).ToHexRGBA(), "#FF0080FF");
}

TEST(ColorBytes, ConvertsWithRoundingAndClamping) {
    EXPECT_EQ(Color(1.0f, 0.5f, 0.0f, 0.2f).ToColor32(), Color32(255, 128, 0, 51));
    EXPECT_EQ(Color(2.0f, -1.0f, 0.999f, 0.0f).ToColor32(), Color32(255, 0, 255, 0));
    EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1.0f, 0.0f, 0.2f, 1.0f));
    // Halfway between 0 and 255 is 127.5, which rounds up to 128 as above. The next line shows
    // that t is clamped, so 3 gives the end colour.
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 0.5f), Color32(128, 50, 5, 128));
    EXPECT_EQ(Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 100, 10, 255), 3.0f), Color32(255, 100, 10, 255));
}

TEST(ColorHsv, ConvertsBothWays) {
    // Hue is a fraction of a full turn and not degrees, so green is 1/3 and blue 2/3. Greys have
    // no hue of their own and are expected to report 0, and black also reports saturation 0
    // instead of dividing by its zero value.
    struct Case {
        Color rgb;
        float h, s, v;
    };
    const Case cases[] = {
        {Color::Red(), 0.0f, 1.0f, 1.0f},
        {Color::Green(), 1.0f / 3.0f, 1.0f, 1.0f},
        {Color::Blue(), 2.0f / 3.0f, 1.0f, 1.0f},
        {Color::Yellow(), 1.0f / 6.0f, 1.0f, 1.0f},
        {Color::Magenta(), 5.0f / 6.0f, 1.0f, 1.0f},
        {Color(0.5f, 0.25f, 0.25f), 0.0f, 0.5f, 0.5f},
        {Color::Gray(), 0.0f, 0.0f, 0.5f},
        {Color::Black(), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-6f);
        EXPECT_NEAR(s, c.s, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
        EXPECT_TRUE(ColorNear(Color::HSVToRGB(c.h, c.s, c.v), c.rgb, 1e-6f));
    }
    // Hue wraps around the circle.
    EXPECT_TRUE(ColorNear(Color::HSVToRGB(1.0f + 1.0f / 3.0f, 1.0f, 1.0f), Color::Green(), 1e-5f));
    // A hue of -1/3 is 2/3 of a turn the other way round, which is blue.
    EXPECT_TRUE(ColorNear(Color::HSVToRGB(-1.0f / 3.0f, 1.0f, 1.0f), Color::Blue(), 1e-5f));
    float h, s, v;
    // A colour with three different channels, as the table holds only pure, greyish or grey ones.
    Color::RGBToHSV(Color(0.2f, 0.9f, 0.6f), h, s, v);
    EXPECT_TRUE(ColorNear(Color::HSVToRGB(h, s, v), Color(0.2f, 0.9f, 0.6f), 1e-6f));
}

TEST(ColorSpace, LinearAndGammaUseTheSrgbCurve) {
    // 0.04 lies just below the point near 0.04045 where the sRGB curve changes from a straight
    // line to a power, so both pieces are covered.
    const Color c = Color(0.5f, 0.04f, 1.0f, 0.3f).Linear();
    EXPECT_NEAR(c.r, 0.21404114f, 1e-6f);
    EXPECT_NEAR(c.g, 0.04f / 12.92f, 1e-8f);  // the linear toe, not a power
    EXPECT_NEAR(c.b, 1.0f, 1e-6f);
    EXPECT_EQ(c.a, 0.3f);  // alpha is not a colour channel
    EXPECT_TRUE(ColorNear(c.Gamma(), Color(0.5f, 0.04f, 1.0f, 0.3f), 1e-6f));
}

TEST(ColorArithmetic, LerpClampsAndOperatorsArePerChannel) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 4.0f), Color::White());
    // Extrapolates past the end: from 0 towards 0.5 at t = 2 gives 1 in each channel, alpha
    // included.
    EXPECT_EQ(Color::LerpUnclamped(Color::Clear(), Color(0.5f, 0.5f, 0.5f, 0.5f), 2.0f), Color(1, 1, 1, 1));
    EXPECT_EQ(Color(0.5f, 1, 0.25f, 1) * Color(0.5f, 0.5f, 1, 0.5f), Color(0.25f, 0.5f, 0.25f, 0.5f));
    // Multiplying neither clamps nor spares alpha, so channels of 2 are expected here.
    EXPECT_EQ(Color(0.5f, 1, 0.25f, 1) * 2.0f, Color(1, 2, 0.5f, 2));
    // Near 0.5 neighbouring floats are about 6e-8 apart, so adding 1e-7 does give a different
    // number.
    EXPECT_NE(Color(0.5f, 0.5f, 0.5f, 1), Color(0.5f, 0.5f, 0.5f + 1e-7f, 1));  // exact comparison
}

}  // namespace
}  // namespace engine
