// The camera's image graded in one pass. The sharpen and blur taps are compiled in only where
// their keyword is on: a weak phone pays for one texture read per pixel when they are off.
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform vec4 _Color;
uniform float _HueCos;
uniform float _HueSin;
uniform vec4 _HueVector;
uniform float _Contrast;
uniform float _Brightness;
uniform float _Saturation;
uniform float _CentralFactor;
uniform float _SideFactor;
uniform float _Blur;
uniform vec4 _VignetteColor;
uniform float _VignetteAmount;
uniform float _VignetteSoftness;
in vec2 v_UV;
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
    c.rgb *= _Color.rgb;
    // Rotation about the grey axis k = (1, 1, 1) / sqrt(3):
    // v cos h + (k x v) sin h + k (k . v)(1 - cos h), the last term being _HueVector's.
    vec3 k = vec3(0.57735);
    c.rgb = c.rgb * _HueCos + cross(k, c.rgb) * _HueSin + vec3(dot(_HueVector.xyz, c.rgb) * 0.57735);
    c.rgb = (c.rgb - 0.5) * _Contrast + _Brightness;
    float luma = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    c.rgb = mix(vec3(luma), c.rgb, _Saturation);
#ifdef VIGNETTE
    // 0 in the centre, 1 in the corners; clear inside _VignetteSoftness, full from _VignetteAmount.
    float d = distance(v_UV, vec2(0.5)) * 1.4142136;
    float edge = clamp((d - _VignetteSoftness) / max(_VignetteAmount - _VignetteSoftness, 0.0001), 0.0, 1.0);
    c.rgb = mix(c.rgb, _VignetteColor.rgb, edge * _VignetteColor.a);
#endif
    o_Color = vec4(clamp(c.rgb, 0.0, 1.0), c.a);
}
