// The camera's image graded in one pass. The sharpen and blur taps are compiled in only where
// their keyword is on: a weak phone pays for one texture read per pixel when they are off.
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform float _CentralFactor;
uniform float _SideFactor;
uniform float _Blur;
uniform vec4 _VignetteColor;
in vec2 v_UV;
flat in vec3 v_Grade0;
flat in vec3 v_Grade1;
flat in vec3 v_Grade2;
flat in vec3 v_GradeOffset;
flat in vec2 v_Vignette;
layout(location = 0) out vec4 o_Color;

void main() {
    vec4 c = texture(_MainTex, v_UV);
#if defined(SHARPEN) || defined(BLUR)
    vec2 texel = 1.0 / vec2(textureSize(_MainTex, 0));
#endif
#ifdef SHARPEN
    // Centre weight 1 + 3.2 s, four sides 0.8 s each: the weights sum to 1, so flat areas stay.
    vec3 sides = texture(_MainTex, v_UV + vec2(texel.x, 0.0)).rgb + texture(_MainTex, v_UV - vec2(texel.x, 0.0)).rgb +
                 texture(_MainTex, v_UV + vec2(0.0, texel.y)).rgb + texture(_MainTex, v_UV - vec2(0.0, texel.y)).rgb;
    c.rgb = c.rgb * _CentralFactor - sides * _SideFactor;
#endif
#ifdef BLUR
    // A box of nine taps _Blur texels apart, shown where the mask is white.
    vec2 spread = texel * _Blur;
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(_MainTex, v_UV + vec2(float(x), float(y)) * spread).rgb;
    c.rgb = mix(c.rgb, sum / 9.0, texture(_MaskTex, v_UV).r);
#endif
    // Tint, hue, contrast, brightness and saturation, composed by the vertex stage.
    c.rgb = mat3(v_Grade0, v_Grade1, v_Grade2) * c.rgb + v_GradeOffset;
#ifdef VIGNETTE
    // 0 in the centre, 1 in the corners; clear inside _VignetteSoftness, full from _VignetteAmount
    // (both as the vertex stage passed them on).
    float d = distance(v_UV, vec2(0.5)) * 1.4142136;
    float edge = clamp((d - v_Vignette.x) * v_Vignette.y, 0.0, 1.0);
    c.rgb = mix(c.rgb, _VignetteColor.rgb, edge * _VignetteColor.a);
#endif
    o_Color = vec4(clamp(c.rgb, 0.0, 1.0), c.a);
}
